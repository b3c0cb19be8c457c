// The race-end interstitial, on the race scene's object "VideoAd". The finish asks for it once when
// the result stands, and it comes once the player has had the result to read for `result_seconds`
// (real seconds: the result freezes the game); the result panel's two leave buttons show it if it is still loaded, else leave at
// once (to the menu, or into a fresh start of the race). When an interstitial that a leave button
// showed closes, the leave that button asked for is carried out, so the player is never left on the
// frozen result having to press again.
#pragma once

#include "ads/InterstitialPlacement.h"

namespace splitrace::ads {

class VideoAd : public InterstitialPlacement {
public:
    static constexpr std::string_view ad_unit_key = "race_end_interstitial";

    VideoAd() : InterstitialPlacement(ad_unit_key) {}

    static constexpr double result_seconds = 2.0;

    // Shows the interstitial, if it is loaded then, `result_seconds` from now; nothing else.
    void ShowAd();
    void ShowTheAdBackToMenu();
    void ShowTheAdRestart();

    void HandleOnAdClosed() override;

    bool back_to_menu_clicked() const { return BackToMenuClicked; }
    bool restart_clicked() const { return RestartClicked; }

    const platform::TypeInfo& type_info() const override;

protected:
    void requested() override;
    void frame_tick() override;
    void late_frame_tick() override;

private:
    // Shows the interstitial and marks the press, or, with nothing loaded, leaves at once.
    void show_or_leave(bool& clicked, bool restart_race);
    void back_to_menu();
    void restart();

    bool BackToMenuClicked = false;
    bool RestartClicked = false;
    // Set by the close of an advert a leave button showed. The close arrives before the frame ticks,
    // where the standing result would freeze the game again; the leave waits for the late ticks.
    bool leave_pending_ = false;
    // When the asked-for showing is due, on the unscaled clock; negative when none is.
    double show_at_ = -1.0;
};

}  // namespace splitrace::ads
