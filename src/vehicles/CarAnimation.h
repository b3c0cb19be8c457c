// Makes an object glide into place each time it is shown: 10% of the way left each frame (so the
// glide follows the frame rate, and runs on while the game is frozen), and back where it stood at
// wake when it is hidden, to glide in again next time.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace::vehicles {

class CarAnimation : public platform::Component {
public:
    platform::Vec3 finalPosition{0.0f};  // world, set by the scene

    const platform::TypeInfo& type_info() const override;

protected:
    void wake() override;
    void frame_tick() override;
    void on_disable() override;

private:
    platform::Vec3 initialPosition{0.0f};
};

}  // namespace splitrace::vehicles
