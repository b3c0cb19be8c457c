#include "race/RaceRecords.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "platform/text_label.h"
#include "race/GhostRecorder.h"
#include "race/LapTimer.h"

namespace splitrace::race {

bool RaceRecords::commit() {
    bool changed = false;
    PersonalBests bests(store(), Track, Mode);
    // The laps in the order they were driven, both seats', so a star marks a lap that was the best
    // when it ended, as in a one-player race.
    for (;;) {
        int seat = -1;
        int ended = 0;  // steps from the go to the end of that seat's next lap
        for (int s = 0; s < 2; ++s) {
            const LapTimer::Record& record = Timer->record(LapTimer::Racer(s));
            const std::size_t i = offered_laps_[std::size_t(s)];
            if (!Timer->races(LapTimer::Racer(s)) || i >= record.laps.size()) continue;
            int end = 0;
            for (std::size_t j = 0; j <= i; ++j) end += record.laps[j];
            if (seat < 0 || end < ended) seat = s, ended = end;
        }
        if (seat < 0) break;
        std::size_t& i = offered_laps_[std::size_t(seat)];
        changed = true;
        if (bests.offer_lap(Timer->record(LapTimer::Racer(seat)).laps[i])) {
            new_best_lap_ = true;
            record_laps_[std::size_t(seat)].push_back(i);
        }
        ++i;
    }
    // Races too: the shorter race was over first.
    const bool second_first = Timer->record(LapTimer::Player2).race() < Timer->record(LapTimer::Player1).race();
    for (int seat : {second_first ? 1 : 0, second_first ? 0 : 1}) {
        const auto racer = LapTimer::Racer(seat);
        if (!Timer->races(racer)) continue;
        const LapTimer::Record& record = Timer->record(racer);
        if (record.finished && !offered_race_[std::size_t(seat)]) {
            offered_race_[std::size_t(seat)] = changed = true;
            record_race_[std::size_t(seat)] = bests.offer_race(record.race());
            new_best_race_ |= record_race_[std::size_t(seat)];
        }
    }
    const GhostLap* lap = Recorder ? &Recorder->best() : nullptr;
    if (lap && !lap->empty() && lap->lap_steps != offered_ghost_) {
        offered_ghost_ = lap->lap_steps;
        // A stored ghost gives way to a faster lap, and to any lap at all when it cannot be read.
        const std::optional<GhostLap> stored = GhostLap::decode(store().get_string(bests.ghost_key()), bests.ghost_key());
        if (!stored || lap->lap_steps < stored->lap_steps) store().set_string(bests.ghost_key(), lap->encode(bests.ghost_key()));
    }
    return changed;
}

std::string RaceRecords::lap_line(int racer) const {
    if (!Timer) return {};
    const bool one_player = !Timer->races(LapTimer::Player2);
    const char* name = racer == LapTimer::Player1 ? (one_player ? "You" : "P1") : racer == LapTimer::Bot ? "Bot" : "P2";
    const LapTimer::Record& record = Timer->record(LapTimer::Racer(racer));
    const bool player = racer == LapTimer::Player1 || racer == LapTimer::Player2;
    const auto& records = record_laps_[std::size_t(player ? racer : 0)];
    std::string line = name;
    // Appended piece by piece: g++ 12 takes a literal added in front of a string for an overlap.
    for (std::size_t i = 0; i < record.laps.size(); ++i) {
        line += ' ';
        line += LapTimer::format(record.laps[i]);
        if (player && std::find(records.begin(), records.end(), i) != records.end()) line += '*';
    }
    if (record.laps.empty()) line += ": no lap completed";
    if (record.finished) {
        line += " = ";
        line += LapTimer::format(record.race());
        if (player && record_race_[std::size_t(racer)]) line += '*';
    }
    return line;
}

void RaceRecords::write_lines() {
    const bool one_player = !Timer->races(LapTimer::Player2);
    const std::string first = lap_line(LapTimer::Player1);
    const std::string second = lap_line(one_player ? LapTimer::Bot : LapTimer::Player2);
    PersonalBests bests(store(), Track, Mode);
    // Two players share the bests of their mode, so the line names whose time it is.
    const auto holder = [&](bool race, int steps) -> std::string {
        if (one_player) return {};
        for (std::size_t seat = 0; seat < 2; ++seat) {
            const LapTimer::Record& record = Timer->record(LapTimer::Racer(seat));
            const auto& laps = record_laps_[seat];
            const bool set = race ? record_race_[seat] && record.race() == steps
                                  : std::any_of(laps.begin(), laps.end(), [&](std::size_t i) { return record.laps[i] == steps; });
            if (set) return seat == 0 ? "P1 " : "P2 ";
        }
        return {};
    };
    std::string best;
    if (new_best_lap_ && bests.best_lap()) {
        const std::string who = holder(false, *bests.best_lap());
        best = who + (who.empty() ? "New" : "new") + " best lap " + LapTimer::format(*bests.best_lap()) + "!";
    }
    if (new_best_race_ && bests.best_race()) {
        const std::string who = holder(true, *bests.best_race());
        if (!best.empty()) best += "  ";
        best += who.empty() ? (best.empty() ? "New best race " : "Race ") : who + (best.empty() ? "new best race " : "race ");
        best += LapTimer::format(*bests.best_race()) + "!";
    }
    for (platform::TextLabel* l : FirstLines) if (l) l->text = first;
    for (platform::TextLabel* l : SecondLines) if (l) l->text = second;
    for (platform::TextLabel* l : NewBestLines) if (l) l->text = best;
}

void RaceRecords::frame_tick() {
    // Only while the game stands: the result, a pause before a restart or a way out, a player out.
    if (!Timer || clock().time_scale() > 0.0f) return;
    int shown = 0;  // what the lines show: every racer's laps and whether they finished
    for (int r = 0; r < LapTimer::racer_count; ++r) {
        const LapTimer::Record& record = Timer->record(LapTimer::Racer(r));
        shown = shown * 64 + int(record.laps.size()) * 2 + (record.finished ? 1 : 0);
    }
    if (commit() || shown != shown_) write_lines();
    shown_ = shown;
}

const platform::TypeInfo& RaceRecords::type_info() const {
    static const platform::TypeInfo info = platform::describe<RaceRecords>("RaceRecords")
                                               .field("Timer", &RaceRecords::Timer)
                                               .field("Recorder", &RaceRecords::Recorder)
                                               .field("Track", &RaceRecords::Track)
                                               .field("Mode", &RaceRecords::Mode, SeatMode::TwoPlayers);
    return info;
}

}  // namespace splitrace::race
