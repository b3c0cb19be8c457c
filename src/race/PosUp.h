// A position volume across the track: a player's car leaving it has just passed the other player,
// so that player's position label reads "1st place".
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class PosUp : public platform::Component {
public:
    platform::SceneObject* P1PosDisplay = nullptr;  // carries player 1's position label
    platform::SceneObject* P2PosDisplay = nullptr;  // carries player 2's position label

    const platform::TypeInfo& type_info() const override;

protected:
    void trigger_exit(platform::Collider& other) override;
};

// Writes `text` to the label of the display of the player whose car `tag` names; other tags, a
// missing display or a display without a label change nothing.
void show_position(std::string_view tag, platform::SceneObject* p1_display, platform::SceneObject* p2_display,
                   std::string_view text);

}  // namespace splitrace::race
