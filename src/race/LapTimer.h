// Times every lap of both players and the bot in whole physics steps, from the countdown's go to
// each racer's last lap: a lap's time is its steps times the fixed step, so the same race times
// the same to the step and no sum of frame times drifts. It only reads the lap counters and writes
// its own records; TimeBlock shows them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/component.h"

namespace splitrace::race {

class Countdown;
class LapChecker;

class LapTimer : public platform::Component {
public:
    enum Racer { Player1 = 0, Player2 = 1, Bot = 2 };
    static constexpr int racer_count = 3;

    struct Record {
        std::vector<int> laps;  // steps of each completed lap, in order; at most TotalLaps of them
        int current = 0;        // steps into the lap being driven
        bool finished = false;  // TotalLaps completed: the clock has stopped for this racer
        int race() const;       // steps of the completed laps together
        int best() const;       // the fastest completed lap, 0 before the first
        int last() const;       // the lap completed last, 0 before the first
    };

    race::LapChecker* LapChecker = nullptr;  // found by name when the race starts
    race::Countdown* Countdown = nullptr;    // set in the scene; none: the clock runs from the first step

    const Record& record(Racer racer) const { return records_[racer]; }
    // Whether the racer takes part: player 2 in a two-player race, the bot in a one-player one.
    bool races(Racer racer) const;
    // The clock has started (the countdown's go).
    bool running() const { return running_; }

    // Seconds of `steps` physics steps.
    static double seconds(int steps);
    // "1:02.34": minutes, seconds and hundredths of `steps`.
    static std::string format(int steps);
    // The same after `prefix` into `out`, a buffer of `size` bytes; the length written.
    static int format_into(char* out, std::size_t size, const char* prefix, int steps);

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void physics_tick() override;
    void frame_tick() override;

private:
    std::array<Record, racer_count> records_;
    std::array<int, racer_count> counted_laps_{};  // the counters' lap numbers the records have seen
    bool running_ = false;

    int lap_number(Racer racer) const;
    // Closes the laps the counters have counted since: each physics step, before it is counted, and
    // each frame, since the step that ends a race is the last before the result stops the clock.
    void close_laps();
};

}  // namespace splitrace::race
