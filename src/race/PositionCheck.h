// A position check across the track. The labels are written by the PosUp ("1st place") and PosDown
// ("2nd place") components on the same volume as a car leaves it; this check decides, as each car
// comes in, which of them speaks for that car's player: it counts every racer's passes ("player1",
// "player2" and the bot) and switches on the writer of that player's true place, switching the
// other off. A car is first when every other racer has passed this check fewer times: by laps, then
// gates, then the order through it. A pass counts as the car leaves by the far side; a car that
// backs out through the near side takes one back, so a spin and a reverse earn no place, and only a
// pass writes the label. A PosUp or PosDown volume on its own cannot do this: its effect
// does not depend on who passed before.
//
// Each writer on the volume serves the player whose display it holds (P1PosDisplay or P2PosDisplay),
// so the scene lays one PosUp and one PosDown per player.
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
    // Switches on the writer of that player's place and off the other; or both off.
    void speak_for(std::string_view player, bool first);
    void silence(std::string_view player);

    std::array<Racer, 3> racers_{{{"player1"}, {"player2"}, {"bot"}}};
};

}  // namespace splitrace::race
