// Small builders for scene content: a child object carrying one widget over a rectangle of its
// canvas, in the canvas's coordinates, (0,0) bottom left as its player sees it (canvas.h).
#pragma once

#include <string>

#include "platform/button.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/text_label.h"
#include "platform/widget.h"

namespace splitrace::scenes {

platform::Widget& add_widget(platform::SceneObject& parent, std::string name, platform::Vec2 min, platform::Vec2 max);
platform::TextLabel& add_label(platform::SceneObject& parent, std::string name, std::string text, platform::Vec2 min,
                               platform::Vec2 max);
platform::Button& add_button(platform::SceneObject& parent, std::string name, std::string text, platform::Vec2 min,
                             platform::Vec2 max);

}  // namespace splitrace::scenes
