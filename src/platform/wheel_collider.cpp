#include "platform/wheel_collider.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/collider.h"
#include "platform/physics_world.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace splitrace::platform {

namespace {

btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat from_bt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
// Passes of the wheel's little solver over ground grip and brake: enough for the two to settle
// between a wheel that rolls, one that spins and one that locks.
constexpr int solver_passes = 4;
// Below this ground speed (m/s) the slip angle is measured against it, not the real speed, so a
// car at rest does not read a huge slip angle from a creep.
constexpr float slip_angle_floor = 0.5f;

// Share of its sideways hold a spinning tyre keeps; a locked one keeps only what its slip gives.
constexpr float spinning_hold = 0.4f;

// The mass the body shows to an impulse along `direction` at `arm` from its centre of mass.
float effective_mass(const btRigidBody& body, const btVector3& arm, const btVector3& direction) {
    const btVector3 r_cross_d = arm.cross(direction);
    const float denominator =
        body.getInvMass() + direction.dot((body.getInvInertiaTensorWorld() * r_cross_d).cross(arm));
    return denominator > 1e-9f ? 1.0f / denominator : 0.0f;
}

}  // namespace

// What a grounded wheel found this step, between finding the ground and pushing on it.
struct WheelCollider::Contact {
    btRigidBody* body = nullptr;
    RigidBody* ground_body = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 forward{0.0f};
    Vec3 side{0.0f};
    Vec3 com{0.0f};
    Vec3 up{0.0f};
    Quat rotation = identity_rotation();  // the wheel's, from Bullet's pose of this step
    Vec3 mount{0.0f};                     // where the ray starts
    float reach = 0.0f;                   // and how far down the wheel's up axis it goes
    float load = 0.0f;
    bool grounded = false;
};

// All the wheels of one body, stepped together at the start of each physics step: their impulses
// are solved with gravity and contacts, so a car at rest reads no speed.
struct WheelCollider::WheelSet : PhysicsStepper {
    WheelSet(RigidBody& b, PhysicsWorld& w) : body(&b), world(&w) {}

    void pre_step(float dt) override {
        if (dt <= 0.0f) return;
        step(dt);
        // A force out of all range leaves a wheel's spin not a number, and the engine would read it
        // back into every later torque: the physics puts such a car back at rest, its wheels too.
        for (WheelCollider* w : wheels) {
            const WheelHit& h = w->hit_;
            const float state[] = {w->omega_, w->spin_angle_, w->last_compression_, h.force, h.forward_slip,
                                   h.sideways_slip, h.forward_force, h.sideways_force};
            if (std::all_of(std::begin(state), std::end(state), [](float x) { return std::isfinite(x); })) continue;
            w->omega_ = w->spin_angle_ = w->last_compression_ = 0.0f;
            w->hit_ = WheelHit{};
            w->grounded_ = false;
        }
    }

    void step(float dt) {
        btRigidBody* rb = body->native();
        if (!rb || body->is_kinematic) {
            for (WheelCollider* w : wheels) w->spin_freely(dt);
            return;
        }
        contacts.resize(wheels.size());
        // The wheels' rays lie close together: the broadphase is asked once for what lies round
        // all of them.
        Vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
        const CarPose car(*body, *rb);
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            Contact& c = contacts[i];
            c = Contact{};
            c.body = rb;
            wheels[i]->aim(c, car);
            for (const Vec3 end : {c.mount, c.mount - c.up * c.reach}) {
                low = glm::min(low, end);
                high = glm::max(high, end);
            }
        }
        if (!wheels.empty()) world->prepare_rays(low, high);
        for (std::size_t i = 0; i < wheels.size(); ++i) wheels[i]->probe(contacts[i], dt);
        // Tyres first, each reading the body as the tyres before it left it; the suspension
        // pushes last, so its kick is not read as slip.
        // The order alternates each step, so no wheel is always the one that sees the others'
        // corrections, which would pull the car to one side.
        reversed = !reversed;
        for (std::size_t n = 0; n < wheels.size(); ++n) {
            const std::size_t i = reversed ? wheels.size() - 1 - n : n;
            if (contacts[i].grounded) wheels[i]->apply_tyre(contacts[i], dt);
        }
        for (const Contact& c : contacts) {
            if (!c.grounded) continue;
            const btVector3 impulse = to_bt(c.normal * (c.load * dt));
            rb->applyImpulse(impulse, to_bt(c.point - c.com));
            if (c.ground_body && c.ground_body->native() && !c.ground_body->is_kinematic) {
                btRigidBody* other = c.ground_body->native();
                other->applyImpulse(-impulse, to_bt(c.point) - other->getCenterOfMassPosition());
            }
        }
    }
    ~WheelSet() override { world->remove_stepper(*this); }

    RigidBody* body;
    PhysicsWorld* world;
    std::vector<WheelCollider*> wheels;
    std::vector<Contact> contacts;
    bool reversed = false;
};

WheelCollider::WheelCollider() = default;

WheelCollider::~WheelCollider() { leave_world(); }

void WheelCollider::on_enable() { grounded_ = false; }

void WheelCollider::on_disable() {
    leave_world();
    resume_physics_ticks();  // to join again once enabled
    grounded_ = false;
    compression_ = last_compression_ = 0.0f;
}

// Joining waits for the first physics tick: by then every collider of the car has joined, so
// asking Bullet for its world does not build the body from half its parts.
void WheelCollider::physics_tick() {
    join_world();
    if (set_) stop_physics_ticks();
}

void WheelCollider::join_world() {
    if (set_) return;
    RigidBody* body = attached_body();
    if (!body) return;
    // Join the set of another wheel of this body, or start the body's set.
    const std::function<WheelCollider*(const SceneObject&)> wheel_with_set = [&](const SceneObject& o) -> WheelCollider* {
        for (WheelCollider* w : o.get_all<WheelCollider>())
            if (w != this && w->set_ && w->set_->body == body) return w;
        for (const auto& child : o.children())
            if (WheelCollider* w = wheel_with_set(*child)) return w;
        return nullptr;
    };
    if (WheelCollider* sibling = wheel_with_set(body->object())) {
        set_ = sibling->set_;
    } else {
        PhysicsWorld& world = scene().physics();
        set_ = std::make_shared<WheelSet>(*body, world);
        world.add_stepper(*set_);
    }
    set_->wheels.push_back(this);
}

void WheelCollider::leave_world() {
    if (!set_) return;
    // The last wheel out takes the set with it; the physics world outlives every component.
    std::erase(set_->wheels, this);
    set_.reset();
}

RigidBody* WheelCollider::attached_body() const { return object().get_in_parent<RigidBody>(); }

float WheelCollider::rpm() const { return omega_ * 60.0f / two_pi; }

std::optional<WheelHit> WheelCollider::ground_hit() const {
    if (!grounded_) return std::nullopt;
    return hit_;
}

void WheelCollider::world_pose(Vec3& position, Quat& rotation) const {
    const Quat base = object().rotation();
    position = object().position() - (base * world_up) * (suspension_distance - compression_);
    rotation = base * glm::angleAxis(glm::radians(steer_angle), world_up) * glm::angleAxis(spin_angle_, world_right);
}

float WheelCollider::inertia() const { return std::max(0.5f * mass * radius * radius, 1e-3f); }

void WheelCollider::spin_freely(float dt) {
    grounded_ = false;
    omega_ += motor_torque * dt / inertia();
    // Brake and drag stop the wheel but never turn it back.
    const float drag = std::max(free_drag, 0.0f) + std::max(free_drag_quadratic, 0.0f) * omega_ * omega_;
    const float brake_step = (std::max(brake_torque, 0.0f) + drag) * dt / inertia();
    omega_ = omega_ > 0.0f ? std::max(omega_ - brake_step, 0.0f) : std::min(omega_ + brake_step, 0.0f);
    spin_angle_ = std::fmod(spin_angle_ + omega_ * dt, two_pi);
}

WheelCollider::CarPose::CarPose(const RigidBody& body, const btRigidBody& rb)
    : rotation_inverse(glm::inverse(body.object().rotation())), position(body.object().position()),
      bullet_rotation(glm::normalize(from_bt(rb.getCenterOfMassTransform().getRotation()))),
      com(from_bt(rb.getCenterOfMassTransform().getOrigin())) {}

void WheelCollider::aim(Contact& c, const CarPose& car) const {
    // Where the wheel hangs, from the Bullet pose of this step: the wheel object's place in the car
    // does not change while Bullet moves the car, so it is read from the scene objects.
    const Vec3 local = car.rotation_inverse * (object().position() - car.position);
    const Quat local_rotation = car.rotation_inverse * object().rotation();
    c.rotation = car.bullet_rotation * local_rotation;
    c.com = car.com;
    c.mount = c.com + from_bt(c.body->getCenterOfMassTransform().getBasis() * to_bt(local - set_->body->center_of_mass));
    c.up = c.rotation * world_up;
    c.reach = suspension_distance + std::max(radius, 1e-3f);
}

bool WheelCollider::probe(Contact& c, float dt) {
    RigidBody& body = *set_->body;
    const Vec3 mount = c.mount;
    const Quat rotation = c.rotation;
    const float reach = c.reach;
    const std::optional<RayHit> ray = scene().physics().ray_cast(mount, mount - c.up * reach, collision_group::Solid, &body);
    if (!ray) {
        compression_ = last_compression_ = 0.0f;
        spin_freely(dt);
        return false;
    }

    // Spring on the travel used, damper on its rate.
    const bool was_grounded = grounded_;
    compression_ = std::clamp(reach - ray->distance, 0.0f, suspension_distance);
    const float rate = was_grounded ? (compression_ - last_compression_) / dt : 0.0f;
    last_compression_ = compression_;
    c.load = std::max(spring * compression_ + damper * rate, 0.0f);
    c.point = ray->point;
    c.normal = ray->normal;
    c.ground_body = ray->collider ? ray->collider->attached_body() : nullptr;

    // The tyre's axes on the ground plane.
    Vec3 forward = rotation * (glm::angleAxis(glm::radians(steer_angle), world_up) * world_forward);
    forward -= c.normal * glm::dot(forward, c.normal);
    if (glm::length(forward) < 1e-4f) forward = rotation * world_forward;  // a wheel against a wall
    c.forward = glm::normalize(forward);
    c.side = glm::normalize(glm::cross(c.normal, c.forward));
    c.grounded = true;
    grounded_ = true;
    hit_ = WheelHit{c.point, c.normal, ray->collider, c.load};
    return true;
}

void WheelCollider::apply_tyre(Contact& c, float dt) {
    btRigidBody& rb = *c.body;
    const float r = std::max(radius, 1e-3f);
    const float wheel_inertia = inertia();
    const btVector3 arm = to_bt(c.point + c.up * force_app_point_distance - c.com);
    const btVector3 contact_arm = to_bt(c.point - c.com);

    Vec3 velocity = from_bt(rb.getVelocityInLocalPoint(contact_arm));
    if (c.ground_body) velocity -= c.ground_body->point_velocity(c.point);
    const float vx = glm::dot(velocity, c.forward);
    const float vy = glm::dot(velocity, c.side);

    // Across the tyre: a slip-angle force, linear up to the grip, then falling away to the sliding
    // grip by three times that slip angle, so a tyre lets go progressively and a slide can be
    // caught; and never more than stops the slide within this step.
    const float grip_y = std::max(sideways_grip, 0.0f) * c.load;
    const float slip_angle = std::atan2(std::abs(vy), std::max(std::abs(vx), slip_angle_floor));
    const float linear_y = cornering_stiffness * slip_angle * c.load;
    float grip_y_now = grip_y;
    if (linear_y > grip_y && grip_y > 0.0f) {
        const float past_peak = std::clamp((linear_y / grip_y - 1.0f) * 0.5f, 0.0f, 1.0f);
        grip_y_now = grip_y * (1.0f - (1.0f - std::clamp(slide_grip, 0.0f, 1.0f)) * past_peak);
    }
    const float wanted_y = std::min({linear_y, std::abs(vy) * effective_mass(rb, arm, to_bt(c.side)) / dt, grip_y_now});

    // Along the tyre: motor, ground and brake settle together; the ground's share is capped.
    const float grip_x = std::max(forward_grip, 0.0f) * c.load;
    const float mass_x = effective_mass(rb, arm, to_bt(c.forward));
    const float brake_limit = (std::max(brake_torque, 0.0f) + rolling_resistance * c.load * r) * dt;  // N·m·s
    omega_ += motor_torque * dt / wheel_inertia;
    const float omega_before = omega_;
    const auto solve = [&](float ground_limit) {  // N·s; gives the ground's impulse along the tyre
        omega_ = omega_before;
        float ground_impulse = 0.0f;
        float brake_impulse = 0.0f;
        float ground_speed = vx;
        if (mass_x <= 0.0f) return 0.0f;
        for (int pass = 0; pass < solver_passes; ++pass) {
            const float slip = omega_ * r - ground_speed;
            const float wanted = slip / (r * r / wheel_inertia + 1.0f / mass_x);
            const float total = std::clamp(ground_impulse + wanted, -ground_limit, ground_limit);
            const float applied = total - ground_impulse;
            ground_impulse = total;
            omega_ -= applied * r / wheel_inertia;
            ground_speed += applied / mass_x;

            const float brake_total = std::clamp(brake_impulse - omega_ * wheel_inertia, -brake_limit, brake_limit);
            omega_ += (brake_total - brake_impulse) / wheel_inertia;
            brake_impulse = brake_total;
        }
        return ground_impulse;
    };
    float ground_impulse = solve(grip_x * dt);

    // One grip for both directions. A rolling tyre shares it in proportion to what the corner
    // and the drive ask; a tyre sliding along itself (locked or spinning) pushes along its slip,
    // so it holds little sideways: a locked rear lets the tail swing out, which is what the
    // handbrake is for.
    const float ask_x = grip_x > 0.0f ? std::abs(ground_impulse) / dt / grip_x : 0.0f;
    const float ask_y = grip_y_now > 0.0f ? wanted_y / grip_y_now : 0.0f;
    const float share = 1.0f / std::max(std::hypot(ask_x, ask_y), 1.0f);
    float cap_x = std::abs(ground_impulse) * share;
    float force_y = wanted_y * share;
    const float slide_x = omega_ * r - (vx + (mass_x > 0.0f ? ground_impulse / mass_x : 0.0f));
    if (const float sliding = std::clamp((std::abs(slide_x) - 0.5f) / 1.5f, 0.0f, 1.0f); sliding > 0.0f) {
        const float slip = std::hypot(slide_x, vy);
        cap_x += sliding * (grip_x * dt * std::abs(slide_x) / slip - cap_x);
        float along_slip = std::min(wanted_y, grip_y_now * std::abs(vy) / slip);
        // A spinning tyre keeps some hold, or any wheelspin in a straight line swaps the car's ends.
        if (slide_x > 0.0f) along_slip = std::max(along_slip, spinning_hold * force_y);
        force_y += sliding * (along_slip - force_y);
    }
    if (cap_x < std::abs(ground_impulse)) ground_impulse = solve(cap_x);
    force_y = -std::copysign(force_y, vy);
    const float force_x = ground_impulse / dt;

    const btVector3 impulse = to_bt(c.forward * ground_impulse + c.side * (force_y * dt));
    rb.applyImpulse(impulse, arm);
    if (c.ground_body && c.ground_body->native() && !c.ground_body->is_kinematic) {
        btRigidBody* other = c.ground_body->native();
        other->applyImpulse(-impulse, to_bt(c.point) - other->getCenterOfMassPosition());
    }

    spin_angle_ = std::fmod(spin_angle_ + omega_ * dt, two_pi);
    hit_.forward_slip = omega_ * r - vx;
    hit_.sideways_slip = vy;
    hit_.forward_force = force_x;
    hit_.sideways_force = force_y;
}

const TypeInfo& WheelCollider::type_info() const {
    static const TypeInfo info = describe<WheelCollider>("WheelCollider")
                                     .field("radius", &WheelCollider::radius)
                                     .field("mass", &WheelCollider::mass)
                                     .field("suspensionDistance", &WheelCollider::suspension_distance)
                                     .field("spring", &WheelCollider::spring)
                                     .field("damper", &WheelCollider::damper)
                                     .field("forwardGrip", &WheelCollider::forward_grip)
                                     .field("sidewaysGrip", &WheelCollider::sideways_grip)
                                     .field("corneringStiffness", &WheelCollider::cornering_stiffness)
                                     .field("slideGrip", &WheelCollider::slide_grip)
                                     .field("rollingResistance", &WheelCollider::rolling_resistance)
                                     .field("freeDrag", &WheelCollider::free_drag)
                                     .field("freeDragQuadratic", &WheelCollider::free_drag_quadratic)
                                     .field("forceAppPointDistance", &WheelCollider::force_app_point_distance)
                                     .field("motorTorque", &WheelCollider::motor_torque)
                                     .field("brakeTorque", &WheelCollider::brake_torque)
                                     .field("steerAngle", &WheelCollider::steer_angle);
    return info;
}

}  // namespace splitrace::platform
