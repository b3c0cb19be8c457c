// The speed readout: the car's speed as a whole number of km/h followed by " KPH" on a label,
// refreshed every physics tick.
#pragma once

#include <string>

#include "platform/component.h"

namespace splitrace::platform {
class RigidBody;
class TextLabel;
}  // namespace splitrace::platform

namespace splitrace::vehicles {

class Speedometer : public platform::Component {
public:
    platform::TextLabel* txt = nullptr;  // set by the scene: the seat's speed label

    // "58 KPH" for 57.5 km/h: the nearest whole number, halves away from zero.
    static std::string format(float kmh);

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void physics_tick() override;

private:
    platform::RigidBody* rb = nullptr;
    float a = 0.0f;  // km/h last shown
};

}  // namespace splitrace::vehicles
