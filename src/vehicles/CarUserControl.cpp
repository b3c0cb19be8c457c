/*
 * Finds the drive on its own object at wake, then hands it one seat's axes each physics step.
 */
#include "vehicles/CarUserControl.h"

#include "platform/input.h"
#include "platform/scene_object.h"
#include "platform/drive.h"

namespace splitrace::vehicles {

void CarUserControl::wake() { m_Car = object().get<platform::Drive>(); }

void CarUserControl::physics_tick() {
    const platform::Input& axes = input();
    h = axes.axis(P2 ? "Horizontal1" : "Horizontal");
    v = axes.axis(P2 ? "Vertical1" : "Vertical");
    const float handbrake = axes.axis(P2 ? "Jump1" : "Jump");
    // The vertical axis goes in unsplit: -1 arrives as acceleration -1 and footbrake -1, and the
    // drive sorts out the sign.
    if (m_Car) m_Car->move(h, v, v, handbrake);
}

const platform::TypeInfo& CarUserControl::type_info() const {
    static const platform::TypeInfo info =
        platform::describe<CarUserControl>("CarUserControl").field("P2", &CarUserControl::P2);
    return info;
}

}  // namespace splitrace::vehicles
