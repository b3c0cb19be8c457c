#include "race/GhostPlayer.h"

#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "race/LapTimer.h"
#include "race/PersonalBests.h"

namespace splitrace::race {

void GhostPlayer::start() {
    Shown = store().get_int(HideGhostKey) != 1;
    follow();
    frame_tick();
}

void GhostPlayer::follow() {
    if (!Car || lap.empty()) return;
    step_ = 0;
    if (Timer && Timer->running()) {
        // The player ahead sets the lap: the one with the most laps done, and of two on the same
        // lap, the one further into it.
        const LapTimer::Record* leader = nullptr;
        for (LapTimer::Racer racer : {LapTimer::Player1, LapTimer::Player2}) {
            if (!Timer->races(racer)) continue;
            const LapTimer::Record& r = Timer->record(racer);
            if (r.finished) continue;
            if (!leader || r.laps.size() > leader->laps.size() ||
                (r.laps.size() == leader->laps.size() && r.current > leader->current))
                leader = &r;
        }
        // The timer has counted this step already: the pose it stands for is the one before it.
        step_ = leader ? leader->current - 1 : -1;
        if (step_ > lap.lap_steps) step_ = -1;
    }
    if (step_ < 0) return;
    const GhostPose pose = lap.at_step(float(step_));
    Car->set_pose(pose.position, pose.rotation);
}

void GhostPlayer::frame_tick() {
    if (!Car) return;
    const bool visible = Shown && !lap.empty() && step_ >= 0;
    if (Car->active_self() != visible) Car->set_active(visible);
}

const platform::TypeInfo& GhostPlayer::type_info() const {
    static const platform::TypeInfo info = platform::describe<GhostPlayer>("GhostPlayer")
                                               .field("Timer", &GhostPlayer::Timer)
                                               .field("Car", &GhostPlayer::Car)
                                               .field("Shown", &GhostPlayer::Shown);
    return info;
}

}  // namespace splitrace::race
