// The autopilot: drives player seats for scenarios, benchmarks and a demo mode by feeding their
// input axes, exactly as a player would, with the bot's pursuit steering along the active scene's
// waypoint loop. It only writes axes ("Horizontal"/"Vertical" for "player1", "Horizontal1"/
// "Vertical1" for "player2"); it never moves a car. Owned by the engine as a service; it joins the
// engine's input sources when made and leaves them when destroyed. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"

namespace splitrace::platform {
class RigidBody;
class SceneObject;
class Drive;
}  // namespace splitrace::platform

namespace splitrace::vehicles {

class Autopilot : public platform::EngineService, public platform::AxisSource {
public:
    explicit Autopilot(platform::Engine& engine);
    ~Autopilot() override;
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // The seats to drive, "player1" and/or "player2"; any other name is ignored. Empty stops it.
    void set_seats(std::vector<std::string> seats);
    const std::vector<std::string>& seats() const { return seats_; }

    // --- tuning
    float steer_angle = 45.0f;     // degrees of wheel for a waypoint straight to the side, as the bot
    float top_speed = 130.0f;      // km/h held on straights
    float cornering = 6.0f;        // m/s² of sideways grip it plans corners with
    float braking = 6.0f;          // m/s² of braking it plans with
    // Metres to a waypoint that count as reaching it. Shorter than the bot's 50, so the autopilot
    // keeps to the road between barriers instead of cutting across the corners.
    float reach_distance = 20.0f;

    void feed_axes(platform::AxisFrame& frame) override;
    void scene_closing(platform::Engine& engine, platform::Scene& scene) override;
    void component_destroyed(platform::Engine& engine, const platform::Component& component) override;

private:
    struct Seat {
        std::string tag;
        std::string horizontal;
        std::string vertical;
        platform::SceneObject* car = nullptr;
        platform::Drive* controller = nullptr;  // the car found as any drive
        const platform::RigidBody* body = nullptr;  // read for the slide the car is in
        int node = -1;            // waypoint being chased; -1 until the car is found
        float stuck_for = 0.0f;   // seconds with the throttle open and the car not moving
        float backing_for = 0.0f; // seconds left of backing out after getting stuck
        float steering = 0.0f;    // the steering fed last
    };

    void drive(Seat& seat, platform::AxisFrame& frame, float dt);
    bool find_car(Seat& seat) const;
    void refresh_path();

    platform::Engine& engine_;
    std::vector<std::string> seats_;
    std::vector<Seat> driving_;
    platform::Scene* scene_ = nullptr;  // the scene the cached cars and waypoints belong to
    std::vector<platform::SceneObject*> nodes_;
    std::vector<float> bend_radius_;  // metres, per waypoint
};

}  // namespace splitrace::vehicles
