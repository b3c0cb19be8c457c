/*
 * Builds a quiet engine with one opened scene; lookups go through whichever scene is active at the
 * time of the call, and both run calls end in the engine's own frame step.
 */
#include "support/headless_scene.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace splitrace::testing {

HeadlessScene::HeadlessScene(std::string scene_name, std::uint64_t seed)
    : engine_(platform::open_memory_settings_store(), seed) {
    engine_.log().set_echo(false);
    engine_.open_scene(engine_.make_scene(std::move(scene_name)));
}

platform::SceneObject& HeadlessScene::add_object(std::string name, std::string tag) {
    return scene().add_object(std::move(name), std::move(tag));
}

platform::SceneObject& HeadlessScene::find(std::string_view name) {
    platform::SceneObject* found = scene().find(name);
    if (!found) throw std::runtime_error("no object named " + std::string(name) + " in scene " + scene().name());
    return *found;
}

void HeadlessScene::run_frames(int frames, float frame_time) {
    for (int i = 0; i < frames; ++i) engine_.run_frame(frame_time);
}

void HeadlessScene::run_seconds(float seconds, float frame_time) {
    // Taking 1e-4 off before rounding up absorbs float error: 1 s at 0.02 stays 50 frames, not 51,
    // while 0.03 s gives 1.5 and so 2.
    run_frames(static_cast<int>(std::ceil(seconds / frame_time - 1e-4f)), frame_time);
}

}  // namespace splitrace::testing
