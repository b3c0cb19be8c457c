// Lap times, the ghost and the maps in the game's own race scenes, autopilot against the bot: the
// best lap of one race comes back as a ghost in the next and drives the same path; a stored ghost
// that cannot be read is ignored with one line and replaced; each half's map shows the cars where
// they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/sketch.h"
#include "platform/text_label.h"
#include "platform/toggle.h"
#include "race/GhostLap.h"
#include "race/GhostPlayer.h"
#include "race/GhostRecorder.h"
#include "race/LapTimer.h"
#include "race/PersonalBests.h"
#include "race/RaceRecords.h"
#include "race/TrackMap.h"
#include "scenes/game_boot.h"
#include "state/progress_keys.h"
#include "vehicles/autopilot.h"

namespace splitrace::scenes {
namespace {

using platform::Vec3;

constexpr float frame_time = 0.02f;  // one physics step a frame
constexpr const char* ghost_key = "Ghost track1 1P";

struct Game {
    platform::Engine engine{platform::open_memory_settings_store(), 5};
    vehicles::Autopilot* pilot = nullptr;

    Game() {
        engine.log().set_echo(false);
        install_game(engine);
        engine.store().set_string(state::keys::PlayerCount, "1");
        pilot = &engine.add_service(std::make_unique<vehicles::Autopilot>(engine));
    }
    void open(const std::string& scene) {
        engine.service<platform::SceneLoader>()->open(scene);
        pilot->set_seats({"player1"});
    }
    platform::Scene& scene() { return *engine.scene(); }
    race::LapTimer& timer() { return *scene().find_component<race::LapTimer>(); }
    platform::SceneObject& car() { return *race::driven_car(scene().find("CarHolder")); }
    // Runs to the result, calling `each` after every frame.
    template <class Each>
    long race(Each each) {
        long frames = 0;
        while (engine.clock().time_scale() > 0.0f && frames < 30000) {
            engine.run_frame(frame_time);
            ++frames;
            each();
        }
        engine.run_frame(frame_time);  // the records are written while the result stands
        return frames;
    }
};

TEST(LapRecords, TheBestLapOfOneRaceIsTheGhostOfTheNextAlongTheSamePath) {
    Game game;
    game.open("Track1P1");
    // Where the player's car stood after each step of each lap.
    std::map<std::size_t, std::map<int, Vec3>> path;
    game.race([&] {
        const race::LapTimer::Record& r = game.timer().record(race::LapTimer::Player1);
        if (game.timer().running() && !r.finished) path[r.laps.size()][r.current] = game.car().position();
    });
    const race::LapTimer::Record first = game.timer().record(race::LapTimer::Player1);
    ASSERT_TRUE(first.finished) << "the player should finish the race";
    const std::size_t best = std::size_t(std::min_element(first.laps.begin(), first.laps.end()) - first.laps.begin());
    // A lap's time is its steps times the step, on the HUD and in the store alike.
    EXPECT_EQ(game.engine.store().get_int("BestLap track1 1P"), first.laps[best]);
    EXPECT_EQ(game.engine.store().get_int("BestRace track1 1P"), first.race());
    // Marked on every result panel: the record lap and total starred, and said below them.
    const auto& records = *game.scene().find_component<race::RaceRecords>();
    ASSERT_FALSE(records.NewBestLines.empty());
    for (const platform::TextLabel* line : records.NewBestLines)
        EXPECT_EQ(line->text, "New best lap " + race::LapTimer::format(first.laps[best]) + "!  Race " +
                                  race::LapTimer::format(first.race()) + "!");
    const std::string line = records.FirstLines.front()->text;
    EXPECT_NE(line.find(race::LapTimer::format(first.laps[best]) + "*"), std::string::npos) << line;
    EXPECT_NE(line.find("= " + race::LapTimer::format(first.race()) + "*"), std::string::npos) << line;
    const std::string stored = game.engine.store().get_string(ghost_key);
    EXPECT_LE(stored.size(), race::GhostLap::max_text_size);
    const auto ghost = race::GhostLap::decode(stored, ghost_key);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->lap_steps, first.laps[best]);
    EXPECT_EQ(ghost->car, game.engine.store().get_int(state::keys::SelectedCar));

    game.engine.clock().set_time_scale(1.0f);
    game.open("Track1P1");
    game.engine.run_frame(frame_time);
    auto* player = game.scene().find_component<race::GhostPlayer>();
    ASSERT_NE(player, nullptr) << "the next race should have the ghost";
    ASSERT_NE(player->Car, nullptr);
    // Nothing of the ghost meets anything on the track.
    const std::function<void(const platform::SceneObject&)> nothing_physical = [&](const platform::SceneObject& o) {
        EXPECT_EQ(o.get<platform::Collider>(), nullptr) << o.path();
        EXPECT_EQ(o.get<platform::RigidBody>(), nullptr) << o.path();
        EXPECT_TRUE(o.tag().empty()) << o.path();
        for (const auto& child : o.children()) nothing_physical(*child);
    };
    nothing_physical(*player->Car);
    const std::map<int, Vec3>& lap = path[best];
    int compared = 0;
    float worst = 0.0f;
    for (int frame = 0; frame < ghost->lap_steps + 300 && game.engine.clock().time_scale() > 0.0f; ++frame) {
        game.engine.run_frame(frame_time);
        const auto at = lap.find(player->step());
        if (player->step() <= 0 || at == lap.end()) continue;
        ASSERT_TRUE(player->Car->active_self());
        worst = std::max(worst, glm::distance(player->Car->position(), at->second));
        ++compared;
    }
    EXPECT_GT(compared, ghost->lap_steps - 5);
    // A long lap keeps every other step, so the replay cuts across a kink (a kerb's jolt) by a few
    // centimetres; a car is four metres long.
    EXPECT_LT(worst, 0.1f) << "metres off the recorded path";
}

TEST(LapRecords, TheOptionsSwitchHidesAndShowsTheGhostAndKeepsTheSetting) {
    Game game;
    game.open("Track1P1");
    game.race([] {});
    game.engine.store().set_int(std::string(race::HideGhostKey), 1);
    game.engine.clock().set_time_scale(1.0f);
    game.open("Track1P1");
    for (int frame = 0; frame < 400; ++frame) game.engine.run_frame(frame_time);
    auto* player = game.scene().find_component<race::GhostPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->Car->active_self()) << "hidden by the stored setting";
    auto* toggle = game.scene().find("RaceUI/Player1UI/Player1OptionsPanel/P1GhostToggle")->get<platform::Toggle>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->is_on);
    toggle->set_is_on(true);  // as a tap on the switch does
    game.engine.run_frame(frame_time);
    EXPECT_TRUE(player->Car->active_self());
    EXPECT_EQ(game.engine.store().get_int(std::string(race::HideGhostKey)), 0);
    toggle->set_is_on(false);
    game.engine.run_frame(frame_time);
    EXPECT_FALSE(player->Car->active_self());
    EXPECT_EQ(game.engine.store().get_int(std::string(race::HideGhostKey)), 1);
}

TEST(LapRecords, AGhostThatCannotBeReadIsIgnoredWithOneLineAndReplaced) {
    Game game;
    game.engine.store().set_string(ghost_key, "not a ghost at all");
    game.engine.store().set_int("BestLap track1 1P", 1);  // a best no race can beat
    game.open("Track1P1");
    game.engine.run_frame(frame_time);
    EXPECT_EQ(game.scene().find_component<race::GhostPlayer>(), nullptr);
    const std::string line = "the stored ghost \"Ghost track1 1P\" is ignored: not a ghost";
    EXPECT_EQ(std::count(game.engine.log().tail().begin(), game.engine.log().tail().end(), line), 1);
    game.race([] {});
    const auto ghost = race::GhostLap::decode(game.engine.store().get_string(ghost_key), ghost_key);
    ASSERT_TRUE(ghost) << "the race's best lap should replace it";
    EXPECT_EQ(ghost->lap_steps, game.timer().record(race::LapTimer::Player1).best());
    EXPECT_EQ(game.engine.store().get_int("BestLap track1 1P"), 1);
}

TEST(LapRecords, EachHalfsMapShowsTheCarsWhereTheyAreAndRingsItsOwn) {
    Game game;
    game.engine.store().set_string(state::keys::PlayerCount, "2");
    game.engine.store().set_int(state::keys::SelectedCarP2, 5);
    game.engine.service<platform::SceneLoader>()->open("Track1");
    game.pilot->set_seats({"player1", "player2"});
    for (int frame = 0; frame < 900; ++frame) game.engine.run_frame(frame_time);
    platform::SceneObject* cars[2] = {race::driven_car(game.scene().find("CarHolder")),
                                      race::driven_car(game.scene().find("CarHolderP2"))};
    ASSERT_TRUE(cars[0] && cars[1]);
    ASSERT_GT(glm::distance(cars[0]->position(), cars[1]->position()), 1.0f);
    for (int seat = 0; seat < 2; ++seat) {
        SCOPED_TRACE(seat);
        const std::string half = seat == 0 ? "Player1UI/Player1Driving/P1TrackMap" : "Player2UI/Player2Driving/P2TrackMap";
        platform::SceneObject* object = game.scene().find("RaceUI/" + half);
        ASSERT_NE(object, nullptr);
        const auto& map = *object->get<race::TrackMap>();
        const auto& sketch = *object->get<platform::Sketch>();
        ASSERT_EQ(sketch.dots.size(), 2u);
        EXPECT_GT(sketch.line.size(), 50u);
        for (int i = 0; i < 2; ++i) {
            const platform::Sketch::Dot& dot = sketch.dots[std::size_t(i)];
            EXPECT_TRUE(dot.shown);
            EXPECT_EQ(dot.ringed, i == seat);
            EXPECT_LT(glm::distance(dot.at, map.to_map(cars[i]->position())), 1.0e-5f);
            EXPECT_GT(dot.at.x, 0.0f);
            EXPECT_LT(dot.at.x, 1.0f);
        }
        // The dots are apart on the map as the cars are on the track, and in each car's paint.
        EXPECT_GT(glm::distance(sketch.dots[0].at, sketch.dots[1].at), 0.0f);
        EXPECT_NE(sketch.dots[0].colour, sketch.dots[1].colour);
    }
}

}  // namespace
}  // namespace splitrace::scenes
