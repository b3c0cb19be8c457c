// The keyboard's seats in a real race scene: a seat's keys stand in for its on-screen driving
// controls, so they drive only while those are shown, and each seat's handbrake key is its own.
#include <gtest/gtest.h>

#include "device/seat_controls.h"
#include "platform/raw_input.h"
#include "platform/scene.h"
#include "race/LapChecker.h"
#include "scenes/race_scene.h"
#include "support/headless_scene.h"

namespace splitrace::device {
namespace {

using platform::Key;

struct KeyboardRace {
    KeyboardRace() {
        game.engine().open_scene(scenes::build_race_scene(game.engine(), "Track1", 7));
        game.input().add_source(&seats);
    }
    ~KeyboardRace() { game.input().remove_source(&seats); }
    float axis(std::string_view name) { return game.input().axis(name); }
    platform::RawInput& keys() { return game.engine().raw_input(); }

    splitrace::testing::HeadlessScene game;
    SeatControls seats{game.engine(), [](int, SeatAction) {}};
};

TEST(SeatControls, TheKeysDriveOnlyWhileTheirSeatsControlsAreShown) {
    KeyboardRace race;
    race.keys().press_key(Key::W);
    race.keys().press_key(Key::Up);
    race.keys().press_key(Key::LeftShift);
    race.game.run_seconds(2.5f);
    EXPECT_EQ(race.axis("Vertical"), 0.0f) << "the countdown hides the controls: the keys wait";
    EXPECT_EQ(race.axis("Vertical1"), 0.0f);
    EXPECT_EQ(race.axis("Jump"), 0.0f);
    race.game.run_seconds(1.0f);
    EXPECT_EQ(race.axis("Vertical"), 1.0f) << "the controls are up";
    EXPECT_EQ(race.axis("Vertical1"), 1.0f);
    EXPECT_EQ(race.axis("Jump"), 1.0f);

    // Player 1 finishes first: the race hides their controls while player 2 drives on.
    race.game.scene().find_component<race::LapChecker>()->Player1ControlsUI->set_active(false);
    race.game.run_frames(1);
    EXPECT_EQ(race.axis("Vertical"), 0.0f) << "a finished seat's keys drive no more";
    EXPECT_EQ(race.axis("Jump"), 0.0f);
    EXPECT_EQ(race.axis("Vertical1"), 1.0f);
}

TEST(SeatControls, EachSeatsHandbrakeKeyHoldsItsOwnHandbrake) {
    KeyboardRace race;
    race.game.run_seconds(3.5f);
    race.keys().press_key(Key::RightShift);
    race.game.run_frames(1);
    EXPECT_EQ(race.axis("Jump1"), 1.0f);
    EXPECT_EQ(race.axis("Jump"), 0.0f) << "player 2's handbrake leaves player 1's car alone";
    race.keys().release_key(Key::RightShift);
    race.keys().press_key(Key::LeftShift);
    race.game.run_frames(1);
    EXPECT_EQ(race.axis("Jump"), 1.0f);
    EXPECT_EQ(race.axis("Jump1"), 0.0f);
}

}  // namespace
}  // namespace splitrace::device
