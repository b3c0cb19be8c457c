// Feeds a vehicle's animation state machine: idle, accelerating, at speed and decelerating from the
// vehicle's speed, and leaning right or left from its roll. On the animated object anywhere under
// the vehicle; the speed and roll are those of the vehicle's body.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class Animator;
}

namespace splitrace::vehicles {

class animController : public platform::Component {
public:
    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    platform::Animator* anim = nullptr;
};

}  // namespace splitrace::vehicles
