// The simulated network's adverts on screen: while one shows, a full-screen card promotes one of
// the game's own cars (from its car list), saying what is true of it (sold in the shop, or free to
// race), with the seconds left and, for the rewarded kinds, a
// close button that ends the advert early without the reward. Drawn through ImGui over everything.
// Two players sitting across the phone (a camera's canvas turned) each get the card in their own
// half, the right way up for them, as every other thing the race shows them both.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/math.h"

namespace splitrace::platform {
class AdService;
struct FrameView;
}  // namespace splitrace::platform

namespace splitrace::device {

class AdvertCard {
public:
    // The cars a card may promote: names and paints read from the game's car list.
    AdvertCard();

    // Inside an ImGui frame: draws the card if an advert shows. A close asked for is returned
    // rather than done, so the caller runs it after the frame's layout.
    bool draw(const platform::AdService& ads, const platform::FrameView& frame);

    // Where the card stands on the frame's screen: the whole screen upright, or, when a camera's
    // canvas is turned, every camera's viewport with its turn.
    static std::vector<platform::CanvasTransform> layouts(const platform::FrameView& frame);
    // A pointer in screen pixels where the card's upright layout has it: a card in a turned half is
    // laid out upright and then turned, so its close button sees the pointer turned back.
    static platform::Vec2 laid_out_pointer(const platform::FrameView& frame, platform::Vec2 pointer);

private:
    struct Promoted {
        std::string name;
        std::string kind;  // the car's class
        float paint[3];
        bool sold_in_shop = false;  // else free to race from the start
    };
    bool draw_card(const Promoted& car, float seconds_left, bool closable, const platform::CanvasTransform& where,
                   platform::Vec2 screen_size, std::size_t index) const;
    std::vector<Promoted> cars_;
};

}  // namespace splitrace::device
