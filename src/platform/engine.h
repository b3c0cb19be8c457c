// The engine: the services that live for the whole run (clock, input, log, random numbers, the
// settings store, and services added by the game such as the scene catalogue or the ad service)
// and the frame loop over the active scene. One engine per process, or per test. Main thread only.
//
// One frame: services pump their events (the window's keys, fingers and pads); input; the physics
// steps that the scaled time calls for; services' before-frame-ticks work (the ad service's event
// queue); frame ticks; late frame ticks; waiting routines; rendering; destruction of destroyed
// objects; then a scene opened during the frame replaces the active one. An event pumped in a frame
// therefore acts in that same frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/raw_input.h"
#include "platform/settings_store.h"

namespace splitrace::platform {

class Component;
class Engine;
class Scene;

// A whole-run service that takes part in the frame. Every hook is optional.
class EngineService {
public:
    virtual ~EngineService() = default;
    // First thing in a frame, before the input step: feed raw input from the device's events.
    virtual void pump_events(Engine&) {}
    virtual void begin_frame(Engine&) {}
    // After each physics step of the frame (the world stepped and its events delivered).
    virtual void after_physics_step(Engine&, Scene&) {}
    virtual void before_frame_ticks(Engine&) {}
    virtual void render(Engine&, Scene&) {}
    virtual void end_frame(Engine&) {}
    // The scene is about to close: drop whatever refers to its objects.
    virtual void scene_closing(Engine&, Scene&) {}
    // A component is going away before its scene closes: drop whatever refers to it.
    virtual void component_destroyed(Engine&, const Component&) {}
};

class Engine {
public:
    explicit Engine(std::unique_ptr<SettingsStore> store, std::uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Clock& clock() { return clock_; }
    Input& input() { return input_; }
    RawInput& raw_input() { return raw_input_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    SettingsStore& store() { return *store_; }

    // The scene being run, null before the first one opens.
    Scene* scene() const { return scene_.get(); }
    // A new, empty scene of this engine; it runs once opened.
    std::unique_ptr<Scene> make_scene(std::string name, int build_index = -1);
    // Replaces the active scene at the end of the current frame, or at once between frames.
    void open_scene(std::unique_ptr<Scene> scene);

    // Runs one frame of `seconds` (unscaled).
    void run_frame(float seconds);
    // Runs `work` from outside a frame (a scripted press or call) as a frame would: a scene opened
    // meanwhile replaces the current one only when `work` has returned, never under its caller.
    void run_between_frames(const std::function<void()>& work);

    // Whole-run services: added once, found by type. A second of the same type is a wiring mistake
    // (the two would both take part in every frame while only the first is found): it throws
    // std::logic_error and the first stays.
    template <class T>
    T& add_service(std::unique_ptr<T> service) {
        if (service_slot(typeid(T), type_hash<T>()))
            throw std::logic_error(std::string("the engine already has a service of type ") + typeid(T).name());
        T& ref = *service;
        EngineService* frame_service = nullptr;
        if constexpr (std::is_base_of_v<EngineService, T>) frame_services_.push_back(frame_service = service.get());
        services_.push_back({type_hash<T>(), &typeid(T), &ref, frame_service, std::shared_ptr<void>(std::move(service))});
        return ref;
    }
    template <class T>
    T* service() const {
        void* const* slot = service_slot(typeid(T), type_hash<T>());
        return slot ? static_cast<T*>(*slot) : nullptr;
    }

    // Tells every service that `component` is going away (its object was destroyed mid-scene).
    void component_destroyed(const Component& component);

    void request_quit(int exit_code = 0) { quit_requested_ = true, exit_code_ = exit_code; }
    bool quit_requested() const { return quit_requested_; }
    int exit_code() const { return exit_code_; }

private:
    void swap_scene();

    Clock clock_;
    Input input_;
    RawInput raw_input_;
    Log log_;
    Random random_;
    std::unique_ptr<SettingsStore> store_;
    // Found by the type's hash, worked out once a type (a std::type_index hashes the type's name
    // at every lookup, and components look services up every frame), then by the type itself,
    // which a module built apart names with a type_info of its own.
    struct ServiceEntry {
        std::size_t hash;
        const std::type_info* type;
        void* service;
        EngineService* frame_service;  // the same service where it takes part in frames, else null
        std::shared_ptr<void> owner;
    };
    template <class T>
    static std::size_t type_hash() {
        static const std::size_t hash = typeid(T).hash_code();
        return hash;
    }
    void* const* service_slot(const std::type_info& type, std::size_t hash) const {
        for (const ServiceEntry& e : services_)
            if (e.hash == hash && *e.type == type) return &e.service;
        return nullptr;
    }
    // A few dozen at most. They die after the scene, which may still refer to them as it closes.
    std::vector<ServiceEntry> services_;
    std::vector<EngineService*> frame_services_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> next_scene_;
    bool in_frame_ = false;
    bool quit_requested_ = false;
    int exit_code_ = 0;
};

}  // namespace splitrace::platform
