/*
 * Turns a scene name or build index into an open scene, at once or over several frames. Both ways
 * look up the catalogue entry, have its builder make a build, step that build until it is whole
 * and pass it to activate, which checks the scene and hands it to the engine. Opening at once does
 * this in one call; a background load waits in loads_ and begin_frame steps it once per call.
 * Failures end in give_up, which falls back to the loading scene or quits.
 */
#include "platform/scene_loader.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/scene.h"

namespace splitrace::platform {

namespace {

std::string describe_target(const std::variant<std::string, int>& target, const SceneEntry* entry) {
    if (entry) return "\"" + entry->name + "\"";
    if (const auto* name = std::get_if<std::string>(&target)) return "\"" + *name + "\"";
    return std::to_string(std::get<int>(target));
}

}  // namespace

SceneLoader::SceneLoader(Engine& engine, SceneCatalogue catalogue)
    : engine_(engine), catalogue_(std::move(catalogue)) {}

SceneLoader::~SceneLoader() = default;

const SceneEntry* SceneLoader::find(const Target& target) const {
    if (const auto* name = std::get_if<std::string>(&target)) return catalogue_.find(*name);
    return catalogue_.find(std::get<int>(target));
}

bool SceneLoader::open(std::string_view name) { return open_target(std::string(name)); }
bool SceneLoader::open(int build_index) { return open_target(build_index); }

bool SceneLoader::open_target(const Target& target) {
    const SceneEntry* entry = find(target);
    if (!entry) {
        give_up(target, nullptr,
                std::holds_alternative<std::string>(target) ? "no scene of that name"
                                                            : "no scene with that build index");
        return false;
    }
    try {
        std::unique_ptr<SceneBuild> build = entry->builder(engine_, *entry);
        while (!build->step()) {
        }
        activate(*entry, *build);
    } catch (const std::exception& failure) {
        // The result is false even when give_up has opened the loading scene instead.
        give_up(target, entry, failure.what());
        return false;
    }
    return true;
}

std::shared_ptr<const SceneLoad> SceneLoader::open_in_background(std::string_view name) {
    return start_background(std::string(name));
}

std::shared_ptr<const SceneLoad> SceneLoader::open_in_background(int build_index) {
    return start_background(build_index);
}

std::shared_ptr<const SceneLoad> SceneLoader::start_background(const Target& target) {
    auto load = std::make_shared<SceneLoad>();
    const SceneEntry* entry = find(target);
    std::unique_ptr<SceneBuild> build;
    std::string cause;
    if (!entry) {
        cause = std::holds_alternative<std::string>(target) ? "no scene of that name" : "no scene with that build index";
    } else {
        try {
            build = entry->builder(engine_, *entry);
        } catch (const std::exception& failure) {
            cause = failure.what();
        }
    }
    if (!build) {
        // The caller gets a load that is already failed and done rather than null, so it can be
        // polled like any other.
        load->failed_ = load->done_ = true;
        give_up(target, entry, cause);
        return load;
    }
    // The entry pointer leads into catalogue_, so no entry may be added while a load is pending.
    // The active scene is noted so that scene_closing can drop the load with it.
    loads_.push_back({load, entry, std::move(build), engine_.scene()});
    return load;
}

void SceneLoader::begin_frame(Engine&) {
    // Indexed: giving up opens the loading scene, which never adds a load here, but stay safe.
    for (std::size_t i = 0; i < loads_.size();) {
        Pending& pending = loads_[i];
        try {
            // A build that became whole on an earlier call is activated on this one, so
            // built_progress can be seen before the scene opens.
            if (pending.built) {
                activate(*pending.entry, *pending.build);
                pending.load->progress_ = built_progress;
                pending.load->done_ = true;
                loads_.erase(loads_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            pending.built = pending.build->step();
            // The build's own fraction is squeezed into the range up to built_progress: half done
            // gives half of built_progress.
            pending.load->progress_ =
                pending.built ? built_progress : std::clamp(pending.build->progress(), 0.0f, 1.0f) * built_progress;
            ++i;
        } catch (const std::exception& failure) {
            // Copied out because the erase ends the life of pending; the index stays, as the next
            // load moves into this place.
            std::shared_ptr<SceneLoad> load = pending.load;
            const SceneEntry* entry = pending.entry;
            loads_.erase(loads_.begin() + static_cast<std::ptrdiff_t>(i));
            load->failed_ = load->done_ = true;
            give_up(entry->name, entry, failure.what());
        }
    }
}

void SceneLoader::activate(const SceneEntry& entry, SceneBuild& build) {
    std::unique_ptr<Scene> scene = build.take();
    // take() gives null when the scene is not finished or already taken; the throw lands in the
    // caller's catch and becomes a give_up.
    if (!scene) throw std::runtime_error("its builder gave no scene");
    // Restarts reopen the active scene by its build index: a scene under another index would
    // restart into the wrong one.
    if (scene->build_index() != entry.build_index || scene->name() != entry.name) {
        throw std::logic_error("its builder made \"" + scene->name() + "\" with build index " +
                               std::to_string(scene->build_index()));
    }
    engine_.open_scene(std::move(scene));
}

void SceneLoader::scene_closing(Engine&, Scene& scene) {
    // This also keeps requested_by from outliving the scene it points to.
    std::erase_if(loads_, [&scene](const Pending& p) { return p.requested_by == &scene; });
}

int SceneLoader::active_build_index() const {
    const Scene* scene = engine_.scene();
    return scene ? scene->build_index() : -1;
}

void SceneLoader::give_up(const Target& target, const SceneEntry* entry, const std::string& cause) {
    const std::string what = "cannot open scene " + describe_target(target, entry) + ": " + cause;
    const int index = entry ? entry->build_index : -1;
    // Without a loading scene or a menu there is nowhere to go back to: stop instead of looping.
    if (index == SceneCatalogue::loading_scene || index == SceneCatalogue::menu_scene ||
        !catalogue_.find(SceneCatalogue::loading_scene)) {
        engine_.log().write(what + "; the game cannot go on");
        engine_.request_quit(1);
        return;
    }
    engine_.log().write(what + "; back to the menu");
    // This cannot recurse for long: if the scene with index 5 fails, index 0 is opened, and should
    // that fail too, the nested give_up meets the check above and quits.
    open(SceneCatalogue::loading_scene);
}

}  // namespace splitrace::platform
