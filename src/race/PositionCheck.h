// A position check across the track. The labels are written by the PosUp ("1st place") and PosDown
// ("2nd place") components on the same volume as a car leaves it; this check decides which of them
// speaks for that car's player. It counts every racer's passes ("player1", "player2" and the bot)
// and, as a player's car leaves by the far side, switches on the writer of that player's true place
// and off the other. A car is first when every other racer has passed this check fewer times: by
// laps, then gates, then the order through it. A car that backs out through the near side takes a
// pass back and, like one that turns round inside, writes nothing. A car that passes into the lead
// also sets every other player's label to "2nd place", since their place changed though their car
// passed nothing. (PosUp and PosDown volumes alone cannot do this: nothing they do depends on who
// passed before.)
//
// Each writer serves the player whose display it holds (P1PosDisplay or P2PosDisplay), so the scene
// lays one PosUp and one PosDown per player on the volume, after this component.
#pragma once

#include <array>
#include <string_view>

#include "platform/component.h"

namespace splitrace::race {

class PositionCheck : public platform::Component {
public:
    // Passes of the racer with that tag counted so far; 0 for any other tag.
    int passes(std::string_view tag) const;

    const platform::TypeInfo& type_info() const override;

protected:
    void trigger_enter(platform::Collider& other) override;
    void trigger_exit(platform::Collider& other) override;

private:
    struct Racer {
        std::string_view tag;
        int passes = 0;
        int inside = 0;             // colliders of that car in the volume: a car with several counts once
        bool came_from_far = false;  // where the car came in, by the side of the volume's forward axis
    };
    Racer* racer(std::string_view tag);
    bool far_side(const platform::Collider& other) const;
    // Switches that player's "1st place" and "2nd place" writers on or off.
    void set_writers(std::string_view player, bool up_on, bool down_on);
    // Writes "2nd place" to that player's label through the display its PosDown holds.
    void show_behind(std::string_view player);

    std::array<Racer, 3> racers_{{{"player1"}, {"player2"}, {"bot"}}};
};

}  // namespace splitrace::race
