// Keeps the race's laps: whenever the game stands still (a result, a pause, a player out), the laps
// completed since the last time are offered to the personal bests of the track and seat mode, each
// finished race's total too, and the race's fastest lap goes in as the track's ghost when it beats
// the stored one or none usable is stored. Written then and not as each lap ends, so a racing frame
// never waits on the store. Fills the result panels' lap lists, a star after each time that set a
// new best, and a line saying what the new bests are.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/component.h"
#include "race/PersonalBests.h"

namespace splitrace::platform {
class TextLabel;
}

namespace splitrace::race {

class GhostRecorder;
class LapTimer;

class RaceRecords : public platform::Component {
public:
    race::LapTimer* Timer = nullptr;
    race::GhostRecorder* Recorder = nullptr;  // none: no ghost is stored
    std::string Track;                        // the track's name in the keys ("track1")
    SeatMode Mode = SeatMode::OnePlayer;
    // On every result panel (each half's copy): player 1's laps, then player 2's or the bot's, then
    // the new-best line.
    std::vector<platform::TextLabel*> FirstLines;
    std::vector<platform::TextLabel*> SecondLines;
    std::vector<platform::TextLabel*> NewBestLines;

    bool new_best_lap() const { return new_best_lap_; }
    bool new_best_race() const { return new_best_race_; }
    // One racer's line: "P1 0:41.20 0:38.75* 0:39.02 = 1:58.97*", a star after a new best.
    std::string lap_line(int racer) const;

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;

private:
    std::array<std::size_t, 2> offered_laps_{};
    std::array<bool, 2> offered_race_{};
    int offered_ghost_ = 0;  // steps of the ghost lap offered last
    bool new_best_lap_ = false;
    bool new_best_race_ = false;
    std::array<std::vector<std::size_t>, 2> record_laps_;  // each player's laps that set a best
    std::array<bool, 2> record_race_{};
    int shown_ = -1;  // what the lines were last written from

    bool commit();
    void write_lines();
};

}  // namespace splitrace::race
