/*
 * Turns a stored car index into an active child of the holder. The template's frame tick calls
 * enable_chosen_car() with the key its seat's class passed to the constructor, and aims the camera
 * at the car returned.
 */
#include "race/CarEnabler.h"

#include "platform/settings_store.h"
#include "platform/scene_object.h"
#include "state/progress_keys.h"

namespace splitrace::race {

platform::SceneObject* enable_chosen_car(platform::SceneObject& holder, platform::SettingsStore& store,
                                         std::string_view key) {
    if (holder.child_count() == 0) return nullptr;
    const int index = store.get_int(key);
    // With 24 children an index of 23 is kept, while 24 or -1 picks child 0.
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < holder.child_count();
    platform::SceneObject& car = holder.child(valid ? static_cast<std::size_t>(index) : 0);
    car.set_active(true);
    return &car;
}

CarEnabler::CarEnabler() : CarEnablerOf(state::keys::SelectedCar) {}

const platform::TypeInfo& CarEnabler::type_info() const {
    static const platform::TypeInfo info = describe_fields("CarEnabler");
    return info;
}

}  // namespace splitrace::race
