// A component: one behaviour attached to a scene object. The scene owns objects, objects own their
// components; a component lives until its object is destroyed or its scene closes.
//
// Hooks run only for enabled components on objects active in the hierarchy, in this order:
//   wake        once, when the component is first on an active object (after the scene is built)
//   on_enable   each time the component becomes enabled and active (right after wake the first time)
//   start       once, before the component's first tick, the first time it is enabled and active
//   then every frame:
//   physics_tick, then the physics step, then trigger_enter / trigger_exit / collision_enter,
//                 once per physics step the scaled time calls for (none at time scale 0)
//   frame_tick, late_frame_tick, then the scene's waiting routines
//   on_disable  when the component is disabled or its object leaves the hierarchy's active state
// Activating or enabling mid-frame runs wake and on_enable at once; start waits for the next sync
// point (before physics, before frame ticks, before late ticks). Main thread only.
#pragma once

#include <coroutine>
#include <string_view>

#include "platform/reflection.h"

namespace splitrace::platform {

class Clock;
class Collider;
class Engine;
class Input;
class Log;
class Random;
class Routine;
class Scene;
class SceneObject;
class SettingsStore;
struct Collision;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled, and its object is active in the hierarchy: the state in which hooks run.
    bool is_active_and_enabled() const;

    // The component's reflection table; components without one report an unnamed, empty table.
    virtual const TypeInfo& type_info() const;

    // Shortcuts to the engine's services.
    Clock& clock() const;
    float delta_time() const;
    Input& input() const;
    Log& log() const;
    Random& random() const;
    SettingsStore& store() const;

    // Runs `routine` in this scene until it ends, this component is destroyed, its object leaves
    // the active hierarchy, or the scene closes.
    void start_routine(Routine routine);

protected:
    Component() = default;

    virtual void wake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void on_disable() {}
    // The defaults note that the class has no such hook, and the scene stops calling it: a race
    // holds hundreds of components, most of which never tick.
    virtual void physics_tick() { unused_ticks_ |= physics_tick_bit; }
    virtual void frame_tick() { unused_ticks_ |= frame_tick_bit; }
    virtual void late_frame_tick() { unused_ticks_ |= late_tick_bit; }
    // `other` is the collider that entered or left; other.object() is its scene object.
    virtual void trigger_enter(Collider& other) { (void)other; }
    virtual void trigger_exit(Collider& other) { (void)other; }
    virtual void collision_enter(const Collision& collision) { (void)collision; }

    // A component whose physics tick has nothing left to do until something switches it off and on
    // again: from within physics_tick, it stops the scene calling the hook; resume brings it back
    // (on_enable or on_disable is the place), so a race's many settled components cost no call.
    void stop_physics_ticks() { unused_ticks_ |= physics_tick_bit; }
    void resume_physics_ticks();
    // The same for good, from within frame_tick or late_frame_tick: for what only a picture shows
    // when no one presents it (render_service.h).
    void stop_frame_ticks() { unused_ticks_ |= frame_tick_bit; }
    void stop_late_ticks() { unused_ticks_ |= late_tick_bit; }

private:
    friend class Scene;
    friend class SceneObject;
    friend class PhysicsWorld;

    static constexpr unsigned char physics_tick_bit = 1, frame_tick_bit = 2, late_tick_bit = 4;

    SceneObject* object_ = nullptr;
    unsigned long order_ = 0;            // place among the scene's components, in the order added
    unsigned char unused_ticks_ = 0;     // tick hooks the class leaves to the defaults, or stopped
    unsigned char ticking_ = 0;          // tick lists of the scene that hold this component
    bool enabled_ = true;
    bool woken_ = false;
    bool started_ = false;
    bool enable_hook_ran_ = false;  // on_enable ran without a matching on_disable
    bool destroyed_ = false;
};

}  // namespace splitrace::platform
