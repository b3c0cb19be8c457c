// A follow camera: every physics step it eases towards a point fixed in the followed car's own axes
// and turns to face the car. This one keeps world down as its up, so its picture is upside down;
// player 1 in the two-player race sits across the phone from player 2 and sees it the right way up.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace {

class CameraMotor : public platform::Component {
public:
    CameraMotor() : CameraMotor(-platform::world_up) {}

    // The car to chase; car-enablers rewrite it every frame. While null the camera stays put.
    platform::SceneObject* objectToFollow = nullptr;
    // Where the camera wants to be in the car's axes: x right, y up, z forward (negative: behind).
    platform::Vec3 offset{0.0f};
    float followSpeed = 10.0f;  // per second: fraction of the remaining distance closed per second
    float lookSpeed = 10.0f;    // per second: the same for the remaining turn

    const platform::TypeInfo& type_info() const override;

protected:
    explicit CameraMotor(platform::Vec3 up_hint) : up_hint_(up_hint) {}
    // The twins share one table of fields under their own class names.
    static platform::TypeInfo describe_fields(std::string name);

    void physics_tick() override;

private:
    void LookAtTarget();
    void MoveToTarget();

    platform::Vec3 up_hint_;
};

}  // namespace splitrace
