// Each player's pause button and the pause panel's buttons. There is one time scale, so either
// player's pause freezes both and either resume unfreezes both; restart and leave always restore
// time scale 1 first, so the next scene never starts frozen.
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class Pause : public platform::Component {
public:
    platform::SceneObject* Player1PausePanel = nullptr;
    platform::SceneObject* Player2PausePanel = nullptr;

    void Player1Paused();
    void Player2Paused();
    void Player1Resumed();
    void Player2Resumed();
    void GoToMenu();
    void Restart();

    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::race
