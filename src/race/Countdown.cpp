#include "race/Countdown.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio_source.h"
#include "platform/scene_object.h"
#include "platform/text_label.h"

namespace splitrace::race {

namespace {

// Whole seconds, halves away from zero, and never "-0" for the moment just below zero. A count
// that has not begun yet (frozen on its first frame, behind an advert carried over from the last
// race) reads 3, not the "4" that 3.5 rounds to.
std::string whole_seconds(float seconds, long most) {
    const long rounded = std::min(std::lround(seconds), most);
    return std::to_string(rounded == 0 ? 0L : rounded);
}

// Lets a scene leave out any of these objects.
void set_active(platform::SceneObject* object, bool active) {
    if (object) object->set_active(active);
}

}  // namespace

void Countdown::start() {
    currentTime = startingTime;
    // Hides the controls at the start rather than waiting for the first tick to do it.
    show_controls(false);
}

void Countdown::show_controls(bool shown) {
    set_active(player1vertical, shown);
    set_active(player1horizontal, shown);
    set_active(player2vertical, shown);
    set_active(player2horizontal, shown);
}

void Countdown::frame_tick() {
    currentTime -= delta_time();
    if (countdownText) countdownText->text = whole_seconds(currentTime, std::lround(startingTime - go_time));
    // Paused then played in the same frame after the start: the source carries on where it stood.
    if (music) music->pause();
    if (currentTime <= go_time) {
        set_active(CountText, false);
        show_controls(true);
        set_active(RewardedAdButton, false);
        if (music) music->play();
    } else {
        show_controls(false);
    }
}

const platform::TypeInfo& Countdown::type_info() const {
    static const platform::TypeInfo info = platform::describe<Countdown>("Countdown")
                                               .field("CountText", &Countdown::CountText)
                                               .field("player1vertical", &Countdown::player1vertical)
                                               .field("player1horizontal", &Countdown::player1horizontal)
                                               .field("player2vertical", &Countdown::player2vertical)
                                               .field("player2horizontal", &Countdown::player2horizontal)
                                               .field("RewardedAdButton", &Countdown::RewardedAdButton)
                                               .field("music", &Countdown::music)
                                               .field("countdownText", &Countdown::countdownText);
    return info;
}

}  // namespace splitrace::race
