// A scene: the tree of scene objects that the engine runs, with its physics world and waiting
// routines. The engine owns the active scene; opening another scene replaces it at the end of the
// frame, and everything in it ends then. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/routine.h"
#include "platform/scene_object.h"

namespace splitrace::platform {

class Engine;
class PhysicsWorld;

class Scene {
public:
    Scene(Engine& engine, std::string name, int build_index = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }
    PhysicsWorld& physics() const { return *physics_; }

    SceneObject& add_object(std::string name, std::string tag = "");
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

    // The first object of that name in depth-first order, active or not; "Parent/Child" for a path
    // from a root.
    SceneObject* find(std::string_view name_or_path) const;
    // Every object, parents before children, in child order.
    void for_each_object(const std::function<void(SceneObject&)>& visit) const;
    // The first component of that class enabled on an active object in depth-first order, else the
    // first one at all; null when the scene has none.
    Component* find_component(std::string_view class_name) const;
    template <class T>
    T* find_component() const {
        return static_cast<T*>(find_component_if([](Component& c) { return dynamic_cast<T*>(&c) != nullptr; }));
    }

    // Advances whenever any object of the scene moves; unchanged means nothing moved since.
    unsigned long pose_clock() const { return pose_clock_; }

    // True once the scene's first frame has begun: from then on activation runs hooks at once.
    bool running() const { return running_; }

    // Components added, enabled or put on an active object since the end of the last frame (the
    // engine clears the list then), some of them perhaps switched off again since: what a service
    // that follows components as they switch on reads at the end of a frame instead of walking
    // the whole scene.
    const std::vector<Component*>& switched_on() const { return switched_on_; }
    void clear_switched_on() { switched_on_.clear(); }

    // --- engine side: the steps of one frame, in this order.
    void sync_lifecycle();
    void run_physics_step();
    void run_frame_ticks();
    void run_late_ticks();
    void run_routines();
    void flush_destroyed();

    void start_routine(Component& owner, Routine routine);

private:
    friend class SceneObject;
    friend class Component;
    struct RunningRoutine {
        Component* owner;
        Routine routine;
        bool waits_seconds = false;
        double resume_at = 0.0;
        long resume_frame = 0;
    };

    Component* find_component_if(const std::function<bool(Component&)>& match) const;
    void register_component(Component& component);
    // An object became active in a running scene: wake and enable its components now.
    void activate(Component& component);
    void deactivate(Component& component);
    void queue_destroy(SceneObject& object) { destroy_queue_.push_back(&object); }
    void activate_pending(Component& component);
    // Marks a component as gone; purge_forgotten then drops every reference to it.
    void forget(Component& component);
    void purge_forgotten();
    void advance(RunningRoutine& running);
    // Brings the component's place in the tick lists up to date with its state.
    void update_ticking(Component& component);
    template <class Hook>
    void run_ticks(std::size_t list, Hook hook);

    Engine* engine_;
    std::string name_;
    int build_index_;
    // Declared before the objects so that it outlives every collider and body in them.
    std::unique_ptr<PhysicsWorld> physics_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Component*> components_;  // every live component, in the order added
    std::vector<Component*> pending_;     // added or activated, not yet woken or started
    std::vector<Component*> switched_on_;  // see switched_on()
    // Per tick hook (physics, frame, late): the started components that are enabled on active
    // objects and have that hook, in the order added. Kept as they switch, so a pass touches only
    // what ticks, not the switched-off cars of a holder.
    std::array<std::vector<Component*>, 3> ticking_;
    unsigned long ticking_changes_ = 0;
    unsigned long next_order_ = 0;
    std::vector<SceneObject*> stale_walk_;  // kept for SceneObject::touch_pose, so a move allocates nothing
    std::vector<SceneObject*> destroy_queue_;
    std::vector<RunningRoutine> routines_;
    bool running_ = false;
    unsigned long pose_clock_ = 0;
};

}  // namespace splitrace::platform
