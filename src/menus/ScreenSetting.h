// Turns the screen to landscape-left when its scene opens: the one-player race scenes carry one.
#pragma once

#include "platform/component.h"

namespace splitrace::menus {

class ScreenSetting : public platform::Component {
public:
    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
};

}  // namespace splitrace::menus
