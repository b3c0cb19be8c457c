/*
 * Runs one background scene load as a coroutine that suspends between its steps. The target and
 * the load handle live in the coroutine's own frame, while the owner and the slider are borrowed
 * and must stay valid as long as it runs.
 */
#include "state/background_load.h"

#include <algorithm>
#include <memory>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/progress_bar.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"

namespace splitrace::state {

float progress_bar_value(float load_progress) {
    // Progress 0.45 gives 0.45 / 0.9 = 0.5; progress 1.0 would give 1.11, which the clamp holds at
    // 1.
    return std::clamp(load_progress / platform::SceneLoader::built_progress, 0.0f, 1.0f);
}

platform::Routine load_in_background(platform::Component* owner, platform::SceneObject* overlay,
                                     platform::ProgressBar* slider, SceneTarget target) {
    if (overlay) overlay->set_active(true);
    // This wait counts game time, so at time scale 0 the load below would not begin.
    co_await platform::wait_seconds(0.05);
    auto* loader = owner->engine().service<platform::SceneLoader>();
    if (!loader) co_return;
    const std::shared_ptr<const platform::SceneLoad> load =
        std::holds_alternative<std::string>(target) ? loader->open_in_background(std::get<std::string>(target))
                                                    : loader->open_in_background(std::get<int>(target));
    while (!load->done()) {
        if (slider) slider->value = progress_bar_value(load->progress());
        co_await platform::next_frame();
    }
}

}  // namespace splitrace::state
