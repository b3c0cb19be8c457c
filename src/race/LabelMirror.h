// Shows another label's text on the label of its own object: the copy of the countdown in the
// other player's half of a two-player race reads what the countdown writes. Copied when shown and
// in every late frame tick, after the frame ticks that write labels.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class TextLabel;
}

namespace splitrace::race {

class LabelMirror : public platform::Component {
public:
    platform::TextLabel* Source = nullptr;  // set by the scene; without it the label keeps its text

    const platform::TypeInfo& type_info() const override;

protected:
    void on_enable() override;
    void late_frame_tick() override;

private:
    void copy();
};

}  // namespace splitrace::race
