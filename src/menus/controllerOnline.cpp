/*
 * Handles a single choice in one step, with no readiness flag, camera or stored setting involved.
 */
#include "menus/controllerOnline.h"

#include "platform/scene_object.h"

namespace splitrace::menus {

// The two references are tested separately, so the overlay still closes when no car is set, and
// the car still appears when no overlay is.
void controllerOnline::YellowCarSelected() {
    if (YellowCar) YellowCar->set_active(true);
    if (SkinSelectionPanel) SkinSelectionPanel->set_active(false);
}

const platform::TypeInfo& controllerOnline::type_info() const {
    using C = controllerOnline;
    static const platform::TypeInfo info = platform::describe<C>("controllerOnline")
                                               .field("YellowCar", &C::YellowCar)
                                               .field("SkinSelectionPanel", &C::SkinSelectionPanel)
                                               .operation("YellowCarSelected", &C::YellowCarSelected);
    return info;
}

}  // namespace splitrace::menus
