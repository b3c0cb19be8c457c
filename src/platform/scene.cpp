/*
 * Runs the life of a scene's components. New components wait in pending_ until sync_lifecycle
 * wakes, enables and starts them; update_ticking then files them in one sorted list per tick hook,
 * which run_ticks walks. Each tick pass syncs first, so what an earlier pass added is started
 * before the next one ticks. Routines and queued destruction have their own steps, and both swap
 * their list out before working on it, because the code they call may add to it.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/check.h"
#include "platform/engine.h"
#include "platform/physics_world.h"

namespace splitrace::platform {

Scene::Scene(Engine& engine, std::string name, int build_index)
    : engine_(&engine), name_(std::move(name)), build_index_(build_index),
      physics_(std::make_unique<PhysicsWorld>(*this)) {}

Scene::~Scene() {
    // Every enabled component hears on_disable while the whole scene still stands, then all goes.
    routines_.clear();
    // Indexed, with the size read each round, because an on_disable hook may add components and
    // make the vector reallocate.
    for (std::size_t i = 0; i < components_.size(); ++i) deactivate(*components_[i]);
    for (Component* c : components_) c->destroyed_ = true;
    for (auto& list : ticking_) list.clear();
    // Cleared a second time for routines that the on_disable hooks started.
    routines_.clear();
    components_.clear();
    pending_.clear();
    switched_on_.clear();
    roots_.clear();
}

SceneObject& Scene::add_object(std::string name, std::string tag) {
    roots_.push_back(std::make_unique<SceneObject>(*this, std::move(name), std::move(tag)));
    return *roots_.back();
}

SceneObject* Scene::find(std::string_view name_or_path) const {
    if (const auto slash = name_or_path.find('/'); slash != std::string_view::npos) {
        const std::string_view first = name_or_path.substr(0, slash);
        // Several roots may share the first name, so each is tried until one holds the rest:
        // "Car/Body/Wheel" looks for "Body/Wheel" under every root called "Car".
        for (const auto& root : roots_)
            if (root->name() == first)
                if (SceneObject* found = root->find(name_or_path.substr(slash + 1))) return found;
        return nullptr;
    }
    SceneObject* found = nullptr;
    std::function<bool(SceneObject&)> search = [&](SceneObject& o) {
        if (o.name() == name_or_path) return found = &o, true;
        for (const auto& child : o.children())
            if (search(*child)) return true;
        return false;
    };
    for (const auto& root : roots_)
        if (search(*root)) break;
    return found;
}

void Scene::for_each_object(const std::function<void(SceneObject&)>& visit) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        visit(o);
        // Indices survive a visit that adds children; those appended to a list still being walked
        // are visited too.
        for (std::size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i]);
    };
    for (std::size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

// One walk serves both answers: it notes the first match and stops at the first enabled one. With
// A disabled and B enabled after it the result is B; with A alone it is A.
Component* Scene::find_component_if(const std::function<bool(Component&)>& match) const {
    Component* first = nullptr;
    Component* first_enabled = nullptr;
    std::function<bool(SceneObject&)> search = [&](SceneObject& o) {
        for (const auto& c : o.components()) {
            if (c->destroyed_ || !match(*c)) continue;
            if (!first) first = c.get();
            if (c->is_active_and_enabled()) return first_enabled = c.get(), true;
        }
        for (const auto& child : o.children())
            if (search(*child)) return true;
        return false;
    };
    for (const auto& root : roots_)
        if (search(*root)) break;
    return first_enabled ? first_enabled : first;
}

Component* Scene::find_component(std::string_view class_name) const {
    return find_component_if([class_name](Component& c) { return c.type_info().name() == class_name; });
}

// order_ only grows, and the tick lists are sorted by it. A component on an inactive object is
// queued as well; sync_lifecycle passes over it, and activate queues it again later.
void Scene::register_component(Component& component) {
    component.order_ = next_order_++;
    components_.push_back(&component);
    pending_.push_back(&component);
    switched_on_.push_back(&component);
}

// In a running scene wake and on_enable run at once, while start waits for the next
// sync_lifecycle. Before that the component is still in pending_ from its registration, so noting
// the switch is enough.
void Scene::activate(Component& c) {
    if (c.destroyed_ || !c.object_->active_in_hierarchy()) return;
    switched_on_.push_back(&c);
    if (!running_) return;
    activate_pending(c);
    if (!c.started_) pending_.push_back(&c);
    update_ticking(c);
}

// The flag is cleared before the hook, so a hook that leads back here does not run on_disable
// twice.
void Scene::deactivate(Component& c) {
    update_ticking(c);
    if (!c.enable_hook_ran_) return;
    c.enable_hook_ran_ = false;
    c.on_disable();
}

void Scene::forget(Component& c) {
    c.destroyed_ = true;
    update_ticking(c);
    engine_->component_destroyed(c);
}

// Must run before the forgotten components are freed, since the tests read destroyed_ through the
// pointers. Dropping a routine also destroys its coroutine frame.
void Scene::purge_forgotten() {
    std::erase_if(components_, [](Component* c) { return c->destroyed_; });
    std::erase_if(pending_, [](Component* c) { return c->destroyed_; });
    std::erase_if(switched_on_, [](Component* c) { return c->destroyed_; });
    std::erase_if(routines_, [](const RunningRoutine& r) { return r.owner->destroyed_; });
}

void Scene::sync_lifecycle() {
    running_ = true;
    // Components woken here may add more; keep going until none is waiting.
    while (!pending_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pending_);
        // The whole batch is woken and enabled before any of it starts, so start() can count on
        // its active neighbours having been woken.
        for (Component* c : batch) activate_pending(*c);
        for (Component* c : batch) {
            // A component can be queued twice, or be switched off by a neighbour's hook since the
            // pass above.
            if (c->started_ || !c->is_active_and_enabled()) continue;
            c->started_ = true;
            c->start();
            update_ticking(*c);
        }
    }
}

void Scene::activate_pending(Component& c) {
    if (c.destroyed_ || !c.object_->active_in_hierarchy()) return;
    if (!c.woken_) {
        c.woken_ = true;
        c.wake();
    }
    // The active state is tested again because wake() may have switched the object off. A disabled
    // component is woken but not enabled.
    if (c.enabled_ && !c.enable_hook_ran_ && c.object_->active_in_hierarchy()) {
        c.enable_hook_ran_ = true;
        c.on_enable();
    }
}

namespace {
constexpr unsigned char tick_bit(std::size_t list) { return static_cast<unsigned char>(1u << list); }
}  // namespace

// Touches a list only when the wanted state differs from the component's bit in ticking_, so
// repeated calls cost nothing and cannot insert twice.
void Scene::update_ticking(Component& c) {
    static_assert(Component::physics_tick_bit == tick_bit(0) && Component::frame_tick_bit == tick_bit(1) &&
                  Component::late_tick_bit == tick_bit(2));
    const bool ticks = c.started_ && c.is_active_and_enabled();
    for (std::size_t h = 0; h < ticking_.size(); ++h) {
        const unsigned char bit = tick_bit(h);
        const bool wanted = ticks && !(c.unused_ticks_ & bit);
        if (wanted == bool(c.ticking_ & bit)) continue;
        auto& list = ticking_[h];
        // Finds the place by order_: in a list with orders 2, 5, 9, a component of order 7 goes in
        // before 9.
        const auto at = std::lower_bound(list.begin(), list.end(), c.order_,
                                         [](const Component* x, unsigned long order) { return x->order_ < order; });
        if (wanted) {
            list.insert(at, &c);
        } else {
            // Erasing whatever stands at its place would drop another component's ticks.
            SPLITRACE_CHECK(at != list.end() && *at == &c, "a ticking component is missing from its tick list");
            list.erase(at);
        }
        c.ticking_ ^= bit;
        ++ticking_changes_;
    }
}

template <class Hook>
void Scene::run_ticks(std::size_t h, Hook hook) {
    auto& list = ticking_[h];
    const unsigned char bit = tick_bit(h);
    // A hook may switch components on and off, which changes the list under us: then the walk
    // goes on after the place of the one that ran, so everything ticks in the order added, as
    // though every component were visited. Components added meanwhile tick from the next frame,
    // once started.
    for (std::size_t i = 0; i < list.size();) {
        Component* c = list[i];
        // Taken before the hook, as the walk resumes from this number if the list changes. The
        // component itself is read again afterwards, so a hook must not free it; queued objects go
        // later, in flush_destroyed.
        const unsigned long order = c->order_;
        const unsigned long changes = ticking_changes_;
        if (c->started_ && c->is_active_and_enabled()) hook(*c);
        if (c->unused_ticks_ & bit) update_ticking(*c);
        if (changes == ticking_changes_) {
            ++i;
            continue;
        }
        // With orders 1, 4, 6, suppose the hook of 4 switches 1 off. The list becomes 4, 6 and the
        // first order above 4 is at index 1, whereas stepping from 1 to 2 would skip 6.
        i = static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), order,
                                                      [](unsigned long o, const Component* x) { return o < x->order_; }) -
                                     list.begin());
    }
}

void Scene::run_physics_step() {
    sync_lifecycle();
    Clock& clock = engine_->clock();
    // A guard object, so the clock's flag is reset even when a tick throws.
    struct InStep {
        Clock& clock;
        explicit InStep(Clock& c) : clock(c) { clock.set_in_physics_step(true); }
        ~InStep() { clock.set_in_physics_step(false); }
    } in_step(clock);
    run_ticks(0, [](Component& c) { c.physics_tick(); });
    physics_->step(Clock::physics_step);
}

void Scene::run_frame_ticks() {
    sync_lifecycle();
    run_ticks(1, [](Component& c) { c.frame_tick(); });
}

void Scene::run_late_ticks() {
    sync_lifecycle();
    run_ticks(2, [](Component& c) { c.late_frame_tick(); });
}

// The routine runs up to its first wait right here, inside the caller. One that finishes without
// waiting is never stored, and an exception from that first part reaches the caller.
void Scene::start_routine(Component& owner, Routine routine) {
    RunningRoutine running{&owner, std::move(routine)};
    advance(running);
    if (!running.routine.done()) routines_.push_back(std::move(running));
}

void Scene::advance(RunningRoutine& running) {
    running.routine.resume();
    if (running.routine.done()) return;
    const Clock& clock = engine_->clock();
    const auto& promise = running.routine.promise();
    running.waits_seconds = promise.wait == Routine::promise_type::Wait::Seconds;
    // Both deadlines are set, but run_routines reads only the one waits_seconds selects. At time
    // 2.0 in frame 10, a 0.5 s wait is due at 2.5 and a one-frame wait in frame 11.
    running.resume_at = clock.time() + promise.wait_seconds;
    running.resume_frame = clock.frame_count() + 1;
}

void Scene::run_routines() {
    const Clock& clock = engine_->clock();
    std::vector<RunningRoutine> current;
    current.swap(routines_);
    std::vector<RunningRoutine> kept;
    kept.reserve(current.size());
    for (RunningRoutine& r : current) {
        Component& owner = *r.owner;
        // Skipping drops the routine for good: it is not kept, so it does not resume when the
        // object becomes active again.
        if (owner.destroyed_ || !owner.object_->active_in_hierarchy()) continue;
        // Frame times are floats summed in a double: five frames of 0.02 must finish a 0.1 s wait.
        const bool due = r.waits_seconds ? clock.time() + 1e-6 >= r.resume_at : clock.frame_count() >= r.resume_frame;
        if (due) advance(r);
        if (!r.routine.done()) kept.push_back(std::move(r));
    }
    // Routines started while these ran go after them.
    for (RunningRoutine& r : routines_) kept.push_back(std::move(r));
    routines_ = std::move(kept);
}

void Scene::flush_destroyed() {
    // Destroying may queue further objects, so this repeats until the queue stays empty.
    while (!destroy_queue_.empty()) {
        std::vector<SceneObject*> queue;
        queue.swap(destroy_queue_);
        // An object whose ancestor also goes is freed with it; check before anything is freed.
        std::vector<SceneObject*> tops;
        // If a car and its wheel are both queued, only the car is destroyed directly; the wheel
        // goes with it.
        for (SceneObject* o : queue) {
            bool ancestor_goes = false;
            for (const SceneObject* p = o->parent(); p && !ancestor_goes; p = p->parent())
                ancestor_goes = p->destroy_pending();
            if (!ancestor_goes) tops.push_back(o);
        }
        for (SceneObject* o : tops) o->destroy_now();
    }
}

}  // namespace splitrace::platform
