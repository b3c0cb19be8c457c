// Race-scene cameras: one full-screen follow camera for one player, two half-screen ones for two,
// player 1's picture rolled half a turn.
#include <gtest/gtest.h>

#include "cameras/CameraMotor.h"
#include "cameras/CameraMotor1.h"
#include "platform/camera.h"
#include "scenes/race_cameras.h"
#include "support/headless_scene.h"

namespace splitrace::scenes {
namespace {

using platform::Vec2;

std::string motor_name(const platform::SceneObject& camera) {
    const CameraMotor* motor = camera.get<CameraMotor>();
    return motor ? motor->type_info().name() : "";
}

TEST(RaceCameras, OnePlayerGetsOneUprightFullScreenCamera) {
    testing::HeadlessScene scene;
    const RaceCameras cameras = add_race_cameras(scene.scene(), false);
    ASSERT_NE(cameras.player1, nullptr);
    EXPECT_EQ(cameras.player2, nullptr);
    EXPECT_EQ(motor_name(*cameras.player1), "CameraMotor1");
    const platform::Camera* camera = cameras.player1->get<platform::Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->viewport_min, Vec2(0, 0));
    EXPECT_EQ(camera->viewport_max, Vec2(1, 1));
    EXPECT_TRUE(cameras.player1->tag().empty());  // never mistaken for a car by a gate
}

TEST(RaceCameras, TwoPlayersSplitTheScreenWithPlayer1UpsideDown) {
    testing::HeadlessScene scene;
    const RaceCameras cameras = add_race_cameras(scene.scene(), true);
    ASSERT_NE(cameras.player1, nullptr);
    ASSERT_NE(cameras.player2, nullptr);
    EXPECT_EQ(motor_name(*cameras.player1), "CameraMotor");
    EXPECT_EQ(motor_name(*cameras.player2), "CameraMotor1");

    const platform::Camera& top = *cameras.player1->get<platform::Camera>();
    const platform::Camera& bottom = *cameras.player2->get<platform::Camera>();
    const Vec2 screen{1080, 1920};
    EXPECT_EQ(top.pixel_rect(screen), platform::Vec4(0, 960, 1080, 960));
    EXPECT_EQ(bottom.pixel_rect(screen), platform::Vec4(0, 0, 1080, 960));
    EXPECT_NE(top.depth, bottom.depth);

    // Pointed at the same car, both settle on one spot and differ only by a half-turn roll.
    platform::SceneObject& car = scene.add_object("Car", "player1");
    car.set_position({0, 0, 30});
    cameras.player1->get<CameraMotor>()->objectToFollow = &car;
    cameras.player2->get<CameraMotor1>()->objectToFollow = &car;
    scene.run_seconds(3.0f);
    EXPECT_LT(glm::distance(cameras.player1->position(), cameras.player2->position()), 1e-4f);
    EXPECT_LT(glm::distance(cameras.player1->forward(), cameras.player2->forward()), 1e-4f);
    EXPECT_GT(cameras.player2->up().y, 0.5f);
    EXPECT_LT(glm::distance(cameras.player1->up(), -cameras.player2->up()), 1e-4f);
}

}  // namespace
}  // namespace splitrace::scenes
