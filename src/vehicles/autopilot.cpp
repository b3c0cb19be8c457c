#include "vehicles/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/drive.h"
#include "vehicles/CarAIMovement.h"

namespace splitrace::vehicles {

namespace {
constexpr float stuck_speed = 2.0f;     // km/h: slower than this with the throttle open is stuck
constexpr float stuck_after = 2.0f;     // seconds
constexpr float back_out_for = 1.5f;    // seconds of reverse, steering the other way
constexpr float brake_margin = 8.0f;    // km/h over the wanted speed before braking
constexpr float slide_lift = 2.5f;      // m/s of rear tyre slide that lifts the throttle
constexpr float steer_rate = 3.0f;      // full steering ranges per second
constexpr float countersteer_speed = 3.0f; // m/s forward before a slide is caught
constexpr float countersteer_slip = 4.0f;  // degrees of slide let pass, as any cornering car has
constexpr float crawl_speed = 15.0f;    // km/h: never planned slower, so it always gets round
constexpr float min_radius = 3.0f;      // metres: the tightest bend planned for
constexpr float max_radius = 1000.0f;   // metres: a straight
constexpr float look_min = 25.0f;       // metres of road always looked at
constexpr float look_margin = 10.0f;    // metres: slow already this far before a corner
}  // namespace

Autopilot::Autopilot(platform::Engine& engine) : engine_(engine) { engine_.input().add_source(this); }

Autopilot::~Autopilot() { engine_.input().remove_source(this); }

void Autopilot::set_seats(std::vector<std::string> seats) {
    seats_ = std::move(seats);
    driving_.clear();
    for (const std::string& tag : seats_) {
        if (tag == "player1") driving_.push_back({tag, "Horizontal", "Vertical"});
        if (tag == "player2") driving_.push_back({tag, "Horizontal1", "Vertical1"});
    }
}

void Autopilot::scene_closing(platform::Engine&, platform::Scene& scene) {
    if (&scene != scene_) return;
    scene_ = nullptr;
    nodes_.clear();
    for (Seat& s : driving_) s = Seat{s.tag, s.horizontal, s.vertical};
}

void Autopilot::component_destroyed(platform::Engine&, const platform::Component& component) {
    // A seat whose car is destroyed looks for its car again on the next frame.
    for (Seat& s : driving_)
        if (static_cast<const platform::Component*>(s.controller) == &component) s = Seat{s.tag, s.horizontal, s.vertical};
}

void Autopilot::refresh_path() {
    platform::Scene* scene = engine_.scene();
    if (scene == scene_) return;
    scene_ = scene;
    nodes_.clear();
    for (Seat& s : driving_) s = Seat{s.tag, s.horizontal, s.vertical};
    if (!scene) return;
    // A race's driving line keeps to the road; the bot's waypoints stand ahead of it, off the road
    // in bends. Where there is no driving line the waypoints are on the road (the proving ground).
    platform::SceneObject* path = scene->find("DrivingLine");
    if (!path) path = scene->find("Waypoints");
    if (path) nodes_ = CarAIMovement::collect_waypoints(*path);
    // The radius of the circle through each waypoint and its neighbours: how sharply the path bends.
    bend_radius_.assign(nodes_.size(), max_radius);
    for (std::size_t i = 0; i < nodes_.size() && nodes_.size() >= 3; ++i) {
        const platform::Vec3 a = nodes_[(i + nodes_.size() - 1) % nodes_.size()]->position();
        const platform::Vec3 b = nodes_[i]->position();
        const platform::Vec3 c = nodes_[(i + 1) % nodes_.size()]->position();
        const float twice_area = glm::length(glm::cross(b - a, c - a));
        if (twice_area > 1e-4f)
            bend_radius_[i] = std::clamp(glm::distance(a, b) * glm::distance(b, c) * glm::distance(c, a) / (2.0f * twice_area),
                                         min_radius, max_radius);
    }
}

bool Autopilot::find_car(Seat& seat) const {
    if (seat.car && seat.car->active_in_hierarchy() && seat.controller) return true;
    seat.car = nullptr;
    seat.controller = nullptr;
    seat.body = nullptr;
    // The seat's car is the active one of its tag: a holder keeps the other 23 inactive.
    scene_->for_each_object([&](platform::SceneObject& o) {
        if (seat.car || o.tag() != seat.tag || !o.active_in_hierarchy()) return;
        if (auto* controller = o.get<platform::Drive>()) {
            seat.car = &o;
            seat.controller = controller;
            seat.body = o.get<platform::RigidBody>();
        }
    });
    if (!seat.car) return false;
    // Join the loop at the nearest waypoint: the car may be anywhere when the autopilot takes over.
    // The first waypoint stands in when no distance compares (a pose that is not a number).
    seat.node = 0;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const float d = glm::distance(nodes_[i]->position(), seat.car->position());
        if (d < best) best = d, seat.node = static_cast<int>(i);
    }
    return true;
}

void Autopilot::feed_axes(platform::AxisFrame& frame) {
    refresh_path();
    if (!scene_ || nodes_.empty()) return;
    const float dt = engine_.clock().delta_time();
    for (Seat& seat : driving_)
        if (find_car(seat)) drive(seat, frame, dt);
}

void Autopilot::drive(Seat& seat, platform::AxisFrame& frame, float dt) {
    platform::SceneObject& car = *seat.car;
    // A car whose pose is not a number has nowhere to be steered from; the physics puts it back.
    const platform::Vec3 here = car.position();
    if (!std::isfinite(here.x) || !std::isfinite(here.y) || !std::isfinite(here.z)) return;
    // On to the next waypoint once within reach of this one, as the bot does, or once past it
    // along the path: a car that ran wide must not turn back for a waypoint it has left behind.
    const int count = static_cast<int>(nodes_.size());
    for (int passed = 0; passed < count; ++passed) {
        const platform::Vec3 at = nodes_[static_cast<std::size_t>(seat.node)]->position();
        const platform::Vec3 next = nodes_[static_cast<std::size_t>((seat.node + 1) % count)]->position();
        const bool reached = glm::distance(car.position(), at) < reach_distance;
        const bool past = glm::dot(car.position() - at, next - at) > 0.0f;
        if (!reached && !past) break;
        seat.node = (seat.node + 1) % count;
    }

    const platform::Vec3 r = car.inverse_transform_point(nodes_[static_cast<std::size_t>(seat.node)]->position());
    const float length = glm::length(r);
    float side = length > 0.0f ? r.x / length : 0.0f;  // the bot's pursuit ratio, -1 to 1
    // A waypoint behind (after a spin) reads as almost straight on to the ratio, which would drive
    // the car on the wrong way round: turn round at full lock instead.
    if (r.z < 0.0f) side = r.x < 0.0f ? -1.0f : 1.0f;
    const float max_angle = std::max(seat.controller->full_lock(), 1.0f);
    float target_steering = side * steer_angle / max_angle;
    // Catch a slide: with the tail out, point the front wheels down the way the car is going, as a
    // driver counter-steers; without it a loose rear spins the car at every hairpin.
    if (seat.body) {
        const platform::Vec3 v = car.inverse_transform_direction(seat.body->velocity());
        if (v.z > countersteer_speed) {
            const float slip = glm::degrees(std::atan2(v.x, v.z));
            if (std::abs(slip) > countersteer_slip) target_steering += (slip - std::copysign(countersteer_slip, slip)) / max_angle;
        }
    }
    target_steering = std::clamp(target_steering, -1.0f, 1.0f);
    // Steering moves at a hand's pace, not in one jump, which would throw the car into a spin.
    const float step = steer_rate * dt;
    seat.steering += std::clamp(target_steering - seat.steering, -step, step);
    float steering = seat.steering;

    // Speed: each waypoint within braking distance sets a limit, from how sharply the path bends
    // there, raised by what braking can take off on the road before it.
    const float speed = seat.controller->speed();
    const float speed_ms = std::abs(speed) / platform::kmh_per_ms;
    const float look = std::max(look_min, speed_ms * speed_ms / (2.0f * braking) + look_margin);
    float wanted = top_speed / platform::kmh_per_ms;
    float along = glm::distance(car.position(), nodes_[static_cast<std::size_t>(seat.node)]->position());
    for (std::size_t k = 0; k < nodes_.size() && along <= look; ++k) {
        const std::size_t j = (static_cast<std::size_t>(seat.node) + k) % nodes_.size();
        const float corner = std::sqrt(cornering * bend_radius_[j]);
        wanted = std::min(wanted, std::sqrt(corner * corner + 2.0f * braking * std::max(along - look_margin, 0.0f)));
        along += glm::distance(nodes_[j]->position(), nodes_[(j + 1) % nodes_.size()]->position());
    }
    // And the circle from where the car is, as it heads, to the waypoint it chases: a car that ran
    // wide has a tighter turn to make than the road.
    if (length > 0.0f) {
        const float d = glm::length(platform::Vec2(r.x, r.z));
        const float radius = r.z <= 0.0f ? min_radius : std::max(d * d / (2.0f * std::max(std::abs(r.x), 1e-3f)), min_radius);
        wanted = std::min(wanted, std::sqrt(cornering * radius));
    }
    wanted = std::max(wanted * platform::kmh_per_ms, crawl_speed);
    float vertical = speed < wanted ? 1.0f : speed > wanted + brake_margin ? -1.0f : 0.0f;
    // Off the throttle while the tail steps out, as a driver would.
    if (seat.controller->rear_slide() > slide_lift) vertical = std::min(vertical, 0.0f);

    if (seat.backing_for > 0.0f) {
        seat.backing_for -= dt;
        steering = -steering;
        vertical = -1.0f;
    } else {
        seat.stuck_for = vertical > 0.0f && std::abs(speed) < stuck_speed ? seat.stuck_for + dt : 0.0f;
        if (seat.stuck_for > stuck_after) {
            seat.stuck_for = 0.0f;
            seat.backing_for = back_out_for;
        }
    }
    frame.feed(seat.horizontal, steering);
    frame.feed(seat.vertical, vertical);
}

}  // namespace splitrace::vehicles
