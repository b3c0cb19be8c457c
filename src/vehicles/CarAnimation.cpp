/*
 * Records where the object stands at wake, moves it a tenth of the remaining way each frame and
 * restores the recorded place on disable, so wake must run before either.
 */
#include "vehicles/CarAnimation.h"

#include "platform/scene_object.h"

namespace splitrace::vehicles {

void CarAnimation::wake() { initialPosition = object().position(); }

void CarAnimation::frame_tick() { object().set_position(platform::lerp(object().position(), finalPosition, 0.1f)); }

void CarAnimation::on_disable() { object().set_position(initialPosition); }

const platform::TypeInfo& CarAnimation::type_info() const {
    static const platform::TypeInfo info = platform::describe<CarAnimation>("CarAnimation");
    return info;
}

}  // namespace splitrace::vehicles
