// A drop-down list: a choice among captions, by index.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/widget.h"

namespace splitrace::platform {

class Dropdown : public Widget {
public:
    std::vector<std::string> options;
    int value = 0;
    std::function<void(int)> on_value_changed;

    // Picks an option; the listener hears only a change. Out-of-range indices are clamped to the
    // list, as a player can only pick what it shows.
    void set_value(int index);
    // The chosen option's caption; empty while the value lies outside the list.
    const std::string& caption() const;

    const TypeInfo& type_info() const override;
};

}  // namespace splitrace::platform
