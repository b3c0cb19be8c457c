// A follow camera: every physics step it eases towards a point fixed in the followed car's own axes
// and turns to face the car. A race's cameras meet the first car they are given at rest, already at
// that point and facing the car, so the race opens on the car and not on a swoop in from wherever
// the camera stood; a later change of car glides. This one keeps world down as its up, so its picture is upside down;
// player 1 in the two-player race sits across the phone from player 2 and sees it the right way up.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace {

class CameraMotor : public platform::Component {
public:
    CameraMotor() : CameraMotor(-platform::world_up) {}

    // The car to chase; car-enablers rewrite it every frame. While null the camera stays put.
    platform::SceneObject* objectToFollow = nullptr;
    // Where the camera wants to be in the car's axes: x right, y up, z forward (negative: behind).
    platform::Vec3 offset{0.0f};
    float followSpeed = 10.0f;  // per second: fraction of the remaining distance closed per second
    float lookSpeed = 10.0f;    // per second: the same for the remaining turn
    // Set in the scene: the first car given stands the camera at its goal point, facing the car.
    bool settles_on_first_car = false;

    // Stands the camera where it rests behind a car at this pose, facing it: for a scene to place a
    // camera before it has a car (the city's cameras while the players pick). Leaves the first car
    // it is given to be met at rest all the same.
    void rest_behind(platform::Vec3 car_position, platform::Quat car_rotation);

    const platform::TypeInfo& type_info() const override;

protected:
    explicit CameraMotor(platform::Vec3 up_hint) : up_hint_(up_hint) {}
    // The twins share one table of fields under their own class names.
    static platform::TypeInfo describe_fields(std::string name);

    void physics_tick() override;
    // The car-enablers name the car in the frame ticks: the first one is met here, before the frame
    // is drawn.
    void late_frame_tick() override;

private:
    void LookAtTarget();
    void MoveToTarget();
    platform::Vec3 goal_point() const;
    void stand_at(platform::Vec3 at, platform::Vec3 car_position);
    void settle_on_first_car();

    platform::Vec3 up_hint_;
    bool settled_ = false;
};

}  // namespace splitrace
