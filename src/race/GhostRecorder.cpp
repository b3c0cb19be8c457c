#include "race/GhostRecorder.h"

#include <utility>

#include "platform/scene_object.h"
#include "race/LapTimer.h"

namespace splitrace::race {

platform::SceneObject* driven_car(platform::SceneObject* holder, int* index) {
    if (index) *index = 0;
    if (!holder) return nullptr;
    if (!holder->tag().empty()) return holder;  // a car itself, tagged with its seat
    for (std::size_t i = 0; i < holder->child_count(); ++i) {
        platform::SceneObject& car = holder->child(i);
        if (!car.active_self()) continue;
        if (index) *index = int(i);
        return &car;
    }
    return nullptr;
}


void GhostRecorder::sample() { take(true); }

void GhostRecorder::take(bool on_grid) {
    if (!Timer || !Timer->running()) return;
    if (!reserved_) {
        // Room for the laps of who races, once, at the start: recording never grows a list.
        reserved_ = true;
        best_.reserve();
        for (int seat = 0; seat < 2; ++seat)
            if (Timer->races(LapTimer::Racer(seat))) laps_[std::size_t(seat)].reserve();
    }
    for (int seat = 0; seat < 2; ++seat) {
        const auto racer = LapTimer::Racer(seat);
        if (!Timer->races(racer)) continue;
        int car_index = 0;
        const platform::SceneObject* car = driven_car(seat == 0 ? Player1Car : Player2Car, &car_index);
        if (!car) continue;
        const GhostPose pose{car->position(), car->rotation()};
        const LapTimer::Record& record = Timer->record(racer);
        GhostLap& lap = laps_[std::size_t(seat)];
        if (record.laps.size() > seen_laps_[std::size_t(seat)]) {
            // The timer closed a lap this step: the car stands where that lap ended.
            seen_laps_[std::size_t(seat)] = record.laps.size();
            lap.finish(record.laps.back(), pose);
            lap.car = car_index;
            // The list room goes with the lap, so both keep theirs.
            if (!lap.empty() && (best_.empty() || lap.lap_steps < best_.lap_steps)) std::swap(lap, best_);
            lap.clear();
        }
        if (on_grid && !record.finished) lap.record(record.current - 1, pose);
    }
}

const platform::TypeInfo& GhostRecorder::type_info() const {
    static const platform::TypeInfo info = platform::describe<GhostRecorder>("GhostRecorder")
                                               .field("Timer", &GhostRecorder::Timer)
                                               .field("Player1Car", &GhostRecorder::Player1Car)
                                               .field("Player2Car", &GhostRecorder::Player2Car);
    return info;
}

}  // namespace splitrace::race
