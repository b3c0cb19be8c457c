// The arcade body drives on a real physics body: the push ignores the stick's travel, the sideways
// slide is wiped out every tick, and the sideways mover sets the whole velocity outright.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/collider.h"
#include "platform/rigid_body.h"
#include "scenes/proving_ground.h"
#include "support/headless_scene.h"
#include "vehicles/CarRGControl.h"
#include "vehicles/NewCarDrive.h"

namespace splitrace {
namespace {

using platform::Vec3;

struct ArcadeRig {
    ArcadeRig() {
        body.mass = 1000.0f;
        body.use_gravity = false;  // floating: only the drive's forces act
        car.add<platform::Collider>().set_box(Vec3(2.0f, 1.0f, 4.0f));
        drive.speed = 500.0f;
        drive.turnspeed = 300.0f;
    }
    splitrace::testing::HeadlessScene scene;
    platform::SceneObject& car = scene.add_object("Car");
    platform::RigidBody& body = car.add<platform::RigidBody>();
    vehicles::NewCarDrive& drive = car.add<vehicles::NewCarDrive>();
};

TEST(NewCarDrive, PushesAsHardAtAnyTravelOfTheStick) {
    float speeds[2];
    const float travel[2] = {0.01f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        ArcadeRig rig;
        rig.scene.input().hold_axis("Vertical", travel[i]);
        rig.scene.run_frames(50);
        speeds[i] = rig.body.velocity().z;
    }
    EXPECT_NEAR(speeds[0], 5.0f, 0.15f) << "5000 N on 1000 kg for about a second";
    EXPECT_FLOAT_EQ(speeds[0], speeds[1]);
}

TEST(NewCarDrive, WipesOutTheSidewaysSlideAndKeepsTheRest) {
    ArcadeRig rig;
    rig.drive.GravityMultiplier = 100.0f;  // 1000 N down
    rig.car.set_rotation(platform::euler_degrees(0.0f, 90.0f, 0.0f));  // facing +x: its right is -z
    rig.scene.run_frames(1);
    rig.body.set_velocity(Vec3(3.0f, 2.0f, 5.0f));  // forward 3, up 2, sliding 5 to its left
    rig.scene.run_frames(1);
    const Vec3 v = rig.body.velocity();
    EXPECT_NEAR(v.z, 0.0f, 1e-4f) << "no sideways speed left";
    EXPECT_NEAR(v.x, 3.0f, 1e-3f) << "forward kept";
    EXPECT_NEAR(v.y, 2.0f - 1000.0f / 1000.0f * 0.02f, 1e-3f) << "vertical kept, less the extra downward force";
}

TEST(NewCarDrive, TurnsByTheSignOfTheHorizontalAxis) {
    for (const float h : {-1.0f, -0.05f, 1.0f}) {
        SCOPED_TRACE(h);
        ArcadeRig rig;
        rig.scene.input().hold_axis("Horizontal", h);
        rig.scene.run_frames(10);
        const float yaw = rig.body.angular_velocity().y;
        EXPECT_GT(std::abs(yaw), 0.01f);
        EXPECT_EQ(yaw > 0.0f, h > 0.0f) << "positive about its own up axis turns right";
    }
    ArcadeRig still;
    still.scene.run_frames(10);
    EXPECT_FLOAT_EQ(still.body.angular_velocity().y, 0.0f) << "at rest, no turn";
}

TEST(CarRGControl, SetsTheWholeVelocityToThirtyAlongXOrStopsDead) {
    struct Case {
        float horizontal;
        float x;
    };
    for (const Case c : {Case{0.2f, 30.0f}, Case{-1.0f, -30.0f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(c.horizontal);
        splitrace::testing::HeadlessScene scene;
        platform::SceneObject& mover = scene.add_object("Mover");
        mover.set_rotation(platform::euler_degrees(0.0f, 45.0f, 0.0f));  // whatever its heading
        auto& body = mover.add<platform::RigidBody>();
        mover.add<vehicles::CarRGControl>();
        scene.run_frames(1);
        body.set_velocity(Vec3(4.0f, -6.0f, 9.0f));
        scene.input().hold_axis("Horizontal", c.horizontal);
        scene.input().hold_axis("Vertical", 1.0f);  // read, and used for nothing
        scene.clock().set_time_scale(0.0f);  // read the velocity the frame set, before any step
        scene.run_frames(1);
        EXPECT_EQ(body.velocity(), Vec3(c.x, 0.0f, 0.0f));
    }
}

}  // namespace
}  // namespace splitrace
