// The countdown's sound: a short beep for each of its three seconds and a higher one at the go,
// played as one-shots on its object's audio source. It only listens to the countdown, so a frozen
// game (a pause) holds the beeps with the count.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class AudioSource;
}

namespace splitrace::race {

class Countdown;

class CountdownBeeps : public platform::Component {
public:
    Countdown* countdown = nullptr;
    platform::AudioSource* source = nullptr;

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;

private:
    int last_heard_ = -1;  // the whole seconds to the go last beeped; 0 once the go sounded
};

}  // namespace splitrace::race
