/*
 * Drives a car round a loop of waypoints by setting steer angle, motor torque and brake torque on
 * its wheel colliders. The waypoint list is built at start, and each physics step then checks for
 * being stuck, steers, sets the torques and finally moves on to the next waypoint if the current
 * one is near. The stuck check steers the rest through backingFor: while it is above zero, the
 * steering is mirrored and the motor runs in reverse.
 */
#include "vehicles/CarAIMovement.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/math.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"

namespace splitrace::vehicles {

std::vector<platform::SceneObject*> CarAIMovement::collect_waypoints(const platform::SceneObject& path) {
    std::vector<platform::SceneObject*> found;
    // An inactive path gives an empty list, which leaves physics_tick with nothing to do.
    if (!path.active_in_hierarchy()) return found;
    const std::function<void(const platform::SceneObject&)> walk = [&](const platform::SceneObject& o) {
        for (const auto& child : o.children()) {
            // Testing the child's own flag is enough, because the walk only goes down through
            // objects already found active.
            if (!child->active_self()) continue;
            // The list holds plain pointers owned by the scene objects' parents, so the waypoints
            // must outlive the driver's use of them.
            found.push_back(child.get());
            walk(*child);
        }
    };
    walk(path);
    return found;
}

namespace {
constexpr float stuck_speed = 1.0f;    // m/s: slower than this while driving is getting nowhere
constexpr float going_speed = 5.0f;    // m/s: faster than this is away and racing again
constexpr float stuck_after = 2.0f;    // seconds
constexpr float back_out_for = 1.5f;   // seconds of reverse at the opposite lock
constexpr int back_outs_before_reset = 3;
constexpr float brake_over = 1.1f;     // brakes on once this much over the bend's cap

// Circumference times revolutions per minute, times 60, gives metres per hour. A 0.3 m wheel at
// 500 rpm yields about 565 here, for a true rim speed of about 56.5 km/h.
float rim_speed(const platform::WheelCollider& wheel) { return wheel.radius * 6.2831855f * wheel.rpm() * 60.0f / 100.0f; }
}  // namespace

void CarAIMovement::start() {
    nodes = path ? collect_waypoints(*path) : std::vector<platform::SceneObject*>{};
    currentNode = 0;
    body = object().get<platform::RigidBody>();
}

void CarAIMovement::physics_tick() {
    // The methods below index nodes with currentNode unchecked, so this test has to come before
    // them.
    if (nodes.empty()) return;
    // First in the step, so that a back-out begun now already shapes this step's steering and
    // torque.
    watch_for_stuck();
    ApplySteer();
    Drive();
    CheckWaypointDistance();
}

void CarAIMovement::ApplySteer() {
    // In the car's own space x is the sideways offset. A waypoint at (30, 0, 40) is 50 away, so
    // the steer angle is 30 / 50 × 45 = 27 degrees.
    const platform::Vec3 r = object().inverse_transform_point(nodes[static_cast<std::size_t>(currentNode)]->position());
    const float length = glm::length(r);
    if (length > 0.0f)
        steer = r.x / length * maxSteerAngle;
    else if (!backing_out())
        return;  // on top of the waypoint: keep the last angle
    // Backing out of a barrier at the opposite lock swings the nose round towards the waypoint.
    const float angle = backing_out() ? -steer : steer;
    if (wheelFL) wheelFL->steer_angle = angle;
    if (wheelFR) wheelFR->steer_angle = angle;
}

// Updates currentSpeed from wheels that touch the ground, since a wheel spinning in the air says
// nothing about the car's pace. Without a front-left wheel the value is never updated.
void CarAIMovement::measure_speed() {
    if (!wheelFL) return;
    if (wheelFL->is_grounded()) {
        currentSpeed = rim_speed(*wheelFL);
        return;
    }
    float sum = 0.0f;
    int grounded = 0;
    for (const platform::WheelCollider* wheel : {wheelFR, wheelBL, wheelBR})
        if (wheel && wheel->is_grounded()) sum += rim_speed(*wheel), ++grounded;
    if (grounded) currentSpeed = sum / static_cast<float>(grounded);
    // All four in the air: the last reading stands until a wheel lands.
}

// Adds up the unsigned angles between successive waypoint headings, so a left bend followed by a
// right one slows the bot as much as two the same way. With maxSpeed 100, bendSlowing 0.5 and a
// quarter turn ahead (1.57 radians), the cap is 100 / 1.785, about 56.
float CarAIMovement::bend_cap() const {
    if (bendSlowing <= 0.0f || nodes.size() < 2) return maxSpeed;
    const std::size_t n = nodes.size();
    float turn = 0.0f;
    for (int k = 0; k < bendLookahead; ++k) {
        // The modulo carries the look-ahead past the last waypoint to the first, as the route is a
        // loop.
        const platform::Vec3 a = nodes[(static_cast<std::size_t>(currentNode + k)) % n]->forward();
        const platform::Vec3 b = nodes[(static_cast<std::size_t>(currentNode + k + 1)) % n]->forward();
        // Height is dropped, so a slope does not count as a turn.
        const platform::Vec2 la(a.x, a.z), lb(b.x, b.z);
        // A heading that points almost straight up or down has no usable flat direction, and
        // normalising it would divide by nearly zero.
        if (glm::length(la) < 1e-4f || glm::length(lb) < 1e-4f) continue;
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN; the clamp prevents that.
        turn += std::acos(std::clamp(glm::dot(glm::normalize(la), glm::normalize(lb)), -1.0f, 1.0f));
    }
    return maxSpeed / (1.0f + bendSlowing * turn);
}

void CarAIMovement::Drive() {
    measure_speed();
    float torque = 0.0f;
    float brake = 0.0f;
    if (backing_out()) {
        torque = -maxMotorTorque;
    } else {
        const float cap = bend_cap();
        torque = currentSpeed < cap ? maxMotorTorque : 0.0f;
        // Between the cap and 1.1 times the cap the bot coasts. With a cap of 100 it drives below
        // 100, rolls from 100 to 110 and brakes above that, which avoids flicking between motor
        // and brakes.
        if (currentSpeed > cap * brake_over) brake = brakeTorque;
    }
    for (platform::WheelCollider* wheel : {wheelFL, wheelFR, wheelBL, wheelBR}) {
        if (!wheel) continue;
        wheel->motor_torque = torque;
        // A bot that never slows for bends never touches its brakes.
        if (bendSlowing > 0.0f) wheel->brake_torque = brake;
    }
}

void CarAIMovement::watch_for_stuck() {
    // Without a body no back-out ever starts; set_back_on_wheels, called only from here, relies on
    // this test when it uses body.
    if (!body) return;
    const float dt = delta_time();
    if (backing_out()) {
        // The early return keeps the stuck timer still while reversing, so a fresh two seconds are
        // counted afterwards.
        backingFor -= dt;
        return;
    }
    const float speed = glm::length(body->velocity());
    // A bot given no torque is parked, not stuck.
    stuckFor = speed < stuck_speed && maxMotorTorque > 0.0f ? stuckFor + dt : 0.0f;
    // Between 1 and 5 m/s the stuck timer restarts but the back-out count stands, so a bot that
    // merely creeps between attempts still gets to the reset.
    if (speed > going_speed) backOuts = 0;
    if (stuckFor <= stuck_after) return;
    stuckFor = 0.0f;
    // Three back-outs come first and the fourth time stuck brings the reset. For a bot that never
    // gets away, that is roughly 3 × (2 + 1.5) + 2 = 12.5 seconds.
    if (backOuts < back_outs_before_reset) {
        backingFor = back_out_for;
        ++backOuts;
    } else {
        set_back_on_wheels();
        backOuts = 0;
    }
}

// The last resort, for a bot that backing out has not freed: upright where it stands, a metre up,
// facing the waypoint it chases, at rest.
void CarAIMovement::set_back_on_wheels() {
    platform::SceneObject& car = object();
    const platform::Vec3 level(1.0f, 0.0f, 1.0f);
    // Multiplying by (1, 0, 1) removes the height difference, so the new pose is level even when
    // the waypoint lies higher or lower.
    platform::Vec3 facing = (nodes[static_cast<std::size_t>(currentNode)]->position() - car.position()) * level;
    // Straight above or below the waypoint no flat direction is left, so the car's own heading
    // stands in.
    if (glm::length(facing) < 1e-3f) facing = car.forward() * level;
    car.set_pose(car.position() + platform::Vec3(0.0f, 1.0f, 0.0f), platform::look_rotation(facing));
    // Both velocities are cleared, or the car would carry its old motion and spin into the new
    // pose.
    body->set_velocity(platform::Vec3(0.0f));
    body->set_angular_velocity(platform::Vec3(0.0f));
}

float CarAIMovement::engine_rpm() const { return wheelFL ? wheelFL->rpm() : 0.0f; }

void CarAIMovement::CheckWaypointDistance() {
    const platform::Vec3 target = nodes[static_cast<std::size_t>(currentNode)]->position();
    if (glm::distance(object().position(), target) >= reach_distance) return;
    // Moves on by at most one waypoint a step and wraps at the end: with 12 waypoints, index 11 is
    // followed by 0. A single waypoint stays current.
    currentNode = currentNode == static_cast<int>(nodes.size()) - 1 ? 0 : currentNode + 1;
}

const platform::TypeInfo& CarAIMovement::type_info() const {
    // Built on the first call and shared by all instances; the driver's private running state is
    // not described.
    static const platform::TypeInfo info = platform::describe<CarAIMovement>("CarAIMovement")
                                               .field("path", &CarAIMovement::path)
                                               .field("maxSteerAngle", &CarAIMovement::maxSteerAngle)
                                               .field("wheelFL", &CarAIMovement::wheelFL)
                                               .field("wheelFR", &CarAIMovement::wheelFR)
                                               .field("wheelBL", &CarAIMovement::wheelBL)
                                               .field("wheelBR", &CarAIMovement::wheelBR)
                                               .field("maxMotorTorque", &CarAIMovement::maxMotorTorque)
                                               .field("currentSpeed", &CarAIMovement::currentSpeed)
                                               .field("maxSpeed", &CarAIMovement::maxSpeed)
                                               .field("bendSlowing", &CarAIMovement::bendSlowing)
                                               .field("bendLookahead", &CarAIMovement::bendLookahead)
                                               .field("brakeTorque", &CarAIMovement::brakeTorque);
    return info;
}

}  // namespace splitrace::vehicles
