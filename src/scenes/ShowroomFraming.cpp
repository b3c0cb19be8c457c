/*
 * Sets the orbit's distance anew each frame from the camera's field of view and the screen's
 * shape, so a resized or turned screen is followed at once.
 */
#include "scenes/ShowroomFraming.h"

#include <algorithm>
#include <cmath>

#include "cameras/HelicopterCamera.h"
#include "platform/camera.h"
#include "platform/scene_object.h"
#include "platform/screen.h"

namespace splitrace::scenes {

float ShowroomFraming::distance_for(float kept_width, float vertical_fov_degrees, float aspect, float nearest) {
    const float half_height = std::tan(glm::radians(vertical_fov_degrees) / 2.0f);
    // Half the picture's width one metre away; the floor on the aspect keeps the division below
    // from dividing by zero.
    const float half_width = half_height * std::max(aspect, 0.01f);
    // At 60 degrees and aspect 0.5, 2.8 / 0.289 gives about 9.7 m; at 16:9 it gives 2.7, so a
    // nearest of 6 wins.
    return std::max(nearest, kept_width / 2.0f / half_width);
}

void ShowroomFraming::frame_tick() {
    const auto* camera = object().get<platform::Camera>();
    if (!orbit || !camera) return;
    orbit->distance = distance_for(keptWidth, camera->field_of_view, camera->aspect(platform::screen(engine()).size()), nearest);
}

const platform::TypeInfo& ShowroomFraming::type_info() const {
    using C = ShowroomFraming;
    static const platform::TypeInfo info =
        platform::describe<C>("ShowroomFraming").field("orbit", &C::orbit).field("nearest", &C::nearest).field("keptWidth", &C::keptWidth);
    return info;
}

}  // namespace splitrace::scenes
