/*
 * Looks up the vehicle's body, derives the default speed from it, and holds at most one pending
 * move: keep_move overwrites it and take_move hands it out once.
 */
#include "platform/drive.h"

#include <algorithm>
#include <cmath>

#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"

namespace splitrace::platform {

RigidBody* Drive::body() const {
    // Only a found body is cached; until there is one, each call searches again.
    if (!body_) body_ = object().get_in_parent<RigidBody>();
    return body_;
}

float Drive::speed() const {
    const RigidBody* b = body();
    // Sideways velocity drops out, so a pure slide reads 0.
    return b ? glm::dot(b->velocity(), b->object().forward()) * kmh_per_ms : 0.0f;
}

std::optional<DriveMove> Drive::take_move() {
    std::optional<DriveMove> taken = move_;
    move_.reset();
    return taken;
}

void Drive::keep_move(float steering, float acceleration, float footbrake, float handbrake) {
    move_ = DriveMove{steering, acceleration, footbrake, handbrake};
}

float Drive::most_sideways_slip(std::initializer_list<const WheelCollider*> wheels) {
    float most = 0.0f;
    for (const WheelCollider* w : wheels)
        if (w)
            if (const auto hit = w->ground_hit()) most = std::max(most, std::abs(hit->sideways_slip));
    return most;
}

}  // namespace splitrace::platform
