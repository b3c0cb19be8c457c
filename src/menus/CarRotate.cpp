#include "menus/CarRotate.h"

#include "platform/scene_object.h"

namespace splitrace::menus {

void CarRotate::start() { transform = &object(); }

void CarRotate::frame_tick() {
    if (!transform) return;
    const platform::Quat turn = platform::euler_degrees(0.0f, degrees_per_second * delta_time(), 0.0f);
    // About its own up: the turn is applied in local axes, after its current rotation.
    transform->set_local_rotation(transform->local_rotation() * turn);
}

const platform::TypeInfo& CarRotate::type_info() const {
    static const platform::TypeInfo info = platform::describe<CarRotate>("CarRotate").field("transform", &CarRotate::transform);
    return info;
}

}  // namespace splitrace::menus
