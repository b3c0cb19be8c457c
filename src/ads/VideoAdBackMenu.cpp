/*
 * Shows the interstitial if one is loaded and opens the given scene in the same call either way.
 */
#include "ads/VideoAdBackMenu.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_loader.h"

namespace splitrace::ads {

void VideoAdBackMenu::BackToMenuShowAd(int sceneToLoad) {
    if (loaded()) {
        interstitial->show();
        log().write("Ad Showed");
    }
    // Without a scene loader in the engine the press opens nothing, though the advert may have
    // been shown.
    if (auto* loader = engine().service<platform::SceneLoader>()) loader->open(sceneToLoad);
}

const platform::TypeInfo& VideoAdBackMenu::type_info() const {
    static const platform::TypeInfo info = platform::describe<VideoAdBackMenu>("VideoAdBackMenu")
                                               .operation("BackToMenuShowAd", &VideoAdBackMenu::BackToMenuShowAd);
    return info;
}

}  // namespace splitrace::ads
