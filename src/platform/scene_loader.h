// The scene loader: opens the catalogue's scenes by name or build index, at once or in the
// background. A background load builds its scene one slice per frame, reporting progress in
// [0, 0.9]; the frame after the last slice it activates the scene (the engine swaps it in at the end
// of that frame) and reports done. A scene that cannot be opened (unknown name or index, broken
// data) is one log line naming it and the cause, and the game goes back to the menu through the
// loading scene rather than waiting on a load that never ends. One per engine, added at start-up;
// main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine.h"
#include "platform/scene_catalogue.h"

namespace splitrace::platform {

// One background load, shared by the loader and whoever waits on it.
class SceneLoad {
public:
    // 0 to 0.9 while the scene is built, 0.9 once built; activation completes the load.
    float progress() const { return progress_; }
    // True once the scene has been activated, or the load has given up.
    bool done() const { return done_; }
    bool failed() const { return failed_; }

private:
    friend class SceneLoader;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

class SceneLoader : public EngineService {
public:
    static constexpr float built_progress = 0.9f;

    SceneLoader(Engine& engine, SceneCatalogue catalogue);
    ~SceneLoader() override;

    const SceneCatalogue& catalogue() const { return catalogue_; }

    // Builds the scene now and opens it (at the end of the frame when called inside one). False
    // when it could not be opened: the failure is logged and the loading scene opens instead.
    bool open(std::string_view name);
    bool open(int build_index);

    // Starts building the scene over the coming frames. A load asked for by a scene that closes
    // before the load completes is dropped with it: its result was meant to replace that scene.
    std::shared_ptr<const SceneLoad> open_in_background(std::string_view name);
    std::shared_ptr<const SceneLoad> open_in_background(int build_index);

    // The active scene's build index, -1 without a scene.
    int active_build_index() const;
    std::size_t pending_loads() const { return loads_.size(); }

    void begin_frame(Engine& engine) override;
    void scene_closing(Engine& engine, Scene& scene) override;

private:
    using Target = std::variant<std::string, int>;
    struct Pending {
        std::shared_ptr<SceneLoad> load;
        const SceneEntry* entry;
        std::unique_ptr<SceneBuild> build;
        const Scene* requested_by;
        bool built = false;
    };

    bool open_target(const Target& target);
    std::shared_ptr<const SceneLoad> start_background(const Target& target);
    const SceneEntry* find(const Target& target) const;
    // Logs why the scene cannot be opened and falls back to the loading scene (or, when the loading
    // scene or the menu is what failed, stops the game).
    void give_up(const Target& target, const SceneEntry* entry, const std::string& cause);
    void activate(const SceneEntry& entry, SceneBuild& build);

    Engine& engine_;
    SceneCatalogue catalogue_;
    std::vector<Pending> loads_;
};

}  // namespace splitrace::platform
