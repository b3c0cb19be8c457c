// Speed-sensitive steering for a car on the vehicle controller: the faster the car, the less its
// front wheels turn at full lock, in three bands (25 degrees below `LowerSpeedLimit`, 10 up to
// `speedLimit`, 3 above), so a flick of the stick at speed does not spin the car.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class RigidBody;
class VehicleController;
}  // namespace splitrace::platform

namespace splitrace::vehicles {

class SterringControl : public platform::Component {
public:
    float speed = 0.0f;            // km/h, last read
    float LowerSpeedLimit = 0.0f;  // km/h: the slow band ends here
    float speedLimit = 0.0f;       // km/h: the fast band starts here

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    platform::VehicleController* carcontroller = nullptr;
    platform::RigidBody* rb = nullptr;
};

}  // namespace splitrace::vehicles
