// The bot driver: a pursuit driver that steers the front wheels towards the current waypoint of a
// closed loop, drives all four wheels while below its speed cap and moves on to the next waypoint
// once within 50 metres of the current one. No brakes, no reverse, no recovery: the fall, flip and
// hazard components act on the bot like on any car that carries them.
#pragma once

#include <vector>

#include "platform/drive.h"

namespace splitrace::platform {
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
    // wheel turns backwards; `maxSpeed` is in the same unit.
    float currentSpeed = 0.0f;
    float maxSpeed = 100.0f;

    // The active objects under `path` in depth-first pre-order (a waypoint, its subtree, then its
    // next sibling), `path` itself left out; an inactive object hides its whole subtree.
    static std::vector<platform::SceneObject*> collect_waypoints(const platform::SceneObject& path);

    const std::vector<platform::SceneObject*>& waypoints() const { return nodes; }
    int current_node() const { return currentNode; }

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

    std::vector<platform::SceneObject*> nodes;  // built once at start
    int currentNode = 0;
};

}  // namespace splitrace::vehicles
