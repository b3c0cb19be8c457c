// The seats' car-enablers on a car holder, and the traffic spawner's 50-second window.
#include <gtest/gtest.h>

#include "cameras/CameraMotor.h"
#include "cameras/CameraMotor1.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/random.h"
#include "race/CarEnabler.h"
#include "race/CarEnablerP2.h"
#include "race/CarEnablerSinglePlayer.h"
#include "race/CarSpawner.h"
#include "support/headless_scene.h"

namespace splitrace::race {
namespace {

using platform::SceneObject;

// A holder of three inactive cars, its enabler pointing a camera of the seat's class.
template <class Enabler, class Camera>
struct HolderRig {
    // The cars start inactive, so one found active after a frame was switched on by the enabler.
    // The body can already use holder because members with initializers are set up before it runs.
    HolderRig() {
        for (int i = 0; i < 3; ++i) holder.add_child("Car " + std::to_string(i)).set_active(false);
        camera = &scene.add_object("Camera").add<Camera>();
        holder.add<Enabler>().cm = camera;
    }
    bool active(int i) const { return holder.child(static_cast<std::size_t>(i)).active_self(); }
    SceneObject* car(int i) const { return &holder.child(static_cast<std::size_t>(i)); }

    // Keep scene declared above holder: members are initialized in declaration order, and holder's
    // initializer calls into scene.
    splitrace::testing::HeadlessScene scene;
    SceneObject& holder = scene.add_object("CarHolder");
    Camera* camera = nullptr;
};

// Each case gets a rig of its own, because the enabler leaves earlier cars active and a shared
// holder would carry them into the next case.
TEST(CarEnabler, ActivatesTheStoredCarAndPointsTheCameraAtIt) {
    struct Case {
        const char* what;
        bool stored;
        int index;
        int chosen;
    };
    const Case cases[] = {
        {"no choice stored yet", false, 0, 0},
        {"a stored choice", true, 2, 2},
        // A stale or tampered store must not leave the seat without a car: the first one stands in.
        {"a negative index", true, -1, 0},
        {"one past the last car", true, 3, 0},
        {"far past the last car", true, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HolderRig<CarEnabler, CameraMotor> rig;
        if (c.stored) rig.scene.store().set_int("SelectedCar", c.index);
        rig.scene.run_frames(1);
        // Looking at all three cars proves that exactly one came on. With a stored 3, for example,
        // car 0 must be active while cars 1 and 2 stay off.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.active(i), i == c.chosen) << "car " << i;
        EXPECT_EQ(rig.camera->objectToFollow, rig.car(c.chosen));
    }
}

// Both keys are stored with different cars, so an enabler reading the wrong one lights the wrong
// car: the second seat must take 2, the single player 1.
TEST(CarEnabler, EachSeatReadsItsOwnKey) {
    {
        HolderRig<CarEnablerP2, CameraMotor1> rig;
        rig.scene.store().set_int("SelectedCar", 1);
        rig.scene.store().set_int("SelectedCarP2", 2);
        rig.scene.run_frames(1);
        EXPECT_TRUE(rig.active(2));
        EXPECT_FALSE(rig.active(1));
        EXPECT_EQ(rig.camera->objectToFollow, rig.car(2));
    }
    {
        HolderRig<CarEnablerSinglePlayer, CameraMotor1> rig;
        rig.scene.store().set_int("SelectedCar", 1);
        rig.scene.store().set_int("SelectedCarP2", 2);
        rig.scene.run_frames(1);
        EXPECT_TRUE(rig.active(1));
        EXPECT_FALSE(rig.active(2));
        EXPECT_EQ(rig.camera->objectToFollow, rig.car(1));
    }
}

// The enabler only switches cars on. After the stored choice goes from 1 to 2 both are active, and
// only the camera's target tells which is current.
TEST(CarEnabler, WorksEveryFrameNotOnce) {
    HolderRig<CarEnabler, CameraMotor> rig;
    rig.scene.store().set_int("SelectedCar", 1);
    rig.scene.run_frames(1);
    rig.scene.store().set_int("SelectedCar", 2);
    rig.scene.run_frames(1);
    EXPECT_TRUE(rig.active(1)) << "the earlier car stays active";
    EXPECT_TRUE(rig.active(2));
    EXPECT_EQ(rig.camera->objectToFollow, rig.car(2)) << "the camera moves to the new car";

    rig.car(2)->set_active(false);  // another component switches the car off
    rig.scene.run_frames(1);
    EXPECT_TRUE(rig.active(2)) << "active again at the next frame";
}

// Two separate scenes run here: a holder with no child to fall back on, and one with cars but a
// null camera, where car 0 must still come on.
TEST(CarEnabler, HolderWithoutCarsOrCameraDoesNothing) {
    splitrace::testing::HeadlessScene scene;
    scene.add_object("Empty").add<CarEnabler>();
    HolderRig<CarEnabler, CameraMotor> rig;
    rig.holder.get<CarEnabler>()->cm = nullptr;
    scene.run_frames(2);
    rig.scene.run_frames(2);
    EXPECT_TRUE(rig.active(0));
}

// A spawner whose templates record when they were copied.
struct SpawnerRig {
    // The template functions capture this and write to copies, so a rig must stay where it was
    // built and not be copied or moved while its scene runs.
    explicit SpawnerRig(int templates = 3) {
        spawner.object().set_pose({1.0f, 2.0f, 3.0f}, platform::euler_degrees(0.0f, 90.0f, 0.0f));
        for (int i = 0; i < templates; ++i)
            spawner.Cars.push_back([this, i](platform::Scene& s, platform::Vec3 at, platform::Quat rotation) -> SceneObject& {
                copies.push_back({scene.clock().time(), i});
                SceneObject& copy = s.add_object("Copy");
                copy.set_pose(at, rotation);
                return copy;
            });
    }
    struct Copy {
        double time;
        int template_index;
    };
    splitrace::testing::HeadlessScene scene;
    CarSpawner& spawner = scene.add_object("Spawner").add<CarSpawner>();
    std::vector<Copy> copies;
};

// Ten seconds are 40 whole steps of 0.25, which binary floating point holds exactly, so the times
// can be compared as 10, 20, 30, 40 and 50. The second 50 seconds of the run must add nothing.
TEST(CarSpawner, CopiesEveryTenSecondsForTheFirstFifty) {
    SpawnerRig rig;
    rig.scene.run_seconds(100.0f, 0.25f);
    ASSERT_EQ(rig.copies.size(), 5u);
    for (std::size_t i = 0; i < rig.copies.size(); ++i) {
        EXPECT_DOUBLE_EQ(rig.copies[i].time, 10.0 * static_cast<double>(i + 1));
        // Which template is drawn is random, so only its range is checked.
        EXPECT_GE(rig.copies[i].template_index, 0);
        EXPECT_LT(rig.copies[i].template_index, 3);
    }
    const SceneObject* copy = rig.scene.scene().find("Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->position(), platform::Vec3(1.0f, 2.0f, 3.0f)) << "at the spawner's own pose";
}

// Thirty seconds at normal speed would bring three copies.
TEST(CarSpawner, MakesNoCopiesWhileTheGameIsFrozen) {
    SpawnerRig rig;
    rig.scene.clock().set_time_scale(0.0f);
    rig.scene.run_seconds(30.0f, 0.25f);
    EXPECT_TRUE(rig.copies.empty());
}

// With a single template, only a draw of 0 can copy; any other draw falls past the list.
TEST(CarSpawner, DrawPastTooFewTemplatesCopiesNothingAndDrawsAgainNextFrame) {
    SpawnerRig rig(1);
    rig.scene.run_seconds(60.0f, 0.25f);
    ASSERT_FALSE(rig.copies.empty());
    for (const auto& c : rig.copies) EXPECT_EQ(c.template_index, 0);
    // The clock is not reset by a failed draw, so the copy comes a few frames after 10 seconds.
    EXPECT_GE(rig.copies.front().time, 10.0);
    // The bound allows eight frames for a lucky draw, from 10.0 to 11.75 in steps of 0.25.
    EXPECT_LT(rig.copies.front().time, 12.0);
}

// The starting count is subtracted so that lines logged during setup don't matter. The run lasts
// 400 seconds, so the line per frame must go on long after the spawning window has closed.
TEST(CarSpawner, LogsItsClockEveryFrameWithoutGrowingTheLog) {
    SpawnerRig rig;
    const std::size_t before = rig.scene.log().lines_written();
    rig.scene.run_frames(20000, 0.02f);  // more than six minutes of race
    EXPECT_EQ(rig.scene.log().lines_written() - before, 20000u) << "one line per frame";
    EXPECT_LE(rig.scene.log().tail().size(), rig.scene.log().tail_capacity()) << "only a bounded tail is kept";
    EXPECT_FALSE(rig.scene.log().tail().empty());
}

}  // namespace
}  // namespace splitrace::race
