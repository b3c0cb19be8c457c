// The car set-up of a seat: on the car holder, whose ordered children are the 24 cars in carousel
// order, it activates every frame the car the player chose (the index in the settings store) and
// points the seat's follow camera at it. The three seats differ only in the store key and the camera
// class: CarEnabler (player 1 of two), CarEnablerP2 and CarEnablerSinglePlayer.
#pragma once

#include <string_view>

#include "cameras/CameraMotor.h"
#include "cameras/CameraMotor1.h"
#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"

namespace splitrace::race {

// Activates the child of `holder` at the index stored under `key` and returns it. An index the
// holder has no child for (a stale or tampered store) falls back to the first car rather than
// leaving the seat without one; null only for a holder with no children.
platform::SceneObject* enable_chosen_car(platform::SceneObject& holder, platform::SettingsStore& store,
                                         std::string_view key);

template <class Camera>
class CarEnablerOf : public platform::Component {
public:
    Camera* cm = nullptr;  // the seat's follow camera

protected:
    explicit CarEnablerOf(std::string_view key) : key_(key) {}
    static platform::TypeInfo describe_fields(std::string name) {
        return platform::describe<CarEnablerOf>(std::move(name)).field("cm", &CarEnablerOf::cm);
    }

    void frame_tick() override {
        enable_chosen_car(object(), store(), key_);
        // The store is read again for the camera, as a change between the two reads shows.
        if (platform::SceneObject* car = enable_chosen_car(object(), store(), key_); car && cm)
            cm->objectToFollow = car;
    }

private:
    std::string_view key_;
};

class CarEnabler : public CarEnablerOf<CameraMotor> {
public:
    CarEnabler();
    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::race
