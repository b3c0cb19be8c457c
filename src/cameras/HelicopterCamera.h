// A chase camera that the player may also turn by hand. After everything else has moved each frame it
// sits behind and above the target at a yaw easing towards the target's heading, at a distance that
// grows with the target's speed, and aims just above the target. With `counterRotation`, A/D or the
// left/right arrows swing it up to 50 degrees aside; while the pointer-look on the same object moves,
// the yaw the pointer gave is kept.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace {

namespace platform {
class RigidBody;
}

class PerfectMouseLook;

class HelicopterCamera : public platform::Component {
public:
    platform::SceneObject* target = nullptr;  // followed object; while null the camera stays put
    float distance = 20.0f;           // metres behind the target at rest
    float height = 5.0f;              // metres above the target's position
    float heightDamping = 2.0f;       // per second: fraction of the height gap closed per second
    float lookAtHeight = 0.0f;        // metres above the target's position that the camera aims at
    platform::RigidBody* parentRigidbody = nullptr;  // whose speed lengthens the distance; none: 0
    float rotationSnapTime = 0.3f;    // seconds, smoothing time of the yaw
    float distanceSnapTime = 0.0f;    // seconds, smoothing time of the distance
    float distanceMultiplier = 0.0f;  // metres of extra distance per m/s of speed
    splitrace::PerfectMouseLook* perfectMouseLook = nullptr;  // found on the same object at start
    bool counterRotation = false;     // lets the swing keys turn the camera aside

    // The easing state, read-only.
    float late_rot() const { return LateRot; }
    float used_distance() const { return usedDistance; }

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void late_frame_tick() override;

private:
    void swing_keys();

    platform::Vec3 lookAtVector{0.0f};
    float usedDistance = 0.0f;
    float wantedRotationAngle = 0.0f;  // degrees
    float wantedHeight = 0.0f;
    float currentRotationAngle = 0.0f;  // degrees
    float currentHeight = 0.0f;
    platform::Vec3 wantedPosition{0.0f};
    float yVelocity = 0.0f;  // degrees per second, of the yaw smoothing
    float zVelocity = 0.0f;  // metres per second, of the distance smoothing
    float LateRot = 0.0f;    // degrees in [-50, 50]
};

}  // namespace splitrace
