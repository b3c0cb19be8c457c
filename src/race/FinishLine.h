// Decides the race from the lap counters in every frame tick. One player: the first of player and
// bot to complete the laps wins at once. Two players: the first to complete loses their controls
// and is marked the winner, with word in their half that they are home first; the result shows when
// the other completes too. A result shows the
// winner's panel, asks for the race-end interstitial once, pays 10 coins once for a player's win,
// and freezes the game again in every frame tick while it stands.
#pragma once

#include "platform/component.h"

namespace splitrace::ads {
class VideoAd;
}

namespace splitrace::race {

class LapChecker;

class FinishLine : public platform::Component {
public:
    platform::SceneObject* p1won = nullptr;
    platform::SceneObject* p2won = nullptr;  // also the bot's win in a one-player race
    race::LapChecker* LapChecker = nullptr;  // found by name when the race starts
    ads::VideoAd* VideoAd = nullptr;         // found by name when the race starts
    // Shown in a two-player race to the player home first while the other still races.
    platform::SceneObject* Player1FinishedText = nullptr;
    platform::SceneObject* Player2FinishedText = nullptr;

    static constexpr int win_coins = 10;

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    int laps = 0;
    int lapsP2 = 0;
    int lapsBot = 0;
    int TotalLaps = 0;
    bool CoinsGiven = false;
    bool AdShown = false;

    void show_result(platform::SceneObject* panel);
    void request_ad();
};

}  // namespace splitrace::race
