// Keeps a showroom's car in the picture whatever the screen's shape: every frame it sets the chase
// camera's distance (and its height, keeping the angle down onto the car) so that a ball of
// `radius` round the turntable fits the narrower of the camera's two angles of view. On a tall phone
// screen the picture is narrow, so the car is seen from further away. On the camera's object,
// beside its Camera and HelicopterCamera; main thread only.
#pragma once

#include "platform/component.h"

namespace splitrace {

class HelicopterCamera;

class ShowroomFraming : public platform::Component {
public:
    float radius = 2.6f;        // metres round the turntable to keep in view
    float lookDown = 0.17f;     // metres of height per metre of distance above the aimed-at point
    float shortest = 5.0f;      // metres: never closer than this

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;
};

}  // namespace splitrace
