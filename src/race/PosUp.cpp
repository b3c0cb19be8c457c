/*
 * Picks a player's display by the car's tag and writes a place on its label. PosUp passes "1st
 * place" and PosDown "2nd place" through the same function, so both treat tags and missing
 * displays alike.
 */
#include "race/PosUp.h"

#include "platform/collider.h"
#include "platform/scene_object.h"
#include "platform/text_label.h"

namespace splitrace::race {

void show_position(std::string_view tag, platform::SceneObject* p1_display, platform::SceneObject* p2_display,
                   std::string_view text) {
    // The bot's car is tagged "bot", which matches neither player, so it gets no display and
    // returns below.
    platform::SceneObject* display = tag == "player1" ? p1_display : tag == "player2" ? p2_display : nullptr;
    if (!display) return;
    if (auto* label = display->get<platform::TextLabel>()) label->text = text;
}

void PosUp::trigger_exit(platform::Collider& other) {
    show_position(other.object().tag(), P1PosDisplay, P2PosDisplay, "1st place");
}

const platform::TypeInfo& PosUp::type_info() const {
    static const platform::TypeInfo info = platform::describe<PosUp>("PosUp")
                                               .field("P1PosDisplay", &PosUp::P1PosDisplay)
                                               .field("P2PosDisplay", &PosUp::P2PosDisplay);
    return info;
}

}  // namespace splitrace::race
