// Follow cameras: the goal point in the car's own axes, the clamped easing rates, the roll between the
// twins, and the physics-rate stepping.
#include <gtest/gtest.h>

#include "cameras/CameraMotor.h"
#include "cameras/CameraMotor1.h"
#include "platform/clock.h"
#include "platform/reflection.h"
#include "support/headless_scene.h"

namespace splitrace {
namespace {

using platform::Quat;
using platform::Vec3;

// The motion tests set up a headless scene, place the car, choose the motor's rates, run physics
// ticks and read the camera's pose back. They share one figure: the part of a gap closed per tick
// is rate x step, held between 0 and 1, so the default rate of 10 closes 0.2 and snap_speed closes
// the whole gap. Tests about where the goal lies snap onto it; tests about easing count ticks and
// expect 1 - 0.8^ticks. The last test runs no tick and checks the field tables instead.
constexpr float step = platform::Clock::physics_step;
constexpr float snap_speed = 1.0f / step;  // rate x step == 1: lands on the goal each tick

// Compares axis by axis, so a failure shows which axis is off. A tolerance of 0 demands exact
// equality, which the standing-still test relies on.
void expect_near(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// inverse(a) * b is the turn that leads from a to b, so its angle measures how far apart the two
// facings are, whatever the axis. The product is normalised because rounding can pull it off unit
// length, and glm::angle expects a unit quaternion.
float angle_between_degrees(const Quat& a, const Quat& b) {
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

// A car and a follow camera; each frame of one step length runs exactly one physics tick.
template <class Motor = CameraMotor1>
struct FollowRig {
    // Members are initialised in the order they are declared: the scene must come first because
    // the objects are made from it, and the camera must precede the motor that is added to it.
    testing::HeadlessScene scene;
    platform::SceneObject& car = scene.add_object("Car", "player1");
    platform::SceneObject& camera = scene.add_object("Camera");
    Motor& motor = camera.add<Motor>();
    FollowRig() { motor.objectToFollow = &car; }
    void tick(int n = 1) { scene.run_frames(n, step); }
};

// The offset is turned by the car's full rotation and then added to its position. For the car at
// (10, 1, 3) facing +x, (0, 2, -5) turns into (-5, 2, 0) and the goal is (5, 3, 3). The roof and
// nose-down cases would fail if heading alone were used.
TEST(CameraMotor, GoalPointSwingsWithTheCarsHeadingPitchAndRoll) {
    struct Case {
        const char* what;
        Vec3 car_position;
        Vec3 car_euler;  // pitch, heading, roll
        Vec3 goal;
    };
    const Case cases[] = {
        {"facing +z", {0, 0, 0}, {0, 0, 0}, {0, 2, -5}},
        {"turned 90 right, facing +x", {0, 0, 0}, {0, 90, 0}, {-5, 2, 0}},
        {"turned round, facing -z", {0, 0, 0}, {0, 180, 0}, {0, 2, 5}},
        {"elsewhere, facing +x", {10, 1, 3}, {0, 90, 0}, {5, 3, 3}},
        {"on its roof", {0, 0, 0}, {0, 0, 180}, {0, -2, -5}},
        {"nose down 90", {0, 0, 0}, {90, 0, 0}, {0, 5, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig per case puts the camera back at the origin, so no case starts from the pose
        // another one left.
        FollowRig rig;
        rig.motor.offset = {0, 2, -5};
        rig.motor.followSpeed = snap_speed;
        rig.car.set_position(c.car_position);
        rig.car.set_euler_angles(c.car_euler);
        rig.tick();
        expect_near(rig.camera.position(), c.goal);
    }
}

// The second tick fails if the turned offset is worked out once and kept: the car only rotates, so
// the goal moves purely through its new heading.
TEST(CameraMotor, GoalFollowsTheCarAfterATurn) {
    FollowRig rig;
    rig.motor.offset = {0, 2, -5};
    rig.motor.followSpeed = snap_speed;
    rig.tick();
    expect_near(rig.camera.position(), {0, 2, -5});
    rig.car.set_euler_angles({0, 90, 0});
    rig.tick();
    expect_near(rig.camera.position(), {-5, 2, 0});
}

TEST(CameraMotor, FollowRateIsClampedToTheWholeGap) {
    struct Case {
        const char* what;
        float followSpeed;
        float covered;  // fraction of the 10 m gap closed in one tick
    };
    const Case cases[] = {
        {"default 10: a fifth", 10.0f, 0.2f},
        {"rate x step == 1: onto the goal", snap_speed, 1.0f},
        {"rate x step > 1: onto the goal, no overshoot", 500.0f, 1.0f},
        {"zero: stays", 0.0f, 0.0f},
        {"negative: stays", -10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowRig rig;
        rig.car.set_position({10, 0, 0});
        rig.motor.followSpeed = c.followSpeed;
        rig.tick();
        // The camera starts at the origin and the offset is left at zero, so the gap is the car's
        // x of 10 and the default rate lands on x = 2.
        expect_near(rig.camera.position(), {10 * c.covered, 0, 0});
    }
}

TEST(CameraMotor, LookRateIsClampedAndBlendsLinearlyAlongTheShorterArc) {
    struct Case {
        const char* what;
        float lookSpeed;
        float degrees;  // turned in one tick towards a goal 90 degrees away
    };
    // A constant-speed spherical blend would give 0.2 x 90 = 18 degrees for the default rate, well
    // outside the tolerance, so the first row pins the linear blend.
    const Case cases[] = {
        // Normalised linear blend by 0.2 of a 90 degree turn: 2 atan(0.2 sin45 / (0.8 + 0.2 cos45)).
        {"default 10", 10.0f, 17.0866f},
        {"rate x step == 1: faces the car", snap_speed, 90.0f},
        {"rate x step > 1: faces the car", 1000.0f, 90.0f},
        {"zero: keeps its facing", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowRig rig;
        // With no movement the camera stays at the origin and the goal stays exactly 90 degrees
        // away; otherwise the expected angles would shift.
        rig.motor.followSpeed = 0.0f;
        rig.motor.lookSpeed = c.lookSpeed;
        rig.car.set_position({10, 0, 0});  // 90 degrees to the right of the camera's +z
        rig.tick();
        EXPECT_NEAR(angle_between_degrees(platform::identity_rotation(), rig.camera.rotation()), c.degrees, 1e-3f);
        EXPECT_NEAR(rig.camera.euler_angles().y, c.degrees, 1e-3f);  // a turn about up, no tilt or roll
    }
}

TEST(CameraMotor, SnappingLookFacesAMovingCarEveryTick) {
    FollowRig rig;
    rig.motor.followSpeed = 0.0f;
    rig.motor.lookSpeed = snap_speed;
    rig.camera.set_position({0, 3, 0});
    // The points lie below and above the camera's height of 3 and on different sides, but none
    // directly over or under it, where the look direction would run parallel to up and leave the
    // roll undefined.
    const Vec3 path[] = {{10, 0, 0}, {0, 0, 10}, {-4, 8, -4}, {0, 0, -10}};
    for (const Vec3& p : path) {
        rig.car.set_position(p);
        rig.tick();
        expect_near(rig.camera.forward(), glm::normalize(p - Vec3(0, 3, 0)));
        EXPECT_GT(rig.camera.up().y, 0.0f);  // upright camera: up leans to world up
    }
}

TEST(CameraMotor, RotationGoalUsesThePositionBeforeTheMove) {
    FollowRig rig;
    rig.motor.offset = {10, 0, 0};  // to the car's right
    rig.motor.followSpeed = snap_speed;
    rig.motor.lookSpeed = snap_speed;
    rig.camera.set_position({0, 0, -10});
    rig.tick();
    expect_near(rig.camera.position(), {10, 0, 0});
    // Aimed from (0, 0, -10), where it stood: along +z, not along -x from where it ended up.
    expect_near(rig.camera.forward(), {0, 0, 1});
    // By the second tick the camera already stands at (10, 0, 0), so aiming from there at the car
    // in the origin gives -x. The look direction therefore trails the move by one tick.
    rig.tick();
    expect_near(rig.camera.forward(), {-1, 0, 0});
}

TEST(CameraMotor, TwinsReachTheSamePlaceRolledHalfATurnApart) {
    testing::HeadlessScene scene;
    platform::SceneObject& car = scene.add_object("Car", "player1");
    car.set_position({4, 0, 12});
    car.set_euler_angles({0, 30, 0});
    platform::SceneObject& down_camera = scene.add_object("Player1Camera");
    platform::SceneObject& up_camera = scene.add_object("Player2Camera");
    CameraMotor& down = down_camera.add<CameraMotor>();
    CameraMotor1& up = up_camera.add<CameraMotor1>();
    // Both motors get their settings through the base type, so the twins differ in nothing but
    // their class.
    for (CameraMotor* motor : {&down, static_cast<CameraMotor*>(&up)}) {
        motor->objectToFollow = &car;
        motor->offset = {0, 2, -5};
    }
    // Three seconds are about 150 ticks, and 0.8^150 is near 3e-15, so what remains of the gap is
    // float rounding.
    scene.run_seconds(3.0f, step);  // settled: the gap shrinks by 0.8 each tick

    expect_near(down_camera.position(), up_camera.position(), 1e-5f);
    expect_near(up_camera.position(), car.transform_point({0, 2, -5}), 1e-3f);
    expect_near(down_camera.forward(), up_camera.forward(), 1e-4f);
    expect_near(up_camera.forward(), glm::normalize(car.position() - up_camera.position()), 1e-3f);
    EXPECT_GT(up_camera.up().y, 0.9f);
    expect_near(down_camera.up(), -up_camera.up(), 1e-4f);
    // The rotation between them is a half turn about the viewing direction.
    const Quat between = glm::inverse(up_camera.rotation()) * down_camera.rotation();
    // A half turn about the local z axis is a quaternion with z of 1 or -1 and the rest 0. Both
    // signs mean the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(between.z), 1.0f, 1e-4f);
    EXPECT_NEAR(angle_between_degrees(up_camera.rotation(), down_camera.rotation()), 180.0f, 1e-2f);
}

TEST(CameraMotor, UnsetTargetLeavesTheCameraStill) {
    FollowRig rig;
    const Vec3 start{1, 2, 3};
    const Quat facing = platform::euler_degrees(10, 20, 30);
    rig.camera.set_pose(start, facing);
    rig.motor.objectToFollow = nullptr;
    rig.tick(10);
    expect_near(rig.camera.position(), start, 0.0f);
    EXPECT_EQ(rig.camera.rotation(), facing);

    // Cleared after following a while: it stops where it is.
    rig.motor.objectToFollow = &rig.car;
    rig.car.set_position({0, 0, 50});
    // Three ticks close 1 - 0.8^3 = 0.488 of the gap, so the camera is still well short of the car
    // when the target is cleared, and any further motion would show.
    rig.tick(3);
    const Vec3 stopped = rig.camera.position();
    rig.motor.objectToFollow = nullptr;
    rig.tick(10);
    expect_near(rig.camera.position(), stopped, 0.0f);
}

TEST(CameraMotor, ANewTargetIsReachedByGlidingNotSnapping) {
    FollowRig rig;
    rig.motor.followSpeed = 10.0f;
    // Settles the camera on the first car at the origin, so that the next tick has a known gap of
    // 20 and covers 0.2 x 20 = 4.
    rig.tick(200);
    expect_near(rig.camera.position(), {0, 0, 0});
    platform::SceneObject& other = rig.scene.add_object("OtherCar", "player1");
    other.set_position({0, 0, 20});
    rig.motor.objectToFollow = &other;
    rig.tick();
    expect_near(rig.camera.position(), {0, 0, 4});
}

// A race's camera meets its first car at rest, given in a frame tick as the car-enablers give it:
// before that frame is drawn it stands at the goal point facing the car; a second car still glides.
TEST(CameraMotor, ARaceCameraMeetsItsFirstCarAtRestAndGlidesToTheNext) {
    FollowRig rig;
    rig.motor.objectToFollow = nullptr;
    rig.motor.settles_on_first_car = true;
    rig.motor.offset = {0, 3, -7};
    rig.car.set_pose({40, 0, 60}, platform::euler_degrees(0, 90, 0));
    rig.tick();
    expect_near(rig.camera.position(), {0, 0, 0});
    rig.motor.objectToFollow = &rig.car;  // as in a frame tick, after this frame's physics
    rig.scene.run_frames(1, 0.0f);
    expect_near(rig.camera.position(), {33, 3, 60});
    expect_near(rig.camera.forward(), glm::normalize(Vec3(7, -3, 0)));
    rig.tick(5);
    expect_near(rig.camera.position(), {33, 3, 60});

    platform::SceneObject& other = rig.scene.add_object("OtherCar", "player1");
    other.set_pose({33, 0, 80}, platform::euler_degrees(0, 90, 0));
    rig.motor.objectToFollow = &other;
    rig.tick();
    expect_near(rig.camera.position(), {31.6f, 3, 64});  // a fifth of the way to (26, 3, 80)
}

TEST(CameraMotor, MovesOnPhysicsStepsNotFrames) {
    struct Case {
        const char* what;
        float time_scale;
        float frame_time;
        int frames;
        float covered;  // fraction of the gap: 1 - 0.8^steps
    };
    // Steps are counted from accumulated scaled time: 0.01 + 0.01 makes one step of 0.02, and 0.04
    // makes two, which leave 0.8 x 0.8 = 0.64 of the gap and cover 0.36.
    const Case cases[] = {
        {"two short frames make one step", 1.0f, 0.01f, 2, 0.2f},
        {"one long frame makes two steps", 1.0f, 0.04f, 1, 0.36f},
        {"paused: no step", 0.0f, 0.02f, 5, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FollowRig rig;
        rig.car.set_position({10, 0, 0});
        rig.scene.clock().set_time_scale(c.time_scale);
        rig.scene.run_frames(c.frames, c.frame_time);
        EXPECT_NEAR(rig.camera.position().x, 10 * c.covered, 1e-4f);
    }
}

TEST(CameraMotor, CameraOnTheCarKeepsItsFacing) {
    FollowRig rig;
    const Quat facing = platform::euler_degrees(0, 45, 0);
    rig.camera.set_rotation(facing);
    // The direction to the car has zero length here, and normalising it would give NaN, so the
    // motor has to leave the rotation as it is.
    rig.tick(5);  // zero offset, camera and car both at the origin
    EXPECT_NEAR(angle_between_degrees(rig.camera.rotation(), facing), 0.0f, 1e-3f);
}

TEST(CameraMotor, TablesNameEachTwinAndTakeTheCarByReference) {
    FollowRig<CameraMotor> rig;
    CameraMotor1& twin = rig.camera.add<CameraMotor1>();
    EXPECT_EQ(rig.motor.type_info().name(), "CameraMotor");
    EXPECT_EQ(twin.type_info().name(), "CameraMotor1");
    const platform::FieldInfo* field = twin.type_info().find_field("objectToFollow");
    // Asserted rather than expected, because the lines below dereference the pointer.
    ASSERT_NE(field, nullptr);
    platform::SceneObject& other = rig.scene.add_object("Other");
    EXPECT_TRUE(field->set(twin, &other));
    EXPECT_EQ(twin.objectToFollow, &other);
    // std::get throws if the value holds another alternative, so this also checks that the table
    // hands the target over as an object pointer.
    EXPECT_EQ(std::get<platform::SceneObject*>(field->get(twin)), &other);
    for (const char* name : {"followSpeed", "lookSpeed"})
        EXPECT_NE(twin.type_info().find_field(name), nullptr) << name;
}

// Scripts and the inspector reach the offset through the reflection table, an axis at a time, on
// both twins.
TEST(CameraMotor, TheOffsetIsInTheReflectionTable) {
    FollowRig<CameraMotor> one;
    FollowRig<CameraMotor1> other;
    for (CameraMotor* motor : {static_cast<CameraMotor*>(&one.motor), static_cast<CameraMotor*>(&other.motor)}) {
        SCOPED_TRACE(motor->type_info().name());
        motor->offset = {1.0f, 2.0f, -5.0f};
        const char* axes[] = {"offset.x", "offset.y", "offset.z"};
        const float values[] = {1.0f, 2.0f, -5.0f};
        for (int i = 0; i < 3; ++i) {
            const platform::FieldInfo* field = motor->type_info().find_field(axes[i]);
            ASSERT_NE(field, nullptr) << axes[i];
            EXPECT_EQ(std::get<float>(field->get(*motor)), values[i]);
        }
        EXPECT_TRUE(motor->type_info().find_field("offset.y")->set(*motor, 3.5f));
        EXPECT_EQ(motor->offset, Vec3(1.0f, 3.5f, -5.0f));
    }
}

}  // namespace
}  // namespace splitrace
