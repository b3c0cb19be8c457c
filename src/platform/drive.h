// The drive interface every vehicle controller implements: a move in (steering, throttle, footbrake,
// handbrake) and speed, engine rpm and gear out. The player's controls, the autopilot, the readouts
// and the cameras find a vehicle's controller as a Drive, so a car on four wheels, a motorbike or an
// arcade body drive are all driven and read the same way. A component on the vehicle's root;
// main thread only.
#pragma once

#include <initializer_list>
#include <optional>

#include "platform/component.h"

namespace splitrace::platform {

class RigidBody;
class WheelCollider;

// One move, as the player's controls and the autopilot give it.
struct DriveMove {
    float steering = 0.0f;      // -1 (full left) to 1 (full right)
    float acceleration = 0.0f;  // throttle, its positive part counts
    float footbrake = 0.0f;     // brake, then reverse, its negative part counts
    float handbrake = 0.0f;     // 0 to 1
};

class Drive : public Component {
public:
    // The move operation. A controller that reads its own axes drives by this move instead of
    // them for its next physics tick; the vehicle controller applies it at once.
    virtual void move(float steering, float acceleration, float footbrake, float handbrake) = 0;

    // km/h along the vehicle's forward axis, negative backwards.
    virtual float speed() const;
    // Engine revolutions per minute; a drive without an engine reports its driven wheels' rpm, or 0.
    virtual float engine_rpm() const { return 0.0f; }
    // 1 and up forward, -1 in reverse, 0 for a drive without a gearbox.
    virtual int current_gear() const { return 0; }
    // Degrees the steered wheels turn at full steering: what a driver divides a wanted wheel angle
    // by to get a steering input. Drives without steered wheels turn by the sign of the steering.
    virtual float full_lock() const { return 45.0f; }
    // m/s the rear tyres slide sideways, the most of them: a driver lifts off while the tail is out.
    virtual float rear_slide() const { return 0.0f; }

    // The vehicle's body: the nearest rigid body at or above this component's object.
    RigidBody* body() const;

protected:
    // The move given since the last physics tick, once: for controllers that otherwise read axes.
    std::optional<DriveMove> take_move();
    void keep_move(float steering, float acceleration, float footbrake, float handbrake);
    // The largest sideways slide among the grounded `wheels` (null ones skipped), m/s.
    static float most_sideways_slip(std::initializer_list<const WheelCollider*> wheels);

private:
    mutable RigidBody* body_ = nullptr;
    std::optional<DriveMove> move_;
};

}  // namespace splitrace::platform
