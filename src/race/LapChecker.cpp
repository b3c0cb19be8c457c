/*
 * Turns the race's lap counters into the text of the two players' labels in every frame tick, and
 * describes the component's fields by name; nothing here changes the counters, so the labels
 * follow whatever values they hold.
 */
#include "race/LapChecker.h"

#include <algorithm>
#include <string>

#include "platform/scene_object.h"

namespace splitrace::race {

namespace {
// Completed laps of the total. A player home first can drive on while the other completes, and
// the lap counter with them; the label stops at the race's laps.
std::string lap_text(int lap, int total) {
    // The counter holds the lap being driven, so one is taken off: with a total of 3, a counter of
    // 1 reads "Laps 0/3", and both 4 and 5 read "Laps 3/3". A counter below 1 shows as 0.
    const int completed = std::max(0, std::min(lap - 1, total));
    return "Laps " + std::to_string(completed) + "/" + std::to_string(total);
}
}  // namespace

void LapChecker::frame_tick() {
    // Each label is optional and tested separately, whatever OnePlayerMode says. The bot's lap has
    // no label.
    if (LapShower) LapShower->text = lap_text(laps, TotalLaps);
    if (LapShowerP2) LapShowerP2->text = lap_text(lapsP2, TotalLaps);
}

const platform::TypeInfo& LapChecker::type_info() const {
    // Built once, on the first call, and shared by all instances. The names are plain strings, so
    // renaming a member does not change its described name.
    static const platform::TypeInfo info = platform::describe<LapChecker>("LapChecker")
                                               .field("CheckPointsPassed", &LapChecker::CheckPointsPassed)
                                               .field("CheckPointsPassedP2", &LapChecker::CheckPointsPassedP2)
                                               .field("CheckPoint", &LapChecker::CheckPoint)
                                               .field("CheckPointP2", &LapChecker::CheckPointP2)
                                               .field("laps", &LapChecker::laps)
                                               .field("lapsP2", &LapChecker::lapsP2)
                                               .field("lapsBot", &LapChecker::lapsBot)
                                               .field("TotalLaps", &LapChecker::TotalLaps)
                                               .field("LapShower", &LapChecker::LapShower)
                                               .field("LapShowerP2", &LapChecker::LapShowerP2)
                                               .field("Player1Won", &LapChecker::Player1Won)
                                               .field("Player2Won", &LapChecker::Player2Won)
                                               .field("OnePlayerMode", &LapChecker::OnePlayerMode)
                                               .field("ShowTheAd", &LapChecker::ShowTheAd)
                                               .field("Player1ControlsUI", &LapChecker::Player1ControlsUI)
                                               .field("Player2ControlsUI", &LapChecker::Player2ControlsUI);
    return info;
}

}  // namespace splitrace::race
