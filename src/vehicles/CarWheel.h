// A visible wheel: each frame it takes the world pose of its physics wheel (suspension travel,
// steering and spin), so the model shows what the physics does.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace::platform {
class WheelCollider;
}

namespace splitrace::vehicles {

class CarWheel : public platform::Component {
public:
    platform::WheelCollider* targetWheel = nullptr;

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;

private:
    platform::Vec3 wheelPosition{0.0f};
    platform::Quat wheelRotation = platform::identity_rotation();
};

}  // namespace splitrace::vehicles
