// The race's counters: for each player the gates passed in the current lap and the lap being
// driven, the bot's lap, the laps to drive, and what the finish logic needs. One per race scene, on
// the object named "LapChecker". Writes each player's lap label every frame.
#pragma once

#include "platform/component.h"
#include "platform/text_label.h"

namespace splitrace::race {

class LapChecker : public platform::Component {
public:
    int CheckPointsPassed = 0;
    int CheckPointsPassedP2 = 0;
    int CheckPoint = 0;
    int CheckPointP2 = 0;
    int laps = 1;  // the lap being driven: completed laps are laps - 1, and it goes on past TotalLaps
    int lapsP2 = 1;
    int lapsBot = 1;
    int TotalLaps = 3;
    platform::TextLabel* LapShower = nullptr;
    platform::TextLabel* LapShowerP2 = nullptr;
    bool Player1Won = false;
    bool Player2Won = false;
    bool OnePlayerMode = true;
    bool ShowTheAd = false;
    platform::SceneObject* Player1ControlsUI = nullptr;
    platform::SceneObject* Player2ControlsUI = nullptr;

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;
};

}  // namespace splitrace::race
