// Every race scene of the catalogue, built from its track file: what it holds, that its gates
// count a lap driven round its waypoint loop, that its road carries a wheel, and how a broken file
// fails. Real physics throughout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/VideoAd.h"
#include "cameras/CameraMotor.h"
#include "platform/camera.h"
#include "platform/button.h"
#include "platform/touch_control.h"
#include "platform/clock.h"
#include "platform/collider.h"
#include "platform/physics_world.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/text_label.h"
#include "race/CarSpawner.h"
#include "race/Checkpoints.h"
#include "race/Countdown.h"
#include "race/LapChecker.h"
#include "race/PositionCheck.h"
#include "scenes/race_scene.h"
#include "scenes/scene_registry.h"
#include "scenes/car_factory.h"
#include "scenes/track_data.h"
#include "scenes/track_meshes.h"
#include "scenes/track_path.h"
#include "vehicles/CarControlller.h"
#include "vehicles/car_catalogue.h"
#include "state/progress_keys.h"
#include "support/headless_scene.h"

namespace splitrace::scenes {
namespace {

using platform::SceneObject;
using platform::Vec3;

// Two-player is the default reading of a name. "Track1P1" holds "P1", so it is a one-player race,
// while "Track1" lacks it and seats two. "FreePlayCity 1" also lacks "P1" yet seats one player, so
// it has to be excluded by its whole name.
bool two_player_scene(const std::string& name) { return name.find("P1") == std::string::npos && name != "FreePlayCity 1"; }
// The free-roam city has its players pick their cars on arrival instead of car holders.
bool city_scene(const std::string& name) { return name.rfind("FreePlayCity", 0) == 0; }

// Sets the city's arrival pickers aside, and the freeze they hold while waiting for a choice.
void skip_car_pickers(platform::Scene& scene, platform::Clock& clock) {
    // Both picker names are tried in either city scene, and the null check passes over a name the
    // scene does not have.
    for (const char* picker : {"CarSelectP1", "Controllerr"})
        if (platform::Component* c = scene.find_component(picker)) c->set_enabled(false);
    // Disabling a picker does not by itself undo a time scale it has already set, so the clock is
    // put back by hand. Callers run one frame first, so that the pickers have had their turn
    // before they are switched off.
    clock.set_time_scale(1.0f);
}

// Builds one race directly from its name and opens it in a headless game, with 7 as the build
// index that the first test reads back. The constructor runs no frame, so each test steps the game
// itself before it looks at what the components have set up.
struct RaceGame {
    splitrace::testing::HeadlessScene game;
    explicit RaceGame(const std::string& name) { game.engine().open_scene(build_race_scene(game.engine(), name, 7)); }
    platform::Scene& scene() { return game.scene(); }
    SceneObject& find(std::string_view n) { return game.find(n); }
    race::LapChecker& counters() { return *find("LapChecker").get<race::LapChecker>(); }
};

TEST(RaceScenes, EveryNameBuildsItsRaceWithEverythingARaceNeeds) {
    ASSERT_EQ(race_scene_names().size(), 16u);
    for (const std::string& name : race_scene_names()) {
        SCOPED_TRACE(name);
        const bool two = two_player_scene(name);
        RaceGame race(name);
        EXPECT_EQ(race.scene().name(), name);
        EXPECT_EQ(race.scene().build_index(), 7);
        race.game.run_frames(1);

        race::LapChecker& counters = race.counters();
        EXPECT_EQ(counters.TotalLaps, 3);
        EXPECT_EQ(counters.OnePlayerMode, !two);
        EXPECT_NE(counters.LapShower, nullptr);
        EXPECT_EQ(counters.LapShowerP2 != nullptr, two);
        EXPECT_NE(counters.Player1ControlsUI, nullptr);
        EXPECT_EQ(counters.Player2ControlsUI != nullptr, two);
        EXPECT_EQ(counters.LapShower->text, "Laps 0/3");
        EXPECT_NE(race.find("VideoAd").get<ads::VideoAd>(), nullptr);

        for (int g = 1; g <= 5; ++g) {
            SceneObject& gate = race.find(g == 5 ? "Checkpoints/FinishLine" : "Checkpoints/Checkpoint" + std::to_string(g));
            EXPECT_EQ(gate.get<race::Checkpoints>()->CheckPointNumber, g);
            EXPECT_TRUE(gate.get<platform::Collider>()->is_trigger);
        }
        EXPECT_GE(race.find("Waypoints").child_count(), 40u);

        EXPECT_EQ(race.find("Road").tag(), "track");
        // Every button does something.
        race.scene().for_each_object([](SceneObject& o) {
            // Steering, throttle and brake are held, not pressed: their axis is their wiring.
            if (auto* held = o.get<platform::TouchControl>(); held && !held->axis.empty()) return;
            for (platform::Button* b : o.get_all<platform::Button>()) EXPECT_TRUE(b->has_handler()) << o.path() << " is wired to nothing";
        });
        if (city_scene(name)) continue;
        SceneObject& holder = race.find("CarHolder");
        EXPECT_EQ(holder.child_count(), 24u);
        EXPECT_TRUE(holder.child(0).active_self()) << "no car chosen: the first";
        EXPECT_EQ(race.scene().find("CarHolderP2") != nullptr, two);
        EXPECT_EQ(race.scene().find("Bot") != nullptr, !two);
        if (two) {
            EXPECT_EQ(race.find("CarHolderP2").child_count(), 24u);
        }
    }
}

// Collects the active cameras, then checks them against the car holders in both directions:
// together they fill the screen, and each holder's first car is the target of some camera.
TEST(RaceScenes, EachSeatHasItsCameraOnItsCar) {
    for (const std::string name : {"Track1P1", "Track1"}) {
        SCOPED_TRACE(name);
        const bool two = two_player_scene(name);
        RaceGame race(name);
        race.game.run_frames(2);
        std::vector<platform::Camera*> cameras;
        race.scene().for_each_object([&](SceneObject& o) {
            if (auto* c = o.get<platform::Camera>(); c && o.active_in_hierarchy()) cameras.push_back(c);
        });
        ASSERT_EQ(cameras.size(), two ? 2u : 1u);
        float screen_share = 0.0f;
        for (platform::Camera* c : cameras) {
            const platform::Vec2 size = c->viewport_max - c->viewport_min;
            // Viewports are fractions of the screen, so width times height is the share covered.
            // One full view gives 1 x 1 = 1, and two halves give 1 x 0.5 + 1 x 0.5 = 1.
            screen_share += size.x * size.y;
        }
        EXPECT_NEAR(screen_share, 1.0f, 1e-4f) << "the cameras cover the screen once between them";
        const std::vector<std::string> holders = two ? std::vector<std::string>{"CarHolder", "CarHolderP2"}
                                                     : std::vector<std::string>{"CarHolder"};
        for (std::size_t seat = 0; seat < holders.size(); ++seat) {
            SceneObject& car = race.find(holders[seat]).child(0);
            // The match is by address, so a camera following another car with the same name would
            // not count. Asking for CameraMotor also finds a CameraMotor1, which is how player 2's
            // camera is recognised here. A camera with no motor simply follows nothing.
            const bool followed = std::any_of(cameras.begin(), cameras.end(), [&](platform::Camera* c) {
                auto* motor = c->object().get<CameraMotor>();
                return motor && motor->objectToFollow == &car;
            });
            EXPECT_TRUE(followed) << holders[seat];
        }
        if (two) {
            // Player 1 sits across the phone from player 2: once settled, the halves are drawn
            // with opposite ups.
            race.game.run_seconds(2.0f);
            auto up_of = [&](const std::string& holder) {
                for (platform::Camera* c : cameras)
                    if (c->object().get<CameraMotor>()->objectToFollow == &race.find(holder).child(0))
                        return c->object().up();
                // With no camera on that car the zero vector gives a dot product of 0, which fails
                // both the below -0.5 and the above 0.5 check, so a missing camera cannot pass as
                // either way up.
                return Vec3(0.0f);
            };
            EXPECT_LT(glm::dot(up_of("CarHolder"), platform::world_up), -0.5f);
            EXPECT_GT(glm::dot(up_of("CarHolderP2"), platform::world_up), 0.5f);
        }
    }
}

// A body carried round the waypoint loop, as fast as the gates allow, with the seat's tag.
void drive_laps(RaceGame& race, const std::string& tag, int laps) {
    SceneObject& waypoints = race.find("DrivingLine");
    // The tag decides whose laps the body counts for. It is kinematic, so its poses are set frame
    // by frame and neither gravity nor a collision pushes it off the line.
    SceneObject& car = race.scene().add_object("Ghost", tag);
    car.add<platform::Collider>().set_box(Vec3(2.0f, 1.4f, 4.4f), Vec3(0.0f, 0.8f, 0.0f));
    car.add<platform::RigidBody>().is_kinematic = true;
    const std::size_t n = waypoints.child_count();
    for (int lap = 0; lap < laps; ++lap)
        for (std::size_t i = 0; i < n; ++i) {
            // The modulo joins the last waypoint to the first, so the final leg of each lap closes
            // the loop and carries the body over the stretch where the finish line lies.
            const Vec3 a = waypoints.child(i).position(), b = waypoints.child((i + 1) % n).position();
            // Two metres a frame, so no gate is stepped over.
            const int steps = std::max(1, int(glm::length(b - a) / 2.0f));
            // The step count is rounded down: a leg of 7 m gives 3 steps of about 2.3 m, and a leg
            // under 2 m still gets one step. The loop stops short of b because the next leg starts
            // exactly there, which avoids spending two frames on the same spot.
            for (int s = 0; s < steps; ++s) {
                car.set_pose(glm::mix(a, b, float(s) / steps), waypoints.child(i).rotation());
                race.game.run_frames(1);
            }
        }
    // Round to the start line again; the loop begins past it.
    const Vec3 start = race.find("Checkpoints/FinishLine").position();
    // This run starts again from the last waypoint, and both ends are included: 21 frames, the
    // last with the body on the finish line itself, half a metre up.
    for (int s = 0; s <= 20; ++s) {
        car.set_position(glm::mix(waypoints.child(n - 1).position(), start + Vec3(0, 0.5f, 0), float(s) / 20));
        race.game.run_frames(1);
    }
}

// Every race of the catalogue is driven with player 1 alone, on the real gates. This ties the
// waypoint loop to the gate order: a loop that missed a gate or met the gates out of turn would
// leave the lap count short.
TEST(RaceScenes, ThreeLapsRoundTheWaypointLoopWinTheRace) {
    for (const std::string& name : race_scene_names()) {
        SCOPED_TRACE(name);
        const bool two = two_player_scene(name);
        RaceGame race(name);
        race.game.run_frames(1);
        if (city_scene(name)) skip_car_pickers(race.scene(), race.game.clock());
        // The bot would be counted too, slowly.
        race.scene().for_each_object([](SceneObject& o) {
            if (o.tag() == "bot") o.set_active(false);
        });
        drive_laps(race, "player1", 3);
        // The counter stands at TotalLaps + 1, so 4 for a three-lap race. That is the same value
        // the next-track test writes to mark a player as finished.
        EXPECT_EQ(race.counters().laps, 4);
        // Nobody drives for player 2, so in a two-player race the checks stop at the win flag and
        // the removed controls. A one-player race is over at once: its panel is up, ten coins are
        // in the store and the clock is stopped.
        if (two) {
            EXPECT_TRUE(race.counters().Player1Won);
            EXPECT_FALSE(race.find("Player1Controls").active_self()) << "the finished player loses the controls";
        } else {
            EXPECT_TRUE(race.find("P1WonPanel").active_self());
            EXPECT_EQ(race.game.store().get_int(state::keys::Coins), 10);
            EXPECT_EQ(race.game.clock().time_scale(), 0.0f);
        }
    }
}

// A kinematic stand-in for a car of that tag, slid through a position check along the road, or
// back against it, or in and out on the near side.
struct Stand {
    // Both members are references: the race must outlive the stand, and the scene owns the car.
    // More than one collider makes several child parts with the same tag, set 1.1 m apart along
    // the car, so a check meets the same racer more than once in a single pass.
    RaceGame& race;
    SceneObject& car;
    Stand(RaceGame& r, const std::string& name, const std::string& tag, int colliders = 1)
        : race(r), car(r.scene().add_object(name, tag)) {
        for (int c = 0; c < colliders; ++c)
            car.add_child("Part " + std::to_string(c), tag).add<platform::Collider>().set_box(Vec3(2.0f, 1.4f, 2.2f),
                                                                                            Vec3(0.0f, 0.8f, 1.1f * c));
        car.add<platform::RigidBody>().is_kinematic = true;
        // The stand waits 100 m below the origin during its first frame, so that it touches no
        // gate or check before a test slides it through one.
        car.set_position(Vec3(0, -100, 0));
        race.game.run_frames(1);
    }
    // From `from` to `to` metres along the check's own axis, a metre a frame.
    void slide(const std::string& check, float from, float to) {
        SceneObject& c = race.find(check);
        // A slide from -10 to 10 takes 20 steps and sets 21 poses, one for each metre with both
        // ends included. The two ends must lie at least a metre apart, because the step count is
        // also the divisor.
        const int steps = int(std::abs(to - from));
        for (int s = 0; s <= steps; ++s) {
            // The car keeps the check's own rotation whichever way it moves, so a backward slide
            // is a car reversing out and not one that has turned round.
            car.set_pose(c.position() + c.forward() * glm::mix(from, to, float(s) / float(steps)), c.rotation());
            race.game.run_frames(1);
        }
    }
    void through(const std::string& check) { slide(check, -10.0f, 10.0f); }
    void back_through(const std::string& check) { slide(check, 10.0f, -10.0f); }
};

std::string label(RaceGame& race, const char* name) { return race.find(name).get<platform::TextLabel>()->text; }

TEST(RaceScenes, EachPositionCheckShowsEveryPlayerTheirTruePlace) {
    RaceGame race("Track1");
    race.game.run_frames(1);
    ASSERT_NE(race.scene().find("Hazards/PositionCheck 0"), nullptr) << "the track's own checks too";
    const std::string gate1 = "PositionChecks/PositionCheck 1", gate2 = "PositionChecks/PositionCheck 2";
    Stand p1(race, "Ghost 1", "player1", 2);  // two colliders: still one pass
    Stand p2(race, "Ghost 2", "player2");

    // Before any check, each reads its place on the grid.
    EXPECT_EQ(label(race, "P1PositionLabel"), "1st place");
    EXPECT_EQ(label(race, "P2PositionLabel"), "2nd place");
    p2.through(gate1);
    EXPECT_EQ(label(race, "P2PositionLabel"), "1st place");
    EXPECT_EQ(label(race, "P1PositionLabel"), "2nd place") << "put behind by the car that took the lead";
    p1.through(gate1);
    EXPECT_EQ(label(race, "P1PositionLabel"), "2nd place");
    EXPECT_EQ(label(race, "P2PositionLabel"), "1st place") << "a car through behind moves no one";

    // Player 1 takes the lead before the next gate; every later round counts again.
    p1.through(gate2);
    EXPECT_EQ(label(race, "P1PositionLabel"), "1st place");
    EXPECT_EQ(label(race, "P2PositionLabel"), "2nd place") << "overtaken: told before passing anything";
    p2.through(gate2);
    EXPECT_EQ(label(race, "P2PositionLabel"), "2nd place");

    // Backing out takes the pass back and writes nothing; in and out on one side is no pass.
    p1.back_through(gate2);
    EXPECT_EQ(label(race, "P1PositionLabel"), "1st place");
    p1.slide(gate2, -10.0f, -1.0f);
    p1.slide(gate2, -1.0f, -10.0f);
    EXPECT_EQ(label(race, "P1PositionLabel"), "1st place");
    p1.through(gate2);
    EXPECT_EQ(label(race, "P1PositionLabel"), "2nd place") << "player 2 went through first this time";

    // A second round: whoever is through first again leads, however the first round went.
    for (int round = 0; round < 2; ++round) {
        p1.through(gate1);
        EXPECT_EQ(label(race, "P1PositionLabel"), "1st place") << round;
        p2.through(gate1);
        EXPECT_EQ(label(race, "P2PositionLabel"), "2nd place") << round;
    }
    // A car a lap down stays behind, however many times it comes through before the leader does.
    p1.through(gate1);
    p1.through(gate1);
    EXPECT_EQ(label(race, "P1PositionLabel"), "1st place");
    p2.through(gate1);
    EXPECT_EQ(label(race, "P2PositionLabel"), "2nd place");
    p2.through(gate1);
    EXPECT_EQ(label(race, "P2PositionLabel"), "2nd place") << "level on laps, but behind through the gate";
    p2.through(gate1);
    EXPECT_EQ(label(race, "P2PositionLabel"), "1st place") << "ahead by a lap now";
}

TEST(RaceScenes, TheGateHintGoesOnceTheFirstCarIsThroughGateOne) {
    RaceGame race("Track3P1");
    race.game.run_frames(1);
    EXPECT_TRUE(race.find("GateHint").active_in_hierarchy());
    // A stand tagged "bot" is used on purpose: the hint has to go for the first racer through, not
    // just for a player.
    Stand bot(race, "Ghost bot", "bot");
    bot.slide("Hazards/GateHintOff", -10.0f, 10.0f);
    EXPECT_FALSE(race.find("GateHint").active_in_hierarchy()) << "any racer through it";
}

TEST(RaceScenes, TheBotCountsForTheOnePlayersPlace) {
    RaceGame race("Track2P1");
    race.game.run_frames(1);
    const std::string check = "PositionChecks/PositionCheck 3";
    Stand bot(race, "Ghost bot", "bot");
    Stand player(race, "Ghost 1", "player1");
    bot.through(check);
    player.through(check);
    EXPECT_EQ(label(race, "P1PositionLabel"), "2nd place");
    player.through(check);
    EXPECT_EQ(label(race, "P1PositionLabel"), "1st place") << "a lap ahead";
    // The player stops; the bot comes by twice and takes the lead: the player, still, is told.
    bot.through(check);
    EXPECT_EQ(label(race, "P1PositionLabel"), "1st place") << "level on laps, the player through first";
    bot.through(check);
    EXPECT_EQ(label(race, "P1PositionLabel"), "2nd place");
}

// The count holds the player only: the bot sets off at once. By the time the controls come the
// bot is away up the road, and the player's label must say so, not the place on the grid.
TEST(RaceScenes, TheBotsHeadStartPutsTheOnePlayerSecondByTheStart) {
    std::vector<std::string> names = bot_trial_scene_names();
    for (const std::string& name : race_scene_names())
        if (!two_player_scene(name) && !city_scene(name)) names.push_back(name);  // the city's: a scenario
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        RaceGame race(name);
        race.game.run_frames(1);
        EXPECT_EQ(label(race, "P1PositionLabel"), "1st place") << "level on the grid, the player's slot named first";
        const race::Countdown& count = *race.find("Countdown").get<race::Countdown>();
        while (!count.started()) race.game.run_frames(1);
        EXPECT_EQ(label(race, "P1PositionLabel"), "2nd place");
    }
}

TEST(RaceScenes, AFinishedRaceOffersTheNextTrackOfItsKindAndStartsItRunning) {
    const std::pair<const char*, const char*> cases[] = {
        {"Track1P1", "Track2P1"}, {"Track4P1", "Track1P1"}, {"Track4", "Drift Track"},
        {"Sprint Track", "Track7"}, {"Track10", "Track1"}, {"FreePlayCity", ""}, {"FreePlayCity 1", ""},
        {"Track7 bot trial", ""}, {"Nowhere", ""},
        {"Track1 bot trial", ""}, {"Track10 bot trial", ""},
    };
    for (const auto& [from, to] : cases) EXPECT_EQ(next_track(from), to) << from;

    RaceGame race("Track2P1");
    auto& loader = race.game.engine().add_service(
        std::make_unique<platform::SceneLoader>(race.game.engine(), game_scene_catalogue()));
    race.game.run_frames(1);
    race.counters().laps = race.counters().TotalLaps + 1;  // the player has finished
    race.game.run_frames(1);
    ASSERT_EQ(race.game.clock().time_scale(), 0.0f);
    EXPECT_EQ(race.scene().find("P2OutNextTrackButton"), nullptr) << "only the finish panels offer it";
    auto& next = *race.find("P1WonNextTrackButton").get<platform::Button>();
    ASSERT_TRUE(next.press());
    EXPECT_EQ(loader.active_build_index(), race.scene().build_index());
    race.game.run_frames(1);
    EXPECT_EQ(race.scene().name(), "Track3P1");
    EXPECT_EQ(race.game.clock().time_scale(), 1.0f) << "the next race runs";
}

// The free-roam city with its arrival pickers set aside and each seat's first car out.
struct City {
    RaceGame race;
    explicit City(const std::string& name) : race(name) {
        // The order matters: the pickers run for one frame, and only then are they disabled and
        // the clock restarted. Every city test therefore begins with time running and one frame
        // already spent.
        race.game.run_frames(1);
        skip_car_pickers(race.scene(), race.game.clock());
    }
};

TEST(RaceScenes, TheCityDropsTrafficEveryTenSecondsForItsFirstMinute) {
    City city("FreePlayCity");
    // The copies stand at the top of the scene, by their car's name.
    const auto count_roots = [&] {
        std::size_t n = 0;
        city.race.scene().for_each_object([&](SceneObject& o) {
            for (int car : {2, 9, 16}) n += o.parent() == nullptr && o.name() == car_spec(car).name;
        });
        return n;
    };
    const std::size_t before = count_roots();
    city.race.game.run_seconds(9.9f);
    EXPECT_EQ(count_roots(), before);
    city.race.game.run_seconds(0.2f);
    EXPECT_EQ(count_roots(), before + 1);
    city.race.game.run_seconds(60.0f);
    // Copies at 10, 20, 30 and 40 s; the one due at 50 s is there only when the frame times add up
    // to exactly 50 before the window closes.
    EXPECT_GE(count_roots(), before + 4);
    EXPECT_LE(count_roots(), before + 5);
    // Parked apart, each on its wheels on the street, none dropped onto another.
    std::vector<SceneObject*> copies;
    city.race.scene().for_each_object([&](SceneObject& o) {
        for (int car : {2, 9, 16})
            if (o.parent() == nullptr && o.name() == car_spec(car).name) copies.push_back(&o);
    });
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_NEAR(copies[i]->position().y, 0.0f, 0.1f) << "copy " << i << " stands on the street";
        EXPECT_GT(copies[i]->up().y, 0.95f) << "copy " << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(glm::length(copies[i]->position() - copies[j]->position()), 4.5f) << "copies " << j << " and " << i;
    }
}

TEST(RaceScenes, CityTrafficOnItsRoofIsSetBackOnItsWheels) {
    City city("FreePlayCity 1");
    auto& spawner = *city.race.find("CarSpawner").get<race::CarSpawner>();
    ASSERT_EQ(spawner.Cars.size(), 3u);
    for (std::size_t i = 0; i < spawner.Cars.size(); ++i) {
        SCOPED_TRACE(i);
        // The cars are set at z = 60, 72 and 84, far enough apart not to land on one another.
        const Vec3 at(0.0f, 2.0f, 60.0f + 12.0f * float(i));  // roof down just over the street x = 0
        SceneObject& car = spawner.Cars[i](city.race.scene(), at, platform::euler_degrees(0.0f, 30.0f, 180.0f));
        city.race.game.run_seconds(1.5f);
        EXPECT_GT(glm::dot(car.up(), platform::world_up), 0.9f) << "upright";
        // The starting yaw of 30 degrees puts the nose about 60 degrees off the x axis, a dot
        // product of at most 0.5. Reaching 0.9 means the car was turned to within about 26 degrees
        // of -x, and did not just roll over where it lay.
        EXPECT_GT(glm::dot(car.forward(), Vec3(-1, 0, 0)), 0.9f) << "facing world -x";
    }
}

TEST(RaceScenes, RunningIntoTheGetawayCarWinsTheChase) {
    City city("FreePlayCity 1");
    EXPECT_EQ(City("FreePlayCity").race.scene().find("GetawayCar"), nullptr) << "a one-player chase";
    SceneObject& getaway = city.race.find("GetawayCar");
    SceneObject& car = city.race.scene().add_object("Chaser", "player1");
    car.add<platform::Collider>().set_box(Vec3(2.0f, 1.4f, 4.4f), Vec3(0.0f, 0.7f, 0.0f));
    auto& body = car.add<platform::RigidBody>();
    // The chaser starts 12 m from the getaway car on its -x side and is sent along +x at 20 m/s,
    // so it covers the gap in about 0.6 s, well inside the two seconds run below. It is not
    // kinematic, so this is a real collision.
    car.set_position(getaway.position() + Vec3(-12.0f, 0.3f, 0.0f));
    city.race.game.run_frames(1);
    body.set_velocity(Vec3(20.0f, 0.0f, 0.0f));
    EXPECT_TRUE(city.race.find("CatchTimerText").active_self());
    city.race.game.run_seconds(2.0f);
    EXPECT_TRUE(city.race.find("CatchWinPanel").active_self());
    EXPECT_FALSE(city.race.find("CatchTimerText").active_self());
    EXPECT_EQ(city.race.game.clock().time_scale(), 0.0f);
}

TEST(RaceScenes, DroppingIntoTheDisqualificationZoneEndsTheRaceForThatPlayer) {
    RaceGame race("Track2");
    race.game.run_frames(1);
    SceneObject* zone = nullptr;
    race.scene().for_each_object([&](SceneObject& o) {
        // Takes the first object whose name begins with "Disqualify"; rfind with position 0
        // matches only at the start of the name.
        if (!zone && o.name().rfind("Disqualify", 0) == 0) zone = &o;
    });
    ASSERT_NE(zone, nullptr);
    SceneObject& car = race.scene().add_object("Ghost", "player1");
    car.add<platform::Collider>().set_box(Vec3(2.0f, 1.4f, 4.4f));
    car.add<platform::RigidBody>().is_kinematic = true;
    // The car spends two frames 30 m above the zone before it is put inside, so the zone sees a
    // body come in from outside and not one that was there from the start.
    car.set_position(zone->position() + Vec3(0, 30, 0));
    race.game.run_frames(2);
    car.set_position(zone->position());
    race.game.run_frames(2);
    EXPECT_TRUE(race.find("P1OutPanel").active_self()) << "player 2 wins";
    EXPECT_FALSE(race.find("P2OutPanel").active_self());
    EXPECT_EQ(race.game.clock().time_scale(), 0.0f);
    // The clock is stopped at this point, so this also shows that the button answers while the
    // game is frozen.
    EXPECT_TRUE(race.find("P1OutRestartButton").get<platform::Button>()->can_press());
}

TEST(RaceScenes, TheRoadCarriesAWheelEverywhereTheCarsGo) {
    for (const char* name : {"Track2", "Track7", "FreePlayCity", "Drift Track"}) {
        SCOPED_TRACE(name);
        RaceGame race(name);
        race.game.run_frames(1);
        platform::PhysicsWorld& world = race.scene().physics();
        auto surface_below = [&](Vec3 p) -> std::string {
            // The ray runs from 3 m above the point to 3 m below it and sees static colliders
            // only, so a car standing there cannot pass for road. A miss is returned as the word
            // "nothing", which keeps the failure messages readable.
            auto hit = world.ray_cast(p + Vec3(0, 3, 0), p - Vec3(0, 3, 0), platform::collision_group::Static);
            return hit ? hit->collider->object().name() : "nothing";
        };
        SceneObject& waypoints = race.find("DrivingLine");
        for (std::size_t i = 0; i < waypoints.child_count(); ++i) {
            const Vec3 p = waypoints.child(i).position();
            const std::string under = surface_below(p);
            EXPECT_TRUE(under == "Road" || under == "Streets") << "waypoint " << i << " over " << under;
            // Off the kerb, there is still ground under a car that leaves the road.
            const Vec3 off = p + waypoints.child(i).right() * 40.0f;
            // The probe keeps the waypoint's height, so the ground 40 m to the side must lie
            // within 3 m of the road's level to be found.
            EXPECT_NE(surface_below(off), "nothing") << "waypoint " << i;
        }
        if (!city_scene(name)) {
            EXPECT_EQ(surface_below(race.find("CarHolder").position()), "Road");
        }
    }
}

// Between the road's edge and its barrier there is nowhere a wheel can drop: just past each kerb,
// all round every walled track, a ray from above comes down on the road's level or on the wall.
TEST(RaceScenes, NoWheelDropsBetweenTheRoadAndItsBarrier) {
    // The one-player tracks share these layouts.
    const std::pair<const char*, const char*> walled[] = {
        {"Track1", "track1"}, {"Track2", "track2"}, {"Track3", "track3"}, {"Track4", "track4"},
        {"Drift Track", "drift"}, {"Sprint Track", "sprint"}, {"Track7", "track7"}, {"Track8", "track8"},
        {"Track9", "track9"}, {"Track10", "track10"}};
    for (const auto& [name, file] : walled) {
        SCOPED_TRACE(name);
        RaceGame race(name);
        race.game.run_frames(1);
        const TrackData track = load_track(track_directory() / (std::string(file) + ".json"));
        const TrackPath path(track);
        platform::PhysicsWorld& world = race.scene().physics();
        int drops = 0;
        float deepest = 0.0f;
        for (const TrackSample& s : path.samples())
            for (const float side : {-1.0f, 1.0f})
                for (const float out : {0.05f, 0.2f, 0.35f, 0.5f, 0.6f}) {
                    const Vec3 p = s.beside(side * (track.road_width / 2 + out));
                    const auto hit = world.ray_cast(p + Vec3(0, 3, 0), p - Vec3(0, 30, 0), platform::collision_group::Static);
                    const float below = hit ? p.y - hit->point.y : 30.0f;
                    if (below > 0.05f) ++drops, deepest = std::max(deepest, below);
                }
        EXPECT_EQ(drops, 0) << "places past the kerb with a drop, the deepest " << deepest << " m";
    }
}

// The free-roam city has an edge no car gets past: driven flat out at it from inside, square on and
// slantwise, a car stays on the city's ground.
TEST(RaceScenes, NoCarDrivesOffTheEdgeOfTheCity) {
    const TrackData track = load_track(track_directory() / "city.json");
    const TrackPath path(track);
    const GroundExtent ground = ground_extent(track, path);
    const float x1 = ground.x0 + ground.nx * ground_cell;
    const float middle_z = ground.z0 + ground.nz * ground_cell / 2;
    for (const float heading : {90.0f, 60.0f}) {
        SCOPED_TRACE(heading);
        RaceGame race("FreePlayCity 1");
        race.game.run_frames(1);
        skip_car_pickers(race.scene(), race.game.clock());
        // 60 m in from the edge of largest x, facing it.
        SceneObject& car = add_player_car(race.scene(), car_spec(0), Seat::SinglePlayer, Vec3(x1 - 60.0f, 0.5f, middle_z),
                                          platform::euler_degrees(0.0f, heading, 0.0f));
        race.game.input().hold_axis("Vertical", 1.0f);
        race.game.run_seconds(20.0f);
        EXPECT_GT(car.position().y, -1.0f) << "still on the ground";
        EXPECT_LT(car.position().x, x1) << "inside the edge";
    }
}

TEST(RaceScenes, PauseAndOptionsButtonsWorkForEachSeat) {
    RaceGame race("Track1");
    race.game.run_frames(1);
    auto press = [&](const char* n) { return race.find(n).get<platform::Button>()->press(); };
    EXPECT_TRUE(press("P2PauseButton"));
    EXPECT_TRUE(race.find("Player2PausePanel").active_self());
    EXPECT_EQ(race.game.clock().time_scale(), 0.0f);
    EXPECT_TRUE(press("P2OptionsButton"));
    EXPECT_TRUE(race.find("Player2OptionsPanel").active_self());
    // Opening the options hides the pause panel, and a button in a hidden panel refuses the press.
    // Going back shows the panel again, which is why it is still up at the end after player 1 has
    // resumed.
    EXPECT_FALSE(press("P2ResumeButton")) << "hidden with its panel";
    EXPECT_TRUE(press("P2OptionsBackButton"));
    EXPECT_TRUE(press("P1PauseButton"));
    EXPECT_TRUE(press("P1ResumeButton"));
    EXPECT_EQ(race.game.clock().time_scale(), 1.0f) << "either resume unfreezes both";
    EXPECT_TRUE(race.find("Player2PausePanel").active_self());
}

TEST(RaceScenes, NitroWaitsForTheStartAndBoostsOnlyWhileHeld) {
    RaceGame race("Track1P1");
    race.game.run_frames(1);
    SceneObject& car = race.find("CarHolder").child(0);
    auto& nitro = *car.get<vehicles::CarControlller>();
    auto& button = *race.find("P1NitroButton").get<platform::Button>();
    const Vec3 grid = car.position();

    // Pressed all through the countdown: the button is not there to press, the car stays put.
    for (int frame = 0; frame < 145; ++frame) {
        EXPECT_FALSE(button.press()) << "frame " << frame;
        race.game.run_frames(1);
    }
    EXPECT_FALSE(race.find("Player1Vertical").active_self()) << "still counting";
    EXPECT_FLOAT_EQ(nitro.NitroValue, 5.0f);
    EXPECT_LT(glm::length(car.position() - grid), 0.2f);

    race.game.run_seconds(0.5f);
    ASSERT_TRUE(race.find("P1NitroButton").active_in_hierarchy()) << "handed over with the controls";
    // A tap spends one step; a hold of one second spends one second.
    ASSERT_TRUE(button.press());
    race.game.run_frames(1);
    EXPECT_TRUE(button.release()) << "the press hid the button; lifting the finger still counts";
    race.game.run_frames(5);
    // The press lasted one frame and cost 0.02, leaving 4.98. The five frames after the release
    // cost nothing.
    EXPECT_NEAR(nitro.NitroValue, 5.0f - 0.02f, 1e-4f);
    EXPECT_FALSE(nitro.isNitro);

    // A press hides the nitro button, and a hidden button cannot be pressed, so it has to be shown
    // again before the second hold.
    nitro.NitroButton->set_active(true);  // as a pickup shows it again
    ASSERT_TRUE(button.press());
    race.game.run_seconds(1.0f);
    button.release();
    race.game.run_frames(5);
    // The tap and the one-second hold add up to 1.02, leaving 3.98. The tolerance is wider than
    // for the tap because the hold is a sum of many small float steps.
    EXPECT_NEAR(nitro.NitroValue, 5.0f - 1.02f, 1e-3f);
    EXPECT_FALSE(button.release()) << "nothing held";
}

TEST(RaceScenes, TheCountdownHoldsBothPlayersControls) {
    RaceGame race("Track3");
    race.game.run_frames(1);
    for (const char* c : {"Player1Vertical", "Player1Horizontal", "Player2Vertical", "Player2Horizontal"})
        EXPECT_FALSE(race.find(c).active_self()) << c;
    EXPECT_EQ(race.find("CountdownLabel").get<platform::TextLabel>()->text, "3");
    // 3.1 s is just past a count that starts at 3, so the controls must be back while the count
    // and the advert offer are gone.
    race.game.run_seconds(3.1f);
    for (const char* c : {"Player1Vertical", "Player1Horizontal", "Player2Vertical", "Player2Horizontal"})
        EXPECT_TRUE(race.find(c).active_self()) << c;
    EXPECT_FALSE(race.find("CountText").active_self());
    EXPECT_FALSE(race.find("RewardedAdButton").active_self());
}

// The contract of a sliced build: step() returns false while work is left, each such slice moves
// the progress forward, and take() gives null until the build is whole. The scene is then handed
// over once, and a second take() gives null again.
TEST(RaceSceneBuild, BuildsInSlicesWithAMovingProgress) {
    splitrace::testing::HeadlessScene game;
    const auto builder = make_race_scene_build(game.engine(), "Sprint Track", 3);
    float last = builder->progress();
    EXPECT_EQ(last, 0.0f);
    int steps = 0;
    while (!builder->step()) {
        EXPECT_EQ(builder->take(), nullptr) << "not before it is whole";
        EXPECT_GT(builder->progress(), last);
        last = builder->progress();
        ++steps;
    }
    EXPECT_GE(steps, 8);
    EXPECT_EQ(builder->progress(), 1.0f);
    EXPECT_TRUE(builder->step()) << "done stays done";
    auto scene = builder->take();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name(), "Sprint Track");
    EXPECT_EQ(scene->build_index(), 3);
    EXPECT_EQ(builder->take(), nullptr);
}

TEST(RaceSceneBuild, AnUnknownNameOrABrokenFileFailsWithOneLine) {
    splitrace::testing::HeadlessScene game;
    // An unknown name is refused when the builder is made. A broken file is found later, while
    // step() runs, which is why the part below makes its builder outside the try block.
    EXPECT_THROW(make_race_scene_build(game.engine(), "Track5", 2), std::invalid_argument) << "Track5 is the Drift Track";

    // The process id in the name keeps test processes running at the same time from sharing a
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("splitrace-tracks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The JSON breaks off before its closing brackets. The stream is a temporary, so it is flushed
    // and closed at the end of this statement, before any builder opens the file.
    std::ofstream(dir / "track2.json") << "{\"road_width\": 12, \"centre_line\": [[0, 0, 0]";
    set_track_directory(dir);
    // Track2P1 and Track2 are both built from track2.json, so this one broken file serves the
    // direct build here and the loader's attempt further down.
    const auto builder = make_race_scene_build(game.engine(), "Track2P1", 2);
    try {
        while (!builder->step()) {
        }
        ADD_FAILURE() << "built";
    } catch (const TrackError& e) {
        const std::string message = e.what();
        // The message must begin with the file's full path followed by the reason; more detail may
        // come after it.
        EXPECT_EQ(message.rfind((dir / "track2.json").string() + ": not valid JSON", 0), 0u) << message;
    }

    // Through the game's own catalogue the broken race is a log line and a way back to the menu.
    auto& loader = game.engine().add_service(std::make_unique<platform::SceneLoader>(game.engine(), game_scene_catalogue()));
    // The loader reports the failure through its return value, and one frame later the loading
    // scene is active in place of the race.
    EXPECT_FALSE(loader.open("Track2"));
    game.run_frames(1);
    EXPECT_EQ(game.scene().build_index(), platform::SceneCatalogue::loading_scene);
    bool logged = false;
    // The race's name and the file's name must be in the same log line, so that one line tells
    // what failed and where.
    for (const std::string& line : game.log().tail()) logged = logged || (line.find("Track2") != std::string::npos &&
                                                                          line.find("track2.json") != std::string::npos);
    EXPECT_TRUE(logged);
    // The track directory outlives this test's own objects, so it is reset before the temporary
    // one is deleted. Without that, later tests in the same process would look for their tracks in
    // a directory that is gone.
    set_track_directory({});
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace splitrace::scenes
