/*
 * Counts physics steps per racer and cuts the count into laps whenever that racer's lap counter
 * moves on. start() finds the counters; physics_tick() waits for the countdown, then closes any
 * lap counted since and adds the step; frame_tick() closes laps again without adding time. Times
 * stay in whole steps until seconds() or the formatting converts them.
 */
#include "race/LapTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "race/Countdown.h"
#include "race/LapChecker.h"

namespace splitrace::race {

int LapTimer::Record::race() const {
    int sum = 0;
    for (int lap : laps) sum += lap;
    return sum;
}

int LapTimer::Record::best() const { return laps.empty() ? 0 : *std::min_element(laps.begin(), laps.end()); }

int LapTimer::Record::last() const { return laps.empty() ? 0 : laps.back(); }

double LapTimer::seconds(int steps) { return double(steps) * double(platform::Clock::physics_step); }

int LapTimer::format_into(char* out, std::size_t size, const char* prefix, int steps) {
    // Rounding once to whole hundredths lets the carry reach seconds and minutes: 59.996 s becomes
    // 6000 and prints as 1:00.00, not 0:60.00.
    const long hundredths = std::lround(seconds(steps) * 100.0);
    // By hand, as snprintf would: the HUD writes three of these every frame.
    char text[40];
    std::size_t n = 0;
    if (hundredths >= 0 && std::strlen(prefix) < 16) {
        for (const char* p = prefix; *p; ++p) text[n++] = *p;
        char minutes[20];
        std::size_t m = 0;
        // Digits come out lowest first and are copied back in reverse; the m == 0 test still
        // writes one 0 for times under a minute.
        for (long v = hundredths / 6000; m == 0 || v > 0; v /= 10) minutes[m++] = char('0' + v % 10);
        while (m > 0) text[n++] = minutes[--m];
        const long s = hundredths / 100 % 60, h = hundredths % 100;
        for (const char c : {':', char('0' + s / 10), char('0' + s % 10), '.', char('0' + h / 10), char('0' + h % 10)}) text[n++] = c;
    } else {
        n = std::size_t(std::max(0, std::snprintf(text, sizeof text, "%s%ld:%02ld.%02ld", prefix, hundredths / 6000,
                                                  hundredths / 100 % 60, hundredths % 100)));
        // snprintf returns the length it wanted, which can exceed what text holds.
        n = std::min(n, sizeof text - 1);
    }
    if (size == 0) return 0;
    // Overlong text is cut to leave room for the terminator, which the returned length excludes.
    const std::size_t kept = std::min(n, size - 1);
    std::memcpy(out, text, kept);
    out[kept] = '\0';
    return int(kept);
}

std::string LapTimer::format(int steps) {
    char text[32];
    return std::string(text, std::size_t(format_into(text, sizeof text, "", steps)));
}

bool LapTimer::races(Racer racer) const {
    if (racer == Player1) return true;
    // With no counters found, the race is taken as one-player.
    const bool one_player = !LapChecker || LapChecker->OnePlayerMode;
    return racer == Bot ? one_player : !one_player;
}

// Dereferences LapChecker, so callers check it for null first.
int LapTimer::lap_number(Racer racer) const {
    switch (racer) {
    case Player1: return LapChecker->laps;
    case Player2: return LapChecker->lapsP2;
    default: return LapChecker->lapsBot;
    }
}

void LapTimer::start() {
    platform::SceneObject* counters = scene().find("LapChecker");
    LapChecker = counters ? counters->get<race::LapChecker>() : nullptr;
    // Room for every lap of the race, so no lap's end grows a list mid-race.
    const int total = LapChecker ? std::max(0, LapChecker->TotalLaps) : 0;
    for (Record& r : records_) r.laps.reserve(std::size_t(total));
}

void LapTimer::physics_tick() {
    if (!LapChecker) return;
    if (!running_) {
        if (Countdown && !Countdown->started()) return;
        running_ = true;
        // Laps counted before the go become the baseline, so they are not recorded.
        for (int r = 0; r < racer_count; ++r) counted_laps_[r] = lap_number(Racer(r));
    }
    // Must come before the increment: a lap of 500 steps is stored as 500, and this step becomes
    // the first of the next lap.
    close_laps();
    for (int r = 0; r < racer_count; ++r) {
        Record& record = records_[r];
        if (!record.finished && races(Racer(r))) ++record.current;
    }
}

void LapTimer::close_laps() {
    if (!LapChecker || !running_) return;
    for (int r = 0; r < racer_count; ++r) {
        Record& record = records_[r];
        if (!races(Racer(r))) continue;
        // A lap counted in a step's gate events ended with that step.
        const int lap = lap_number(Racer(r));
        // Catches up one lap at a time and stops at the racer's last lap, so later counts add
        // nothing.
        while (counted_laps_[r] < lap && !record.finished) {
            ++counted_laps_[r];
            record.laps.push_back(record.current);
            record.current = 0;
            record.finished = int(record.laps.size()) >= LapChecker->TotalLaps;
        }
    }
}

void LapTimer::frame_tick() { close_laps(); }

const platform::TypeInfo& LapTimer::type_info() const {
    static const platform::TypeInfo info = platform::describe<LapTimer>("LapTimer")
                                               .field("LapChecker", &LapTimer::LapChecker)
                                               .field("Countdown", &LapTimer::Countdown);
    return info;
}

}  // namespace splitrace::race
