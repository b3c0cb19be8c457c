// The nitro: while the player holds the boost it pushes the car along its own forward axis and
// spends the budget, in seconds of game time. A "Nitro" pickup refills the budget to 5 seconds and
// shows the player's nitro button again; pressing the button hides it.
#pragma once

#include <string>

#include "platform/component.h"

namespace splitrace::platform {
class RigidBody;
}

namespace splitrace::vehicles {

class CarControlller : public platform::Component {
public:
    static constexpr float full_budget = 5.0f;  // seconds of boost a pickup gives

    bool isNitro = false;        // the boost is firing
    float NitroValue = 5.0f;     // seconds of boost left
    float NitroSpeed = 0.0f;     // strength: the push is NitroSpeed × 10 newtons
    platform::SceneObject* NitroButton = nullptr;  // this player's on-screen nitro button

    // Hides the nitro button, then fires the boost.
    void NitroPressed();
    void NitroReleased();

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void physics_tick() override;
    void trigger_enter(platform::Collider& other) override;

    // The twins share one table under their own class names.
    static platform::TypeInfo describe_fields(std::string name);

private:
    platform::RigidBody* rb = nullptr;
};

}  // namespace splitrace::vehicles
