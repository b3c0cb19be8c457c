/*
 * Settles the race from the lap counts, which each frame tick copies from the LapChecker. In a
 * two-player race the first to finish only sets a flag there, and the result comes when the other
 * finishes and finds it set. Both show_result and the bot's branch request the advert and freeze
 * the clock, but only show_result pays coins.
 */
#include "race/FinishLine.h"

#include <limits>

#include "ads/VideoAd.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "race/LapChecker.h"
#include "state/progress_keys.h"

namespace splitrace::race {

void FinishLine::start() {
    platform::SceneObject* counters = scene().find("LapChecker");
    LapChecker = counters ? counters->get<race::LapChecker>() : nullptr;
    platform::SceneObject* ad = scene().find("VideoAd");
    VideoAd = ad ? ad->get<ads::VideoAd>() : nullptr;
    CoinsGiven = false;
    AdShown = false;
}

void FinishLine::request_ad() {
    // Later ticks can ask again while a count stays above TotalLaps; the flag is set even when no
    // VideoAd was found.
    if (AdShown) return;
    AdShown = true;
    if (VideoAd) VideoAd->ShowAd();
}

// A null panel skips only the showing: the advert request, the coins and the freeze still follow.
void FinishLine::show_result(platform::SceneObject* panel) {
    if (panel) panel->set_active(true);
    request_ad();
    if (!CoinsGiven) {
        CoinsGiven = true;
        // One transaction, and a balance at the top of the range stays put instead of wrapping
        // round to a negative one.
        store().add_int(state::keys::Coins, win_coins, std::numeric_limits<int>::min());
    }
    clock().set_time_scale(0.0f);
}

void FinishLine::frame_tick() {
    if (!LapChecker) return;
    race::LapChecker& c = *LapChecker;
    laps = c.laps;
    lapsP2 = c.lapsP2;
    lapsBot = c.lapsBot;
    TotalLaps = c.TotalLaps;

    // Strictly above: with TotalLaps 3, a count of 3 races on and 4 has finished.
    if (laps > TotalLaps) {
        if (c.Player2Won) {
            show_result(p2won);
        } else if (c.OnePlayerMode) {
            show_result(p1won);
        } else {
            if (c.Player1ControlsUI) c.Player1ControlsUI->set_active(false);
            if (Player1FinishedText) Player1FinishedText->set_active(true);
            c.Player1Won = true;
        }
    }
    // Tested after player 1, whose flag may have been set just above: if both first finish in the
    // same frame of a two-player race, p1won is shown.
    if (lapsP2 > TotalLaps) {
        if (c.Player1Won) {
            show_result(p1won);
        } else {
            if (c.Player2ControlsUI) c.Player2ControlsUI->set_active(false);
            if (Player2FinishedText) Player2FinishedText->set_active(true);
            c.Player2Won = true;
        }
    }
    // The bot's win shows p2won as well, and adds no coins.
    if (lapsBot > TotalLaps) {
        if (p2won) p2won->set_active(true);
        request_ad();
        clock().set_time_scale(0.0f);
    }
}

const platform::TypeInfo& FinishLine::type_info() const {
    static const platform::TypeInfo info = platform::describe<FinishLine>("FinishLine")
                                               .field("p1won", &FinishLine::p1won)
                                               .field("p2won", &FinishLine::p2won)
                                               .field("LapChecker", &FinishLine::LapChecker)
                                               .field("VideoAd", &FinishLine::VideoAd)
                                               .field("Player1FinishedText", &FinishLine::Player1FinishedText)
                                               .field("Player2FinishedText", &FinishLine::Player2FinishedText);
    return info;
}

}  // namespace splitrace::race
