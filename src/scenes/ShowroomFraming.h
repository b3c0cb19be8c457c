// The menu's showroom camera keeps the whole car in the picture: on a narrow screen (a phone held
// upright) a fixed distance shows only its middle, so the orbit's distance grows until a width of
// `keptWidth` metres round the car fits across the picture; a wide screen keeps the orbit's own
// nearer distance.
#pragma once

#include "platform/component.h"

namespace splitrace {
class HelicopterCamera;
}

namespace splitrace::scenes {

class ShowroomFraming : public platform::Component {
public:
    HelicopterCamera* orbit = nullptr;  // set by the scene, on the same object as the camera
    float nearest = 6.0f;               // metres: the distance on a wide screen
    float keptWidth = 5.6f;             // metres: the longest car and a margin

    // The distance at which `kept_width` fits across a picture of this vertical field of view and aspect.
    static float distance_for(float kept_width, float vertical_fov_degrees, float aspect, float nearest);

    const platform::TypeInfo& type_info() const override;

protected:
    // Before the orbit places the camera in the late ticks.
    void frame_tick() override;
};

}  // namespace splitrace::scenes
