#include "ads/VideoAdBackMenu.h"

#include "platform/ad_service.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_loader.h"

namespace splitrace::ads {

void VideoAdBackMenu::BackToMenuShowAd(int sceneToLoad) {
    if (loaded()) {
        interstitial->show();
        log().write("Ad Showed");
        // The scene, and this placement with it, ends in this step; the advert shows on over the
        // next scene until it closes, as the log says it was shown.
        engine().service<platform::AdService>()->keep_until_closed(std::move(interstitial));
    }
    if (auto* loader = engine().service<platform::SceneLoader>()) loader->open(sceneToLoad);
}

const platform::TypeInfo& VideoAdBackMenu::type_info() const {
    static const platform::TypeInfo info = platform::describe<VideoAdBackMenu>("VideoAdBackMenu")
                                               .operation("BackToMenuShowAd", &VideoAdBackMenu::BackToMenuShowAd);
    return info;
}

}  // namespace splitrace::ads
