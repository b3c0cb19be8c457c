/*
 * Turns the camera's field of view and the screen's shape into a chase distance and height,
 * rewritten every frame on the HelicopterCamera beside it.
 */
#include "cameras/ShowroomFraming.h"

#include <algorithm>
#include <cmath>

#include "cameras/HelicopterCamera.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/screen.h"

namespace splitrace {

void ShowroomFraming::frame_tick() {
    auto* camera = object().get<platform::Camera>();
    auto* orbit = object().get<HelicopterCamera>();
    if (!camera || !orbit) return;
    const float aspect = camera->aspect(platform::screen(engine()).size());
    const float half_tall = glm::radians(camera->field_of_view) / 2;
    const float half_wide = std::atan(std::tan(half_tall) * aspect);
    const float half = std::min(half_tall, half_wide);
    // A ball just touches the edge of the view at radius / sin(half), not tan, since the sight
    // line grazes its side. With radius 2.6 and half 30 degrees that is 5.2 m; at 45 degrees it is
    // about 3.7 m and `shortest` wins.
    orbit->distance = std::max(radius / std::sin(half), shortest);
    orbit->height = orbit->lookAtHeight + orbit->distance * lookDown;
}

const platform::TypeInfo& ShowroomFraming::type_info() const {
    static const platform::TypeInfo info = platform::describe<ShowroomFraming>("ShowroomFraming")
                                               .field("radius", &ShowroomFraming::radius)
                                               .field("lookDown", &ShowroomFraming::lookDown)
                                               .field("shortest", &ShowroomFraming::shortest);
    return info;
}

}  // namespace splitrace
