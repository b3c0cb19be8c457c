// The simulated network's adverts on screen: while one shows, a full-screen card promotes one of
// the game's own cars (from its car list) with the seconds left and, for the rewarded kinds, a
// close button that ends the advert early without the reward. Drawn through ImGui over everything.
#pragma once

#include <string>
#include <vector>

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
    bool draw(const platform::AdService& ads, float width, float height);

private:
    struct Promoted {
        std::string name;
        std::string kind;  // the car's class
        float paint[3];
    };
    std::vector<Promoted> cars_;
};

}  // namespace splitrace::device
