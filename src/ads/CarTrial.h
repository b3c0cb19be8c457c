// The one-race trials of locked cars that TryACarAd and TryACarAdP2 give. A trial lasts for the
// race the player goes to from the menu and for restarts of that race; the first other scene the
// player opens after it (the next track, the way back to the menu) gives the seat back the car the
// player chose themselves, so "Next track" never carries a trial on for ever. One for the whole run,
// made by the first trial; it sees every scene open before that scene's first hooks run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace splitrace::ads {

class CarTrial : public platform::EngineService {
public:
    // The run's trials, made on first use.
    static CarTrial& of(platform::Engine& engine);

    // Car `car` is tried by the seat whose choice is stored under `key` (SelectedCar,
    // SelectedCarP2), from the scene open now. The seat's own choice is what the key holds now, or,
    // for a second trial in the same menu, what it held before the first.
    void begin(platform::Engine& engine, std::string_view key, int car);

    // Whether a trial of the seat under `key` is still on (tests).
    bool trying(std::string_view key) const;

    void begin_frame(platform::Engine& engine) override;

private:
    struct Trial {
        std::string key;
        int own = 0;
        int car = 0;
        const platform::Scene* granted_in = nullptr;  // the menu; compared, never followed
        std::string race;                            // the scene it is for, once opened
    };
    std::vector<Trial> trials_;
    const platform::Scene* seen_ = nullptr;
};

}  // namespace splitrace::ads
