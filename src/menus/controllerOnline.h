// A one-car picker: shows the single car and closes the overlay. It leaves the time scale alone.
#pragma once

#include "platform/component.h"

namespace splitrace::menus {

class controllerOnline : public platform::Component {
public:
    platform::SceneObject* YellowCar = nullptr;
    platform::SceneObject* SkinSelectionPanel = nullptr;

    void YellowCarSelected();

    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::menus
