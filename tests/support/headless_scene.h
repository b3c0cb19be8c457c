// A headless engine with one open scene, for tests: build a scene from a few objects, step it frame
// by frame with a chosen frame time, feed axes, and read back objects, labels, the store and the log.
// The store lives in memory and the log does not echo, so tests stay quiet and leave no files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace splitrace::testing {

class HeadlessScene {
public:
    explicit HeadlessScene(std::string scene_name = "Test", std::uint64_t seed = 1);

    platform::Engine& engine() { return engine_; }
    // The active scene: the one made here, or whatever the game opened since.
    platform::Scene& scene() { return *engine_.scene(); }
    platform::SettingsStore& store() { return engine_.store(); }
    platform::Log& log() { return engine_.log(); }
    platform::Input& input() { return engine_.input(); }
    platform::Clock& clock() { return engine_.clock(); }

    platform::SceneObject& add_object(std::string name, std::string tag = "");
    // The object of that name (or "Parent/Child" path); fails the test when there is none.
    platform::SceneObject& find(std::string_view name);

    void run_frames(int frames, float frame_time = 0.02f);
    // As many whole frames as cover `seconds` of unscaled time.
    void run_seconds(float seconds, float frame_time = 0.02f);

private:
    platform::Engine engine_;
};

}  // namespace splitrace::testing
