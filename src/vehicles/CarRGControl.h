// A sideways mover: every frame it sets the body's whole velocity outright, 30 m/s along world x
// the way player 1's horizontal axis points, or a dead stop with the axis at rest. For a car that
// only dodges from lane to lane.
#pragma once

#include "platform/drive.h"

namespace splitrace::vehicles {

class CarRGControl : public platform::Drive {
public:
    static constexpr float side_speed = 30.0f;  // m/s

    void move(float steering, float acceleration, float footbrake, float handbrake) override;

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    float horizon = 0.0f;
    float verti = 0.0f;  // read every frame, used for nothing else
    platform::RigidBody* rg = nullptr;
    std::optional<platform::DriveMove> last_move_;
};

}  // namespace splitrace::vehicles
