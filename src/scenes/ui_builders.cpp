/*
 * Each builder adds a named child to the parent, puts one component on it, sets its rectangle and
 * returns the component for further set-up.
 */
#include "scenes/ui_builders.h"

namespace splitrace::scenes {

using platform::SceneObject;
using platform::Vec2;

platform::Widget& add_widget(SceneObject& parent, std::string name, Vec2 min, Vec2 max) {
    auto& widget = parent.add_child(std::move(name)).add<platform::Widget>();
    widget.set_rect(min, max);
    return widget;
}

// The text goes to the component's constructor. Both strings are taken by value and moved on.
platform::TextLabel& add_label(SceneObject& parent, std::string name, std::string text, Vec2 min, Vec2 max) {
    auto& label = parent.add_child(std::move(name)).add<platform::TextLabel>(std::move(text));
    label.set_rect(min, max);
    return label;
}

platform::Button& add_button(SceneObject& parent, std::string name, std::string text, Vec2 min, Vec2 max) {
    auto& button = parent.add_child(std::move(name)).add<platform::Button>(std::move(text));
    button.set_rect(min, max);
    return button;
}

}  // namespace splitrace::scenes
