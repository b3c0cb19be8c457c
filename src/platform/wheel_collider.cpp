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

// One wheel's tyre between the stages of working it out. A tyre's sums form one long chain, each
// division waiting on the one before, while the tyres of different cars do not wait on each other:
// taken stage by stage across one wheel of every car, the processor works on many chains at once.
// Each tyre goes through the same operations as alone, so the forces are the same to the bit.
struct WheelCollider::Tyre {
    WheelCollider* wheel = nullptr;
    Contact* contact = nullptr;
    btVector3 arm{0.0f, 0.0f, 0.0f};  // from the centre of mass to where the tyre pushes
    float r = 0.0f;                   // metres
    float inertia = 0.0f;             // kg·m²
    float vx = 0.0f;                  // ground speed along the tyre, m/s
    float vy = 0.0f;                  // and across it
    float grip_x = 0.0f;              // newtons
    float grip_y_now = 0.0f;          // newtons
    float wanted_y = 0.0f;            // newtons
    float mass_x = 0.0f;              // kilograms the body shows along the tyre
    float brake_limit = 0.0f;         // N·m·s
    float omega_before = 0.0f;        // rad/s, with this step's motor torque
    float ground_impulse = 0.0f;      // N·s along the tyre
    float cap_x = 0.0f;               // N·s, what the shared grip leaves along the tyre
    float force_y = 0.0f;             // newtons across the tyre, unsigned until pushed
};

// All the wheels of one body: their impulses are solved with gravity and contacts, so a car at
// rest reads no speed.
struct WheelCollider::WheelSet {
    WheelSet(RigidBody& b, std::shared_ptr<WheelSets> sets);
    ~WheelSet();

    // Aims every wheel: where its ray starts and how far it reaches. False, with every wheel
    // spinning freely, while the body is out of the world or kinematic.
    bool aim(float dt) {
        btRigidBody* rb = body->native();
        if (!rb || body->is_kinematic) {
            for (WheelCollider* w : wheels) w->spin_freely(dt);
            return false;
        }
        contacts.resize(wheels.size());
        rays.resize(wheels.size());
        ray_low = Vec3(std::numeric_limits<float>::max());
        ray_high = Vec3(std::numeric_limits<float>::lowest());
        const CarPose car(*body, *rb);
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            Contact& c = contacts[i];
            c = Contact{};
            c.body = rb;
            wheels[i]->aim(c, car);
            rays[i] = {c.mount, c.mount - c.up * c.reach};
            for (const Vec3 end : {rays[i].from, rays[i].to}) {
                ray_low = glm::min(ray_low, end);
                ray_high = glm::max(ray_high, end);
            }
        }
        return true;
    }

    // Finds the ground under every wheel aimed.
    void find_ground(float dt) {
        // The wheels' rays lie close together: the broadphase is asked once for what lies round
        // all of them.
        if (!wheels.empty()) world->prepare_rays(ray_low, ray_high);
        hits.resize(wheels.size());
        world->ray_cast(rays, hits, collision_group::Solid, body);
        for (std::size_t i = 0; i < wheels.size(); ++i) wheels[i]->probe(contacts[i], hits[i], dt);
        // The order the tyres go in alternates each step, so no wheel is always the one that
        // sees the others' corrections, which would pull the car to one side.
        reversed = !reversed;
    }

    // A wheel on another body pushes that body, which its own wheels may read.
    bool stands_on_body() const {
        return std::any_of(contacts.begin(), contacts.end(), [](const Contact& c) { return c.grounded && c.ground_body; });
    }

    // The tyre that goes `n`th this step, if there is one and it is on the ground.
    void add_tyre(std::vector<Tyre>& tyres, std::size_t n) {
        if (n >= wheels.size()) return;
        const std::size_t i = reversed ? wheels.size() - 1 - n : n;
        if (contacts[i].grounded) tyres.push_back(Tyre{.wheel = wheels[i], .contact = &contacts[i]});
    }

    // The suspension pushes after every tyre, so its kick is not read as slip.
    void push_suspension(float dt) {
        btRigidBody* rb = body->native();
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

    // A force out of all range leaves a wheel's spin not a number, and the engine would read it
    // back into every later torque: the physics puts such a car back at rest, its wheels too.
    void check_numbers() {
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

    RigidBody* body;
    std::shared_ptr<WheelSets> all;
    PhysicsWorld* world;
    std::vector<WheelCollider*> wheels;
    std::vector<Contact> contacts;
    std::vector<PhysicsWorld::Ray> rays;  // this step's, a wheel's each
    std::vector<std::optional<RayHit>> hits;
    Vec3 ray_low{0.0f}, ray_high{0.0f};  // the box round the rays
    bool reversed = false;
};

// Every body's wheel set in one physics world, stepped together at the start of each physics step:
// all wheels find the ground, then the tyres push, one wheel of every car at a time, and then the
// suspensions. The same pushes in the same order for each car as when each car stepped whole in
// turn, since a wheel's ray reads only where bodies are, which pushes do not change; but a car
// whose wheel stands on another body pushes on it, and then the cars go whole, one by one.
struct WheelCollider::WheelSets : PhysicsStepper, std::enable_shared_from_this<WheelSets> {
    explicit WheelSets(PhysicsWorld& w) : world(&w) {}
    ~WheelSets() override { world->remove_stepper(*this); }

    // The world's own, made with its first wheel set.
    static std::shared_ptr<WheelSets> of(PhysicsWorld& world) {
        for (PhysicsStepper* stepper : world.steppers())
            if (auto* sets = dynamic_cast<WheelSets*>(stepper)) return sets->shared_from_this();
        auto sets = std::make_shared<WheelSets>(world);
        world.add_stepper(*sets);
        return sets;
    }

    void pre_step(float dt) override {
        if (dt <= 0.0f) return;
        grounded.clear();
        bool on_bodies = false;
        std::size_t most_wheels = 0;
        // Every car aimed before any ray: what the aims read of the cars lies far apart.
        for (WheelSet* set : sets)
            if (set->aim(dt)) grounded.push_back(set);
        for (WheelSet* set : grounded) {
            set->find_ground(dt);
            on_bodies = on_bodies || set->stands_on_body();
            most_wheels = std::max(most_wheels, set->wheels.size());
        }
        if (on_bodies) {
            for (WheelSet* set : grounded) {
                for (std::size_t n = 0; n < set->wheels.size(); ++n) {
                    tyres.clear();
                    set->add_tyre(tyres, n);
                    apply_tyres(tyres, dt);
                }
                set->push_suspension(dt);
            }
        } else {
            // Each tyre reads its body as the car's tyres before it left it.
            for (std::size_t n = 0; n < most_wheels; ++n) {
                tyres.clear();
                for (WheelSet* set : grounded) set->add_tyre(tyres, n);
                apply_tyres(tyres, dt);
            }
            for (WheelSet* set : grounded) set->push_suspension(dt);
        }
        for (WheelSet* set : sets) set->check_numbers();
    }

    PhysicsWorld* world;
    std::vector<WheelSet*> sets;  // in the order made
    // Kept from step to step, so a step allocates nothing.
    std::vector<WheelSet*> grounded;
    std::vector<Tyre> tyres;
};

WheelCollider::WheelSet::WheelSet(RigidBody& b, std::shared_ptr<WheelSets> sets)
    : body(&b), all(std::move(sets)), world(all->world) {
    all->sets.push_back(this);
}

WheelCollider::WheelSet::~WheelSet() { std::erase(all->sets, this); }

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
        set_ = std::make_shared<WheelSet>(*body, WheelSets::of(scene().physics()));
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
    // The ray starts at the top of the tyre at full bump, not at the mount: a mount hangs below the
    // floor pan, so a car resting on its belly (dropped, or beached) would start its rays inside the
    // ground, find nothing and never drive off. From up there the ground reads as a fully
    // compressed spring, which lifts the car back onto its wheels.
    const float r = std::max(radius, 1e-3f);
    c.mount += c.up * r;
    c.reach = r + suspension_distance + r;
}

bool WheelCollider::probe(Contact& c, const std::optional<RayHit>& ray, float dt) {
    const Quat rotation = c.rotation;
    const float reach = c.reach;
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

void WheelCollider::apply_tyres(std::span<Tyre> tyres, float dt) {
    for (Tyre& t : tyres) t.wheel->read_tyre(t, dt);
    for (Tyre& t : tyres) t.ground_impulse = t.wheel->solve_tyre(t, t.grip_x * dt);
    for (Tyre& t : tyres) t.wheel->share_grip(t, dt);
    for (Tyre& t : tyres)
        if (t.cap_x < std::abs(t.ground_impulse)) t.ground_impulse = t.wheel->solve_tyre(t, t.cap_x);
    for (const Tyre& t : tyres) t.wheel->push_tyre(t, dt);
}

void WheelCollider::read_tyre(Tyre& t, float dt) {
    const Contact& c = *t.contact;
    const btRigidBody& rb = *c.body;
    t.r = std::max(radius, 1e-3f);
    t.inertia = inertia();
    t.arm = to_bt(c.point + c.up * force_app_point_distance - c.com);
    const btVector3 contact_arm = to_bt(c.point - c.com);

    Vec3 velocity = from_bt(rb.getVelocityInLocalPoint(contact_arm));
    if (c.ground_body) velocity -= c.ground_body->point_velocity(c.point);
    const float vx = t.vx = glm::dot(velocity, c.forward);
    const float vy = t.vy = glm::dot(velocity, c.side);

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
    t.grip_y_now = grip_y_now;
    t.wanted_y = std::min({linear_y, std::abs(vy) * effective_mass(rb, t.arm, to_bt(c.side)) / dt, grip_y_now});

    // Along the tyre: motor, ground and brake settle together; the ground's share is capped.
    t.grip_x = std::max(forward_grip, 0.0f) * c.load;
    t.mass_x = effective_mass(rb, t.arm, to_bt(c.forward));
    t.brake_limit = (std::max(brake_torque, 0.0f) + rolling_resistance * c.load * t.r) * dt;
    omega_ += motor_torque * dt / t.inertia;
    t.omega_before = omega_;
}

// The ground's impulse along the tyre (N·s), at most `ground_limit` either way, settled with the
// wheel's spin and its brake from the spin before.
float WheelCollider::solve_tyre(const Tyre& t, float ground_limit) {
    const float r = t.r;
    const float wheel_inertia = t.inertia;
    const float mass_x = t.mass_x;
    omega_ = t.omega_before;
    float ground_impulse = 0.0f;
    float brake_impulse = 0.0f;
    float ground_speed = t.vx;
    if (mass_x <= 0.0f) return 0.0f;
    for (int pass = 0; pass < solver_passes; ++pass) {
        const float slip = omega_ * r - ground_speed;
        const float wanted = slip / (r * r / wheel_inertia + 1.0f / mass_x);
        const float total = std::clamp(ground_impulse + wanted, -ground_limit, ground_limit);
        const float applied = total - ground_impulse;
        ground_impulse = total;
        omega_ -= applied * r / wheel_inertia;
        ground_speed += applied / mass_x;

        const float brake_total = std::clamp(brake_impulse - omega_ * wheel_inertia, -t.brake_limit, t.brake_limit);
        omega_ += (brake_total - brake_impulse) / wheel_inertia;
        brake_impulse = brake_total;
    }
    return ground_impulse;
}

// One grip for both directions. A rolling tyre shares it in proportion to what the corner and the
// drive ask; a tyre sliding along itself (locked or spinning) pushes along its slip, so it holds
// little sideways: a locked rear lets the tail swing out, which is what the handbrake is for.
void WheelCollider::share_grip(Tyre& t, float dt) const {
    const float ask_x = t.grip_x > 0.0f ? std::abs(t.ground_impulse) / dt / t.grip_x : 0.0f;
    const float ask_y = t.grip_y_now > 0.0f ? t.wanted_y / t.grip_y_now : 0.0f;
    const float share = 1.0f / std::max(std::hypot(ask_x, ask_y), 1.0f);
    float cap_x = std::abs(t.ground_impulse) * share;
    float force_y = t.wanted_y * share;
    const float slide_x = omega_ * t.r - (t.vx + (t.mass_x > 0.0f ? t.ground_impulse / t.mass_x : 0.0f));
    if (const float sliding = std::clamp((std::abs(slide_x) - 0.5f) / 1.5f, 0.0f, 1.0f); sliding > 0.0f) {
        const float slip = std::hypot(slide_x, t.vy);
        cap_x += sliding * (t.grip_x * dt * std::abs(slide_x) / slip - cap_x);
        float along_slip = std::min(t.wanted_y, t.grip_y_now * std::abs(t.vy) / slip);
        // A spinning tyre keeps some hold, or any wheelspin in a straight line swaps the car's ends.
        if (slide_x > 0.0f) along_slip = std::max(along_slip, spinning_hold * force_y);
        force_y += sliding * (along_slip - force_y);
    }
    t.cap_x = cap_x;
    t.force_y = force_y;
}

void WheelCollider::push_tyre(const Tyre& t, float dt) {
    const Contact& c = *t.contact;
    const float force_y = -std::copysign(t.force_y, t.vy);
    const float force_x = t.ground_impulse / dt;

    const btVector3 impulse = to_bt(c.forward * t.ground_impulse + c.side * (force_y * dt));
    c.body->applyImpulse(impulse, t.arm);
    if (c.ground_body && c.ground_body->native() && !c.ground_body->is_kinematic) {
        btRigidBody* other = c.ground_body->native();
        other->applyImpulse(-impulse, to_bt(c.point) - other->getCenterOfMassPosition());
    }

    spin_angle_ = std::fmod(spin_angle_ + omega_ * dt, two_pi);
    hit_.forward_slip = omega_ * t.r - t.vx;
    hit_.sideways_slip = t.vy;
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
