// Where the drives and the presentation meet a player: which of the 24 cars carries which drive,
// each seat's speed label, the ambient sounds on a track, the result panel's glide, and the
// motorbike staying up through the bends of real tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/clock.h"
#include "platform/drive.h"
#include "platform/log.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/text_label.h"
#include "platform/vehicle_controller.h"
#include "scenes/car_factory.h"
#include "race/LapChecker.h"
#include "scenes/proving_ground.h"
#include "scenes/race_scene.h"
#include "scenes/track_meshes.h"
#include "support/headless_scene.h"
#include "vehicles/Braking.h"
#include "vehicles/CarControllerrrr.h"
#include "vehicles/CarRGControl.h"
#include "vehicles/NewCarDrive.h"
#include "vehicles/MotorbikeController.h"
#include "vehicles/SterringControl.h"
#include "vehicles/Speedometer.h"
#include "vehicles/ZididozSoundController.h"
#include "vehicles/animController.h"
#include "vehicles/autopilot.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::scenes {
namespace {

using platform::SceneObject;

// A child's index in the holder doubles as its catalogue index, so the holder must keep its cars
// in catalogue order. The bike's body is tested before the controller, so a bike never reaches the
// wheel or default branch, whatever controller its entry names.
TEST(VehiclesInPlay, EachCarOfTheHoldersCarriesTheDriveItsCatalogueEntryNames) {
    for (const Seat seat : {Seat::SinglePlayer, Seat::Player2}) {
        SCOPED_TRACE(seat == Seat::Player2 ? "player 2" : "one player");
        splitrace::testing::HeadlessScene scene;
        SceneObject& holder = add_car_holder(scene.scene(), seat, {0, 0, 0}, platform::identity_rotation());
        int bikes = 0, wheel_cars = 0;
        for (std::size_t i = 0; i < holder.child_count(); ++i) {
            const SceneObject& car = holder.child(i);
            const CarSpec& spec = car_spec(static_cast<int>(i));
            SCOPED_TRACE(spec.name);
            ASSERT_NE(car.get<platform::Drive>(), nullptr) << "every car is driven through the drive interface";
            EXPECT_NE(car.get<vehicles::Speedometer>(), nullptr);
            if (spec.body == "bike") {
                ++bikes;
                const auto* bike = car.get<vehicles::MotorbikeController>();
                ASSERT_NE(bike, nullptr);
                EXPECT_EQ(bike->p2, seat == Seat::Player2);
                EXPECT_NE(car.find("Rider")->get<vehicles::animController>(), nullptr) << "the rider leans";
                EXPECT_GE(i, 21u) << "an always-selectable car";
            } else if (spec.controller == "wheels") {
                // The two drives exclude each other: a wheel car must lack the VehicleController
                // that the cars of the last branch must have.
                ++wheel_cars;
                EXPECT_NE(car.get<vehicles::CarControllerrrr>(), nullptr);
                EXPECT_EQ(car.get<platform::VehicleController>(), nullptr);
                ASSERT_NE(car.get<vehicles::Braking>(), nullptr);
                EXPECT_EQ(car.get<vehicles::Braking>()->P2, seat == Seat::Player2) << "the assist reads the seat's stick";
            } else {
                EXPECT_NE(car.get<platform::VehicleController>(), nullptr);
                EXPECT_NE(car.get<vehicles::SterringControl>(), nullptr);
            }
            if (spec.body != "bike") {
                EXPECT_NE(car.find("Body")->get<platform::Animator>(), nullptr);
            }
        }
        // Counted afresh for each seat. Without these totals an empty holder would pass, since
        // every check above sits inside the loop.
        EXPECT_EQ(bikes, 1);
        EXPECT_EQ(wheel_cars, 3);
    }
}

// Opens the named scene on a headless game but runs no frame, so a test can still write its car
// choices to the store before the first one. The game member is built before the constructor's
// body uses it.
struct Race {
    explicit Race(const std::string& name) { game.engine().open_scene(build_race_scene(game.engine(), name, 7)); }
    splitrace::testing::HeadlessScene game;
};

TEST(VehiclesInPlay, EachSeatsLabelShowsItsOwnCarsSpeed) {
    Race race("Track1");
    race.game.store().set_int("SelectedCar", 23);  // player 1 on the motorbike
    race.game.store().set_int("SelectedCarP2", 1);  // player 2 on a wheel-controller car
    race.game.log().set_echo(false);
    // Only player 2's throttle is held. A label that read the other seat's car would show movement
    // for player 1 or a standstill for player 2, and either fails below.
    race.game.input().hold_axis("Vertical1", 1.0f);
    race.game.run_seconds(6.0f);  // through the countdown, then player 2 drives off
    const auto& p1 = *race.game.find("P1SpeedLabel").get<platform::TextLabel>();
    const auto& p2 = *race.game.find("P2SpeedLabel").get<platform::TextLabel>();
    EXPECT_EQ(p1.text, "0 KPH") << "player 1 stands on the grid";
    // The length check guards the substr below, whose start would wrap round on a text shorter
    // than " KPH". stoi stops at the space, so "57 KPH" reads as 57.
    ASSERT_GT(p2.text.size(), 4u);
    EXPECT_EQ(p2.text.substr(p2.text.size() - 4), " KPH");
    EXPECT_GT(std::stoi(p2.text), 10);
}

// The wheel-controller cars of both seats stand on their grid slots through the countdown, even
// where the grid slopes: nothing holds them but the brake assist.
TEST(VehiclesInPlay, WheelControllerCarsStandOnASlopingGridWithNoInput) {
    for (const char* track : {"Track2", "Track4", "Track7", "Track8"}) {
        SCOPED_TRACE(track);
        Race race(track);
        race.game.store().set_int("SelectedCar", 1);  // Sprig for both
        race.game.store().set_int("SelectedCarP2", 1);
        // The search below takes only active objects, so a frame runs first to let the stored
        // choice take effect.
        race.game.run_frames(1);
        SceneObject* cars[2] = {nullptr, nullptr};
        // Keeps the first active body tagged for each seat. An object with any other tag is
        // pointed at slot 0 too, but the tag test on the last line stops it from being stored
        // there.
        race.game.scene().for_each_object([&](SceneObject& o) {
            if (!o.active_in_hierarchy() || !o.get<platform::RigidBody>()) return;
            SceneObject*& seat = cars[o.tag() == "player2" ? 1 : 0];
            if ((o.tag() == "player1" || o.tag() == "player2") && !seat) seat = &o;
        });
        ASSERT_TRUE(cars[0] && cars[1]);
        // The starting points are taken after this half second, so the drop onto the springs does
        // not count as rolling away.
        race.game.run_seconds(0.5f);  // settled on its springs
        const platform::Vec3 at[2] = {cars[0]->position(), cars[1]->position()};
        race.game.run_seconds(10.0f);
        // Distance in any direction counts, sideways and downwards included. One unit in ten
        // seconds allows an average creep of 0.1 a second.
        for (int s = 0; s < 2; ++s) EXPECT_LT(glm::length(cars[s]->position() - at[s]), 1.0f) << "player " << s + 1;
    }
}

TEST(VehiclesInPlay, TracksRingAmbientSoundsAndResultPanelsGlideIn) {
    Race race("Track1P1");
    race.game.log().set_echo(false);
    SceneObject& ambience = race.game.find("AmbientSounds");
    EXPECT_EQ(ambience.get<vehicles::ZididozSoundController>()->ZididozSounds.size(), 4u);
    race.game.run_seconds(1.0f);
    const auto& sounds = *ambience.get<platform::AudioSource>();
    // Exactly one: a second sound starting within this first second fails as well.
    EXPECT_EQ(sounds.one_shots_played(), 1) << "the first as soon as time moves";
    ASSERT_NE(sounds.last_one_shot_clip(), nullptr);
    const platform::AudioClip& clip = *sounds.last_one_shot_clip();
    EXPECT_GT(clip.seconds(), 0.5f);
    ASSERT_EQ(clip.samples().size(), clip.size()) << "samples made in code when the device first reads them";
    // The peak is taken over absolute values, so a wave that swings mostly negative is still
    // heard. Above 1.0 the samples would leave full scale.
    float loudest = 0.0f;
    for (float sample : clip.samples()) loudest = std::max(loudest, std::abs(sample));
    EXPECT_GT(loudest, 0.05f) << "not silence";
    EXPECT_LE(loudest, 1.0f);

    SceneObject& panel = race.game.find("P1WonPanel");
    // Read while the panel is still inactive: its resting 0.2 less one whole canvas height, so
    // -0.8.
    EXPECT_FLOAT_EQ(panel.get<platform::Widget>()->shown_min().y, 0.2f - 1.0f) << "waits below the screen";
    // With the scale at zero the glide can only advance on unscaled time. Driven by scaled time,
    // the panel would still be at -0.8 after the 30 frames.
    race.game.clock().set_time_scale(0.0f);  // as a result freezes the game
    panel.set_active(true);
    race.game.run_frames(30);
    EXPECT_NEAR(panel.get<platform::Widget>()->shown_min().y, 0.2f, 0.05f) << "glided into its place";
    // No frame runs between this and the check, so hiding must put the panel back at once, ready
    // to glide in from below the next time it is shown.
    panel.set_active(false);
    EXPECT_FLOAT_EQ(panel.get<platform::Widget>()->shown_min().y, 0.2f - 1.0f) << "and back out of sight";
}

// On the city's ground, tiled in 16-metre squares, a toon car gathers speed to a city car's pace
// and keeps it, gliding over the squares' edges without a jolt or sinking into them, and turns.
TEST(VehiclesInPlay, AToonCarDrivesOverTheCitysGroundLikeACar) {
    splitrace::testing::HeadlessScene game;
    add_flat_ground(game.scene(), platform::Vec3(0.0f), 1000.0f, ground_cell);
    SceneObject& holder = game.add_object("Holder");
    holder.set_position(platform::Vec3(0.0f, 0.0f, -900.0f));
    SceneObject& car = add_arcade_car(holder, car_spec(4), Seat::SinglePlayer, ArcadeDrive::Body);
    const auto& body = *car.get<platform::RigidBody>();
    // A second without input lets the car settle, so that its landing is not counted among the
    // jolts.
    game.run_seconds(1.0f);
    game.input().hold_axis("Vertical", 1.0f);
    float fastest = 0.0f, lowest = 0.0f;
    int jolts = 0;
    float last = 0.0f;
    for (int f = 0; f < 1000; ++f) {  // 20 s
        game.run_frames(1);
        // The speed is the length of the whole velocity, vertical part included, turned from m/s
        // to km/h. Losing 3 km/h is 0.83 m/s, and within one 0.02 s step that is about 42 m/s²,
        // over four times gravity: a knock, not rolling drag.
        const float kmh = glm::length(body.velocity()) * 3.6f;
        if (kmh < last - 3.0f) ++jolts;  // 3 km/h lost in one step
        last = kmh;
        fastest = std::max(fastest, kmh);
        // Since lowest starts at 0, the ground's own height, it records dips below the ground and
        // ignores any height above it.
        lowest = std::min(lowest, car.position().y);
    }
    EXPECT_GT(fastest, 50.0f);
    EXPECT_LT(fastest, 100.0f) << "a top speed";
    EXPECT_GT(lowest, -0.05f) << "never sunk into the ground";
    EXPECT_LE(jolts, 5);
    game.input().hold_axis("Horizontal", 1.0f);
    // Taken before the turn as the reference; the throttle is not let go, so the car steers under
    // power.
    const float heading = car.euler_angles().y;
    game.run_seconds(2.0f);
    EXPECT_GT(std::abs(car.euler_angles().y - heading), 20.0f) << "it turns";
}

TEST(VehiclesInPlay, TheCitysToonCarsRunOnArcadeDrivesForEitherPlayer) {
    Race race("FreePlayCity");
    race.game.log().set_echo(false);
    // With these two components disabled, the test itself sets the clock running and switches on
    // the car it wants. A picker the scene does not have is passed over.
    for (const char* picker : {"CarSelectP1", "Controllerr"})
        if (platform::Component* c = race.game.scene().find_component(picker)) c->set_enabled(false);
    race.game.clock().set_time_scale(1.0f);
    // Both toons drive ahead and turn like cars: the sideways mover is no way to get round a city.
    for (const char* name : {"Car3", "Car3P2", "Car4", "Car4P2"}) {
        EXPECT_NE(race.game.find(name).get<vehicles::NewCarDrive>(), nullptr) << name;
        EXPECT_EQ(race.game.find(name).get<vehicles::CarRGControl>(), nullptr) << name;
    }

    SceneObject& car = race.game.find("Car3P2");
    car.set_active(true);
    const platform::Vec3 start = car.position();
    // The two sticks are pushed in opposite directions on purpose: a drive that read the wrong one
    // would go backwards and make the dot product below negative.
    race.game.input().hold_axis("Vertical", -1.0f);  // player 1's stick does not drive player 2's car
    race.game.input().hold_axis("Vertical1", 1.0f);
    race.game.run_seconds(2.0f);
    // Projecting the displacement on the car's forward axis leaves sideways sliding out of the
    // count. An up.y of 0.9 in the next check allows a tilt of about 26 degrees.
    EXPECT_GT(glm::dot(car.position() - start, car.forward()), 3.0f) << "player 2's stick pushes it ahead";
    EXPECT_GT(car.up().y, 0.9f) << "on its wheels-less belly, upright";
}

TEST(VehiclesInPlay, TheMotorbikeRidesTwoLapsOfTwistyTracksWithoutFalling) {
    // The tracks whose bends threw the bike most often, ridden by the autopilot as a player would.
    for (const char* track : {"Drift Track", "Track4"}) {
        SCOPED_TRACE(track);
        Race race(track);
        race.game.log().set_echo(false);
        race.game.store().set_int("SelectedCar", 23);
        race.game.store().set_int("SelectedCarP2", 1);
        int falls = 0;
        // Each matching line adds one. The comparison is exact, odd spelling included, so this
        // text must change together with the logged message, or falls would stay at zero whatever
        // happened.
        const int sink = race.game.log().add_sink([&](std::string_view line) { falls += line == "Crashed & Reseted"; });
        // Only player 1 gets a pilot; player 2's car is given no input.
        race.game.engine().add_service(std::make_unique<vehicles::Autopilot>(race.game.engine())).set_seats({"player1"});
        const auto& laps = *race.game.find("LapChecker").get<race::LapChecker>();
        // 12000 frames of 0.02 s are 240 s, the four minutes of the message below. The loop ends
        // early once the counter reaches 3, which the test takes as two laps ridden.
        for (int frame = 0; frame < 12000 && laps.laps < 3; ++frame) race.game.run_frames(1);
        // The sink holds a reference to falls, which is destroyed before race and its log, so it
        // must come off before this pass of the loop ends.
        race.game.log().remove_sink(sink);
        EXPECT_GE(laps.laps, 3) << "two laps within four minutes";
        EXPECT_EQ(falls, 0);
    }
}

}  // namespace
}  // namespace splitrace::scenes
