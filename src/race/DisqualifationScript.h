// A disqualification zone: a player's car entering it loses the race there and then: the other
// player's panel is shown and the game freezes. The bot and anything else pass unnoticed.
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class DisqualifationScript : public platform::Component {
public:
    platform::SceneObject* P1Panel = nullptr;  // shown when player 2 drops in
    platform::SceneObject* P2Panel = nullptr;  // shown when player 1 drops in

    const platform::TypeInfo& type_info() const override;

protected:
    void trigger_enter(platform::Collider& other) override;
};

}  // namespace splitrace::race
