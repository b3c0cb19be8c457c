#include "platform/engine.h"

#include "platform/scene.h"
#include "platform/worker.h"

namespace splitrace::platform {

Engine::Engine(std::unique_ptr<SettingsStore> store, std::uint64_t seed)
    : random_(seed), store_(std::move(store)) {
    // A failed write is a line of the game's log, where a script or a player's report can see it.
    if (store_) store_->set_reporter([this](std::string_view line) { log_.write(line); });
    start_workers();  // now, so that the first scene a player opens does not wait for them
}

Engine::~Engine() {
    next_scene_.reset();
    if (scene_) {
        for (EngineService* s : frame_services_) s->scene_closing(*this, *scene_);
        scene_.reset();
    }
    // The services go last first, each out of the table before it goes: one that looks another up
    // as it goes finds those added before it, never one already gone.
    while (!services_.empty()) {
        if (EngineService* s = services_.back().frame_service) std::erase(frame_services_, s);
        std::shared_ptr<void> going = std::move(services_.back().owner);
        services_.pop_back();
    }
}

std::unique_ptr<Scene> Engine::make_scene(std::string name, int build_index) {
    return std::make_unique<Scene>(*this, std::move(name), build_index);
}

void Engine::open_scene(std::unique_ptr<Scene> scene) {
    next_scene_ = std::move(scene);
    if (!in_frame_) swap_scene();
}

void Engine::swap_scene() {
    if (!next_scene_) return;
    if (scene_) {
        for (EngineService* s : frame_services_) s->scene_closing(*this, *scene_);
        scene_.reset();  // everything in the old scene ends before the new one starts
    }
    scene_ = std::move(next_scene_);
}

void Engine::component_destroyed(const Component& component) {
    for (EngineService* s : frame_services_) s->component_destroyed(*this, component);
}

void Engine::run_between_frames(const std::function<void()>& work) {
    if (in_frame_) return work();
    in_frame_ = true;
    struct Release {
        Engine& engine;
        ~Release() {
            engine.in_frame_ = false;
            engine.swap_scene();
        }
    } release{*this};
    work();
}

void Engine::run_frame(float seconds) {
    in_frame_ = true;
    for (EngineService* s : frame_services_) s->pump_events(*this);
    const int steps = clock_.begin_frame(seconds);
    raw_input_.begin_frame();
    input_.update();
    for (EngineService* s : frame_services_) s->begin_frame(*this);
    if (Scene* scene = scene_.get()) {
        scene->sync_lifecycle();
        // A scene opened mid-frame replaces this one at the end; the rest of the frame still runs.
        for (int i = 0; i < steps; ++i) {
            scene->run_physics_step();
            for (EngineService* s : frame_services_) s->after_physics_step(*this, *scene);
        }
        for (EngineService* s : frame_services_) s->before_frame_ticks(*this);
        scene->run_frame_ticks();
        scene->run_late_ticks();
        scene->run_routines();
        for (EngineService* s : frame_services_) s->render(*this, *scene);
        scene->clear_switched_on();
        scene->flush_destroyed();
    } else {
        for (EngineService* s : frame_services_) s->before_frame_ticks(*this);
    }
    for (EngineService* s : frame_services_) s->end_frame(*this);
    in_frame_ = false;
    swap_scene();
}

}  // namespace splitrace::platform
