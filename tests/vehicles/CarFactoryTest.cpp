// The car set-up that scenes are built from: a seat's holder of 24 wired cars, the bot, the menu's
// display cars.
#include <gtest/gtest.h>

#include "cameras/CameraMotor.h"
#include "cameras/CameraMotor1.h"
#include "platform/physics_world.h"
#include "platform/rigid_body.h"
#include "platform/vehicle_controller.h"
#include "platform/wheel_collider.h"
#include "race/CarEnabler.h"
#include "race/CarEnablerP2.h"
#include "race/CarEnablerSinglePlayer.h"
#include "race/CarSpawner.h"
#include "scenes/car_factory.h"
#include "scenes/proving_ground.h"
#include "support/headless_scene.h"
#include "vehicles/CarAIMovement.h"
#include "vehicles/CarControlller1.h"
#include "vehicles/CarUserControl.h"

namespace splitrace {
namespace {

using platform::SceneObject;
using scenes::Seat;

// These tests build vehicles through the scene factory and check both their wiring and what
// happens once frames run. The holder test goes through the three seats, stores a selection and
// lets the holder's enabler wake one car, hand it to the camera and leave the others asleep. The
// other tests cover the path-following bot, the templates a spawner drops and the display models
// without physics. Physics body counts serve throughout as evidence of which vehicles are really
// live. The selection must be stored before the first frame, since the enabler acts on it there.
TEST(CarFactory, HolderHoldsTheCatalogueWiredForItsSeat) {
    // One row per seat. The enabler and nitro types are given as names because they are compared
    // through reflection, and `key` is the store entry that seat's choice is read from.
    struct Case {
        Seat seat;
        const char* holder_name;
        const char* tag;
        const char* enabler;
        const char* nitro;
        const char* key;
    };
    const Case cases[] = {
        {Seat::Player1, "CarHolder", "player1", "CarEnabler", "CarControlller", "SelectedCar"},
        {Seat::Player2, "CarHolderP2", "player2", "CarEnablerP2", "CarControlller1", "SelectedCarP2"},
        {Seat::SinglePlayer, "CarHolder", "player1", "CarEnablerSinglePlayer", "CarControlller", "SelectedCar"},
    };
    for (const Case& c : cases) {
        // The std::string in the middle is needed because two C strings cannot be joined with +.
        SCOPED_TRACE(c.holder_name + std::string(" ") + c.enabler);
        splitrace::testing::HeadlessScene scene;
        scenes::add_flat_ground(scene.scene());
        SceneObject& camera = scene.add_object("Camera");
        // The first player's camera gets the base motor, while player 2 and single player both get
        // the derived one. Both fit the same reference, so the follow check below works for every
        // row.
        CameraMotor& motor = c.seat == Seat::Player1 ? camera.add<CameraMotor>() : camera.add<CameraMotor1>();
        SceneObject& button = scene.add_object("NitroButton");
        SceneObject& holder = scenes::add_car_holder(scene.scene(), c.seat, {0, 0, 0}, platform::identity_rotation(),
                                                     {&camera, &button});
        EXPECT_EQ(holder.name(), c.holder_name);
        // Stops the test here on a wrong count, since the loop below would otherwise index
        // children that do not exist.
        ASSERT_EQ(holder.child_count(), 24u);
        for (std::size_t i = 0; i < 24; ++i) {
            SceneObject& car = holder.child(i);
            // The stored selection is a plain index, so child i has to be catalogue entry i. A
            // changed order would wake a different car from the one chosen.
            EXPECT_EQ(car.name(), car_spec(static_cast<int>(i)).name) << "carousel order";
            EXPECT_FALSE(car.active_self());
            EXPECT_EQ(car.tag(), c.tag);
            EXPECT_EQ(car.get<vehicles::CarUserControl>()->P2, c.seat == Seat::Player2);
            EXPECT_EQ(car.get<vehicles::CarControlller>()->type_info().name(), c.nitro);
            EXPECT_EQ(car.get<vehicles::CarControlller>()->NitroButton, &button);
        }
        ASSERT_NE(holder.get(c.enabler), nullptr);

        // Written before any frame has run, so the enabler finds it on its first one. With 7
        // stored, child 7 alone becomes active.
        scene.store().set_int(c.key, 7);
        scene.run_frames(1);
        for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(holder.child(i).active_self(), i == 7);
        EXPECT_EQ(motor.objectToFollow, &holder.child(7));
        // The lookup has to skip the sleeping cars, each of which carries a nitro component as
        // well.
        EXPECT_EQ(scenes::active_nitro(holder), holder.child(7).get<vehicles::CarControlller>());
        EXPECT_EQ(scene.scene().physics().body_count(), 1u) << "only the chosen car is in the physics world";
    }
}

TEST(CarFactory, BotIsTaggedAndFollowsThePath) {
    splitrace::testing::HeadlessScene scene;
    const scenes::TestLoop loop = scenes::add_test_loop(scene.scene());
    SceneObject& bot = scenes::add_bot_car(scene.scene(), loop.waypoints, loop.start_position, loop.start_rotation);
    EXPECT_EQ(bot.name(), "Bot");
    EXPECT_EQ(bot.tag(), "bot");
    const auto* ai = bot.get<vehicles::CarAIMovement>();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->path, loop.waypoints);
    // A wheel pushes on the body it is attached to, so each one must have found the bot's own body
    // and not be left loose.
    for (const auto* wheel : {ai->wheelFL, ai->wheelFR, ai->wheelBL, ai->wheelBR}) {
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->attached_body(), bot.get<platform::RigidBody>());
    }
    // In the car's local space negative x is left and positive z is forward. These signs catch
    // wheels assigned to the wrong corner.
    EXPECT_LT(ai->wheelFL->object().local_position().x, 0.0f) << "front left is on the left";
    EXPECT_GT(ai->wheelFL->object().local_position().z, 0.0f) << "and at the front";
    // A second component writing to the same wheels would compete with the AI's torques and
    // steering.
    EXPECT_EQ(bot.get<platform::VehicleController>(), nullptr) << "the bot drives its wheels itself";
}

TEST(CarFactory, SpawnerTemplatesDropCarsThatSettleOnTheirWheels) {
    splitrace::testing::HeadlessScene scene;
    scenes::add_flat_ground(scene.scene());
    race::CarSpawner& spawner = scene.add_object("Spawner").add<race::CarSpawner>();
    spawner.object().set_position({0.0f, 1.0f, 0.0f});
    // Index 99 lies past the 24 cars of a holder, so this also requires a usable template for an
    // index out of range.
    for (int i : {0, 10, 99}) spawner.Cars.push_back(scenes::parked_car_template(i));
    scene.run_seconds(12.0f);
    EXPECT_EQ(scene.scene().physics().body_count(), 1u);
    // New root objects are added at the end, so the last one is the copy the spawner made. Adding
    // any other root after the spawner would break this lookup.
    const SceneObject* copy = scene.scene().roots().back().get();
    EXPECT_NE(copy->get<platform::RigidBody>(), nullptr);
    // An up vector above 0.99 allows a tilt of about 8 degrees at most. Together with the height,
    // which began at 1, it tells a settled car from one still falling or lying on its side.
    EXPECT_GT(copy->up().y, 0.99f);
    EXPECT_LT(copy->position().y, 0.05f) << "down on its springs";
}

TEST(CarFactory, DisplayCarsAreModelsOnly) {
    splitrace::testing::HeadlessScene scene;
    SceneObject& holder = scene.add_object("CarHolder");
    scenes::add_display_cars(holder);
    ASSERT_EQ(holder.child_count(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
        EXPECT_FALSE(holder.child(i).active_self());
        // The search covers the children too, so a body or wheel hidden deeper in the model would
        // be found.
        EXPECT_EQ(holder.child(i).get_in_children<platform::RigidBody>(), nullptr);
        EXPECT_EQ(holder.child(i).get_in_children<platform::WheelCollider>(), nullptr);
    }
    // A sleeping car adds no body to the physics world in any case, so one is woken before the
    // count to make the zero mean something.
    holder.child(3).set_active(true);
    scene.run_frames(2);
    EXPECT_EQ(scene.scene().physics().body_count(), 0u);
}

}  // namespace
}  // namespace splitrace
