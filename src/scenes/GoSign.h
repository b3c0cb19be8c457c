// The word after the count: shows its sign for the second after the countdown hands the controls
// over, then hides it. It only reads the countdown, which goes on counting below zero.
#pragma once

#include "platform/component.h"

namespace splitrace::race {
class Countdown;
}

namespace splitrace::scenes {

class GoSign : public platform::Component {
public:
    race::Countdown* countdown = nullptr;  // set by the scene; only read
    platform::SceneObject* sign = nullptr;       // set by the scene; on an object that stays active

    static constexpr float shown_seconds = 1.0f;

    const platform::TypeInfo& type_info() const override;

protected:
    // After the countdown's frame tick, so the sign comes in the frame the count goes.
    void late_frame_tick() override;
};

}  // namespace splitrace::scenes
