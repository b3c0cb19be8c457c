// Turns its object slowly about its own vertical axis, by game time: a frozen game stops it.
#pragma once

#include "platform/component.h"

namespace splitrace::menus {

class CarRotate : public platform::Component {
public:
    static constexpr float degrees_per_second = 25.0f;

    platform::SceneObject* transform = nullptr;  // its own object, taken by start

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;
};

}  // namespace splitrace::menus
