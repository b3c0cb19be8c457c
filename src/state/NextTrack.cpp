/*
 * Passes the scene name it is given straight to the scene loader's immediate open; when the engine
 * offers no loader service, the call does nothing.
 */
#include "state/NextTrack.h"

#include "platform/engine.h"
#include "platform/scene_loader.h"

namespace splitrace::state {

void NextTrack::LoadScene(std::string SceneName) {
    if (auto* loader = engine().service<platform::SceneLoader>()) loader->open(SceneName);
}

const platform::TypeInfo& NextTrack::type_info() const {
    static const platform::TypeInfo info =
        platform::describe<NextTrack>("NextTrack").operation("LoadScene", &NextTrack::LoadScene);
    return info;
}

}  // namespace splitrace::state
