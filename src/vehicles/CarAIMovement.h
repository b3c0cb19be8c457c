// The bot driver: a pursuit driver that steers the front wheels towards the current waypoint of a
// closed loop, drives all four wheels while below its speed cap and moves on to the next waypoint
// once within 50 metres of the current one. Where the scene asks it to, it slows (braking) for the
// bend ahead, read from the headings of the waypoints coming up. A bot that stops (against a
// barrier, tipped onto two wheels) backs out at the opposite lock and drives on; one that still
// cannot get away is set back on its wheels where it stands, facing its waypoint. The fall, flip
// and hazard components act on the bot like on any car that carries them.
#pragma once

#include <vector>

#include "platform/drive.h"

namespace splitrace::platform {
class RigidBody;
class WheelCollider;
}

namespace splitrace::vehicles {

class CarAIMovement : public platform::Drive {
public:
    static constexpr float reach_distance = 50.0f;  // metres to a waypoint that count as reaching it

    platform::SceneObject* path = nullptr;  // its active descendants, in order, are the waypoints
    float maxSteerAngle = 45.0f;            // degrees, for a waypoint straight to the side
    platform::WheelCollider* wheelFL = nullptr;
    platform::WheelCollider* wheelFR = nullptr;
    platform::WheelCollider* wheelBL = nullptr;
    platform::WheelCollider* wheelBR = nullptr;
    float maxMotorTorque = 80.0f;  // N·m on every wheel while below the cap
    // Ten times the front-left rim speed in km/h (the divisor is 100, not 1000), negative while that
    // wheel turns backwards; `maxSpeed` is in the same unit. While the front-left wheel is in the
    // air, where it spins freely, the mean rim speed of the wheels on the ground stands in.
    float currentSpeed = 0.0f;
    float maxSpeed = 100.0f;
    // The cap before a bend is `maxSpeed` ÷ (1 + `bendSlowing` × the radians the waypoints turn
    // over the next `bendLookahead` of them); above it the bot brakes with `brakeTorque` on every
    // wheel. 0 keeps the cap flat and the brakes off.
    float bendSlowing = 0.0f;
    int bendLookahead = 8;
    float brakeTorque = 1500.0f;  // N·m per wheel

    // The active objects under `path` in depth-first pre-order (a waypoint, its subtree, then its
    // next sibling), `path` itself left out; an inactive object hides its whole subtree.
    static std::vector<platform::SceneObject*> collect_waypoints(const platform::SceneObject& path);

    const std::vector<platform::SceneObject*>& waypoints() const { return nodes; }
    int current_node() const { return currentNode; }
    // The speed cap for the bend ahead, in the unit of `currentSpeed`.
    float bend_cap() const;
    bool backing_out() const { return backingFor > 0.0f; }

    // The bot drives itself: it takes no moves, and reports like any other car.
    void move(float, float, float, float) override {}
    float engine_rpm() const override;  // the front-left wheel's: the bot has no engine model
    int current_gear() const override { return 1; }
    float full_lock() const override { return maxSteerAngle; }
    float rear_slide() const override { return most_sideways_slip({wheelBL, wheelBR}); }

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void physics_tick() override;

private:
    void ApplySteer();
    void Drive();
    void CheckWaypointDistance();
    void measure_speed();
    void watch_for_stuck();
    void set_back_on_wheels();

    platform::RigidBody* body = nullptr;        // the bot's own, found at start
    std::vector<platform::SceneObject*> nodes;  // built once at start
    int currentNode = 0;
    float stuckFor = 0.0f;    // seconds driving without getting anywhere
    float backingFor = 0.0f;  // seconds left of backing out
    int backOuts = 0;         // backing out since the bot last got going
    float steer = 0.0f;       // the steer angle set last, degrees
};

}  // namespace splitrace::vehicles
