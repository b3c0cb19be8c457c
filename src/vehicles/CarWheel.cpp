/*
 * Copies a physics wheel's world pose onto this object every frame, and gives up its frame ticks
 * when nothing is being presented.
 */
#include "vehicles/CarWheel.h"

#include "platform/render_service.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"

namespace splitrace::vehicles {

void CarWheel::frame_tick() {
    if (!platform::presenting(engine())) return stop_frame_ticks();  // the model only shows the wheel
    if (!targetWheel) return;
    // Fills both members, which set_pose then reads; without a target the model stays put.
    targetWheel->world_pose(wheelPosition, wheelRotation);
    object().set_pose(wheelPosition, wheelRotation);
}

const platform::TypeInfo& CarWheel::type_info() const {
    static const platform::TypeInfo info =
        platform::describe<CarWheel>("CarWheel").field("targetWheel", &CarWheel::targetWheel);
    return info;
}

}  // namespace splitrace::vehicles
