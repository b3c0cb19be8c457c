// Personal bests: for each track and seat mode, the fastest lap and the fastest race, in physics
// steps, and the ghost of that lap, each under a settings-store key of its own ("BestLap track1 1P",
// "BestRace track1 1P", "Ghost track1 1P"), none of which an earlier key is renamed to. A best is
// replaced only by a faster one; an absent value, or one that is not a positive number of steps,
// counts as none. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace splitrace::platform {
class SettingsStore;
}

namespace splitrace::race {

enum class SeatMode { OnePlayer, TwoPlayers };

// int 1: the ghost of the best lap is not shown; absent or anything else: it is.
inline constexpr std::string_view HideGhostKey = "HideGhost";

std::string best_lap_key(std::string_view track, SeatMode mode);
std::string best_race_key(std::string_view track, SeatMode mode);
std::string ghost_key(std::string_view track, SeatMode mode);

class PersonalBests {
public:
    PersonalBests(platform::SettingsStore& store, std::string_view track, SeatMode mode);

    std::optional<int> best_lap() const { return read(lap_key_); }
    std::optional<int> best_race() const { return read(race_key_); }
    // Stores `steps` when it beats the best (or there is none); true when it did and the store took it.
    bool offer_lap(int steps) { return offer(lap_key_, steps); }
    bool offer_race(int steps) { return offer(race_key_, steps); }
    const std::string& ghost_key() const { return ghost_key_; }

private:
    std::optional<int> read(const std::string& key) const;
    bool offer(const std::string& key, int steps);

    platform::SettingsStore& store_;
    std::string lap_key_, race_key_, ghost_key_;
};

}  // namespace splitrace::race
