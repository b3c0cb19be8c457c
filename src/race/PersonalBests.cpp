/*
 * Builds the store keys for a track and seat mode, and reads and replaces bests through them,
 * going to the store on each call rather than keeping a copy.
 */
#include "race/PersonalBests.h"

#include "platform/settings_store.h"

namespace splitrace::race {

namespace {
std::string key(std::string_view what, std::string_view track, SeatMode mode) {
    return std::string(what) + " " + std::string(track) + (mode == SeatMode::OnePlayer ? " 1P" : " 2P");
}
}  // namespace

std::string best_lap_key(std::string_view track, SeatMode mode) { return key("BestLap", track, mode); }
std::string best_race_key(std::string_view track, SeatMode mode) { return key("BestRace", track, mode); }
std::string ghost_key(std::string_view track, SeatMode mode) { return key("Ghost", track, mode); }

// race:: reaches the free function, since ghost_key alone would name the member here.
PersonalBests::PersonalBests(platform::SettingsStore& store, std::string_view track, SeatMode mode)
    : store_(store), lap_key_(best_lap_key(track, mode)), race_key_(best_race_key(track, mode)),
      ghost_key_(race::ghost_key(track, mode)) {}

std::optional<int> PersonalBests::read(const std::string& key) const {
    const int steps = store_.get_int(key, 0);
    if (steps <= 0) return std::nullopt;
    return steps;
}

bool PersonalBests::offer(const std::string& key, int steps) {
    if (steps <= 0) return false;
    const std::optional<int> best = read(key);
    // An equal time is not a new best: with 1900 stored, 1900 is refused and 1899 is written.
    if (best && *best <= steps) return false;
    return store_.set_int(key, steps);
}

}  // namespace splitrace::race
