/*
 * Gives a component its way to the scene and engine, and turns changes of its enabled state into
 * scene calls. The shortcuts go through object_, so they work only once the component is attached
 * to an object.
 */
#include "platform/component.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace splitrace::platform {

Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }
Clock& Component::clock() const { return engine().clock(); }
float Component::delta_time() const { return engine().clock().delta_time(); }
Input& Component::input() const { return engine().input(); }
Log& Component::log() const { return engine().log(); }
Random& Component::random() const { return engine().random(); }
SettingsStore& Component::store() const { return engine().store(); }

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroyed_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On an inactive object only the flag changes, and no hook runs.
    if (!object_->active_in_hierarchy()) return;
    if (enabled)
        scene().activate(*this);
    else
        scene().deactivate(*this);
}

void Component::resume_physics_ticks() {
    if (!(unused_ticks_ & physics_tick_bit)) return;
    // Cleared before the scene updates its tick lists. A class without its own physics_tick sets
    // the bit again when the default runs.
    unused_ticks_ &= static_cast<unsigned char>(~physics_tick_bit);
    scene().update_ticking(*this);
}

const TypeInfo& Component::type_info() const {
    static const TypeInfo unnamed;
    return unnamed;
}

void Component::start_routine(Routine routine) { scene().start_routine(*this, std::move(routine)); }

}  // namespace splitrace::platform
