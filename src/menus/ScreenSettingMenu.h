// Turns the screen upright when its scene opens: the menu scene carries one.
#pragma once

#include "platform/component.h"

namespace splitrace::menus {

class ScreenSettingMenu : public platform::Component {
public:
    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
};

}  // namespace splitrace::menus
