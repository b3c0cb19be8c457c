// A toggle: an on/off switch that tells its listener when a player (or code) flips it.
#pragma once

#include <functional>

#include "platform/widget.h"

namespace splitrace::platform {

class Toggle : public Widget {
public:
    bool is_on = true;
    std::function<void(bool)> on_value_changed;

    // Sets the state; the listener hears only a change.
    void set_is_on(bool on);
    // Flips it as a player's tap would; false when the toggle is not shown.
    bool press();

    const TypeInfo& type_info() const override;
};

}  // namespace splitrace::platform
