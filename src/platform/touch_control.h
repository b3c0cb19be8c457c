// A touch control: makes the widget on its object a multi-touch control, pressed by fingers (and the
// mouse, acting as one finger) through the touch router, several at once on different controls and
// canvases. While held and shown it feeds `value` to the named input `axis`; its first finger down
// calls on_press, its last finger up calls on_release, even if the control was hidden meanwhile (the
// nitro button hides itself when pressed and the boost lasts until the finger lifts).
//
// A UI back end draws the widget as usual but never presses it itself: fingers reach it only here,
// so two players can hold their controls at the same time.
#pragma once

#include <functional>
#include <string>

#include "platform/component.h"

namespace splitrace::platform {

class Button;

class TouchControl : public Component {
public:
    TouchControl() = default;
    TouchControl(std::string on_axis, float at_value) : axis(std::move(on_axis)), value(at_value) {}

    // Fed while held and shown; controls of one axis held together add up, clamped to [-1, 1].
    // Empty: no axis.
    std::string axis;
    float value = 1.0f;
    std::function<void()> on_press;
    std::function<void()> on_release;

    // Makes the press and release those of the Button on the same object: a press only while the
    // button is pressable and shown, a release after each press that counted.
    TouchControl& presses_button(Button& button);

    // How many fingers hold it now.
    int fingers() const { return fingers_; }
    bool held() const { return fingers_ > 0; }

    const TypeInfo& type_info() const override;

private:
    friend class TouchRouter;
    int fingers_ = 0;
};

}  // namespace splitrace::platform
