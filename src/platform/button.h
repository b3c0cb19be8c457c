// A button: a caption, a pressable flag, and what a press does. A press counts only while the button
// is pressable, its object is active in the hierarchy and no shown blocking panel is drawn over its
// centre, as a player can only press what is shown and not covered.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/widget.h"

namespace splitrace::platform {

class Button : public Widget {
public:
    Button() = default;
    explicit Button(std::string caption) : text(std::move(caption)) {}

    std::string text;
    bool pressable = true;

    void set_on_click(std::function<void()> on_click) { on_click_ = std::move(on_click); }
    // Presses the button as a player would; false, and nothing happens, when it cannot be pressed.
    // A button that nothing was wired to refuses the press and says so in one log line: scene
    // content that forgot a binding shows up instead of passing for a working button.
    bool press();
    bool can_press() const;
    // A shown widget that blocks presses, drawn over this button's centre; null when none is.
    const Widget* covered_by() const;
    bool has_handler() const { return static_cast<bool>(on_click_); }

    // A press that was taken holds the button down until release() lifts it, wherever the button
    // is by then: a finger lifted from a button that hid itself when pressed still ends its hold.
    // False when nothing was held.
    bool release();
    bool held() const { return held_; }
    // What letting go of a held button does (the nitro's release); most buttons act on press only.
    void set_on_release(std::function<void()> on_release) { on_release_ = std::move(on_release); }

    const TypeInfo& type_info() const override;

private:
    std::function<void()> on_click_;
    std::function<void()> on_release_;
    bool held_ = false;
};

// Makes a press of `button` call `operation` of `target` through its reflection table. An operation
// missing from the table is a wiring mistake in scene content and throws std::logic_error.
void bind_button(Button& button, Component& target, std::string_view operation, OperationArg arg = {});

}  // namespace splitrace::platform
