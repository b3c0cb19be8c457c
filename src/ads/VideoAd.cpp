#include "ads/VideoAd.h"

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "state/progress_keys.h"
#include "state/scene_flow.h"

namespace splitrace::ads {

namespace keys = state::keys;
namespace values = state::values;

void VideoAd::requested() { store().set_string(keys::Ad, values::ad_idle); }

void VideoAd::ShowAd() { show_at_ = clock().unscaled_time() + result_seconds; }

void VideoAd::frame_tick() {
    if (show_at_ < 0.0 || clock().unscaled_time() < show_at_) return;
    show_at_ = -1.0;
    if (loaded()) interstitial->show();
}

void VideoAd::ShowTheAdBackToMenu() { show_or_leave(BackToMenuClicked, false); }

void VideoAd::ShowTheAdRestart() { show_or_leave(RestartClicked, true); }

void VideoAd::show_or_leave(bool& clicked, bool restart_race) {
    show_at_ = -1.0;  // a press before the asked-for showing shows it now, or leaves
    if (loaded()) {
        interstitial->show();
        log().write("Ad Showed");
        clicked = true;  // the scene and the time scale stay until the advert closes
        return;
    }
    restart_race ? restart() : back_to_menu();
}

void VideoAd::HandleOnAdClosed() {
    InterstitialPlacement::HandleOnAdClosed();
    store().set_string(keys::Ad, values::ad_not_show);
    // The press that showed the advert asked to leave; leave now that the advert is gone.
    leave_pending_ = BackToMenuClicked || RestartClicked;
}

void VideoAd::late_frame_tick() {
    if (!leave_pending_) return;
    leave_pending_ = false;
    // The menu wins if both flags are set.
    if (BackToMenuClicked) {
        back_to_menu();
    } else {
        restart();
    }
}

void VideoAd::back_to_menu() { state::leave_to_menu(engine()); }

void VideoAd::restart() { state::restart_scene(engine()); }

const platform::TypeInfo& VideoAd::type_info() const {
    static const platform::TypeInfo info = platform::describe<VideoAd>("VideoAd")
                                               .operation("ShowAd", &VideoAd::ShowAd)
                                               .operation("ShowTheAdBackToMenu", &VideoAd::ShowTheAdBackToMenu)
                                               .operation("ShowTheAdRestart", &VideoAd::ShowTheAdRestart);
    return info;
}

}  // namespace splitrace::ads
