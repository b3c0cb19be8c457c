// A car whose physics leaves the numbers: a tuning value no tyre can take once made a car's pose NaN,
// and the autopilot then read a waypoint before the start of its list. The physics puts the car back
// at rest with one log line; the autopilot steers nothing from a pose that is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "car_rig.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "scenes/proving_ground.h"
#include "vehicles/autopilot.h"

namespace splitrace {
namespace {

using platform::Vec3;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

int lines_about(const platform::Log& log, const std::string& path) {
    int n = 0;
    for (const std::string& line : log.tail()) n += line.rfind(path + ": its physics left the numbers", 0) == 0;
    return n;
}

TEST(LostPose, ACarDrivenByForcesOutOfAllRangeIsPutBackAtRestWithOneLogLine) {
    testing::CarRig rig;
    rig.hold("Vertical", 1.0f);
    rig.hold("Horizontal", 1.0f);
    rig.run(1.0f);
    const float stiffness = rig.wheel(0).cornering_stiffness;
    for (std::size_t i = 0; i < rig.controller.wheels.size(); ++i) rig.wheel(i).cornering_stiffness = -3.4e38f;
    rig.run(3.0f);
    EXPECT_TRUE(finite(rig.car.position())) << "position " << rig.car.position().x;
    EXPECT_TRUE(finite(rig.body.velocity()));
    EXPECT_EQ(lines_about(rig.scene.log(), rig.car.path()), 1) << "one line, however many steps it takes";

    // Tuned back, the car drives on from where it was put.
    for (std::size_t i = 0; i < rig.controller.wheels.size(); ++i) rig.wheel(i).cornering_stiffness = stiffness;
    const Vec3 before = rig.car.position();
    rig.hold("Horizontal", 0.0f);
    rig.run(3.0f);
    EXPECT_GT(glm::distance(rig.car.position(), before), 5.0f);
}

TEST(LostPose, TheAutopilotSteersNothingFromAPoseThatIsNotANumber) {
    testing::HeadlessScene scene;
    const scenes::TestLoop loop = scenes::add_test_loop(scene.scene());
    platform::SceneObject& car =
        scenes::add_player_car(scene.scene(), car_spec(3), scenes::Seat::Player1, loop.start_position, loop.start_rotation);
    scene.engine().add_service(std::make_unique<vehicles::Autopilot>(scene.engine())).set_seats({"player1"});
    scene.run_frames(1);
    scene.clock().set_time_scale(0.0f);  // no physics step puts it back: the autopilot alone meets the pose
    const float nan = std::numeric_limits<float>::quiet_NaN();
    car.set_pose(Vec3(nan, 0.0f, nan), loop.start_rotation);
    scene.run_frames(5);
    EXPECT_FLOAT_EQ(scene.input().axis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(scene.input().axis("Horizontal"), 0.0f);

    // Once the physics runs, the car is back where it started and driven again.
    scene.clock().set_time_scale(1.0f);
    scene.run_seconds(1.0f);
    EXPECT_TRUE(finite(car.position()));
    EXPECT_LT(glm::distance(car.position(), loop.start_position), 20.0f);
    EXPECT_FLOAT_EQ(scene.input().axis("Vertical"), 1.0f);
}

}  // namespace
}  // namespace splitrace
