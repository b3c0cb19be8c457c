/*
 * Turns driver commands into forces on the rigid body, once per physics tick. A move handed in
 * through move() is used when take_move() yields one, otherwise the input axes are read; both end
 * up in HorMov and VerMov, which Move() and Turn() then read for their sign alone. The body is
 * looked up once in start(), and without it no force is applied.
 */
#include "vehicles/NewCarDrive.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"

namespace splitrace::vehicles {

using platform::Vec3;

void NewCarDrive::move(float steering, float acceleration, float footbrake, float handbrake) {
    keep_move(steering, acceleration, footbrake, handbrake);
}

void NewCarDrive::start() { rb = object().get<platform::RigidBody>(); }

void NewCarDrive::physics_tick() {
    if (const auto m = take_move()) {
        HorMov = m->steering;
        // Throttle wins over the footbrake, which counts only when negative: acceleration 0 with
        // footbrake -0.4 gives -0.4, while footbrake 0.4 gives 0 and no push.
        VerMov = m->acceleration > 0.0f ? m->acceleration : std::min(m->footbrake, 0.0f);
    } else {
        HorMov = input().axis("Horizontal");
        VerMov = input().axis("Vertical");
    }
    if (!rb) return;
    Move();
    Turn();
    Fall();
}

void NewCarDrive::Move() {
    if (VerMov > 0.0f) rb->add_relative_force(Vec3(0.0f, 0.0f, speed * 10.0f));
    else if (VerMov < 0.0f) rb->add_relative_force(Vec3(0.0f, 0.0f, -speed * 10.0f));
    // Full grip: only the sideways part of the velocity, in the car's own axes, is taken away.
    Vec3 local = object().inverse_transform_direction(rb->velocity());
    local.x = 0.0f;
    rb->set_velocity(object().transform_direction(local));
}

void NewCarDrive::Turn() {
    if (HorMov > 0.0f) rb->add_relative_torque(Vec3(0.0f, turnspeed * 10.0f, 0.0f));
    else if (HorMov < 0.0f) rb->add_relative_torque(Vec3(0.0f, -turnspeed * 10.0f, 0.0f));
}

// Uses add_force, not the relative form, so the push does not tilt with the car.
void NewCarDrive::Fall() { rb->add_force(Vec3(0.0f, -GravityMultiplier * 10.0f, 0.0f)); }

const platform::TypeInfo& NewCarDrive::type_info() const {
    static const platform::TypeInfo info = platform::describe<NewCarDrive>("NewCarDrive")
                                               .field("speed", &NewCarDrive::speed)
                                               .field("turnspeed", &NewCarDrive::turnspeed)
                                               .field("GravityMultiplier", &NewCarDrive::GravityMultiplier);
    return info;
}

}  // namespace splitrace::vehicles
