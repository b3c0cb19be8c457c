// The menu scene as the game builds it: both carousels hold the 24 cars in catalogue order, each
// with its name and stats, and a store left by an earlier build reads the same in the menu.
#include <gtest/gtest.h>

#include "platform/screen.h"

#include "platform/camera.h"

#include <filesystem>
#include <string>
#include <unistd.h>

#include "menus/CoolCarSelectionP1.h"
#include "menus/CoolCarSelectionP2.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/screen.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/graphics_quality.h"
#include "platform/post_process_layer.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/text_label.h"
#include "platform/toggle.h"
#include "scenes/game_boot.h"
#include "state/progress_keys.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::scenes {
namespace {

using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

// The real game on an engine of its own, booted to the menu.
struct Game {
    platform::Engine engine;
    // Takes over the store and boots through the loading scene. The wait is capped at 200 frames
    // of 0.02 s, or 4 s of game time, and ends quietly if the menu never comes, so a test that
    // depends on it should check the build index. The last frame is run after the wait so the
    // menu's components have had an update.
    explicit Game(std::unique_ptr<platform::SettingsStore> store) : engine(std::move(store)) {
        engine.log().set_echo(false);
        install_game(engine);
        boot_game(engine);
        for (int i = 0; i < 200 && !(engine.scene() && engine.scene()->build_index() == 1); ++i) engine.run_frame(0.02f);
        engine.run_frame(0.02f);
    }
    // Throws on a missing name, so a renamed object fails the test with its name in the message
    // instead of crashing on a null pointer. The scene itself must already be open.
    SceneObject& find(std::string_view name) {
        SceneObject* o = engine.scene()->find(name);
        if (!o) throw std::runtime_error("no " + std::string(name));
        return *o;
    }
    bool press(std::string_view name) { return find(name).get<platform::Button>()->press(); }
};

TEST(MainMenuPanels, BothCarouselsHoldTheCatalogueInOrderWithNamesAndStats) {
    Game game(platform::open_memory_settings_store());
    ASSERT_EQ(game.engine.scene()->build_index(), 1);
    for (const char* holder_name : {"CarHolder", "CarHolderP2"}) {
        SCOPED_TRACE(holder_name);
        SceneObject& holder = game.find(holder_name);
        // Has to stop the test on a mismatch, since the loop uses the child index to read the
        // catalogue as well.
        ASSERT_EQ(holder.child_count(), car_catalogue().size());
        for (std::size_t i = 0; i < holder.child_count(); ++i) {
            const CarSpec& spec = car_catalogue()[i];
            EXPECT_EQ(holder.child(i).name(), spec.name);
            const SceneObject* info = holder.child(i).find("Info");
            ASSERT_NE(info, nullptr);
            const std::string& text = info->get<platform::TextLabel>()->text;
            // rfind with start position 0 can match only at the very beginning, so this checks
            // that the text starts with the car's name.
            EXPECT_EQ(text.rfind(spec.name, 0), 0u) << text;
            EXPECT_NE(text.find("Top speed"), std::string::npos);
            EXPECT_NE(text.find("Handling"), std::string::npos);
            // Compares two booleans, so it fails both when a shop car lacks the label and when
            // another car carries it. Indices 14 to 20 are the seven shop cars.
            EXPECT_EQ(text.find("shop car") != std::string::npos, i >= 14 && i <= 20) << text;
        }
    }
}

TEST(MainMenuPanels, EachCarouselShowsOneCarAtATime) {
    Game game(platform::open_memory_settings_store());
    // The stored "2" is what makes player 1's selection hand over to the second carousel, which
    // the last check of this test relies on.
    game.engine.store().set_string(state::keys::PlayerCount, "2");
    ASSERT_TRUE(game.press("PlayButton"));
    ASSERT_TRUE(game.press("TwoPlayersButton"));
    game.engine.run_frame(0.02f);
    // Five steps from car 0 lead to car 5, the child expected to be active below.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(game.press("P1NextButton"));
    game.engine.run_frame(0.02f);
    ASSERT_TRUE(game.press("P1SelectButton"));
    game.engine.run_frame(0.02f);
    for (const char* holder_name : {"CarHolder", "CarHolderP2"}) {
        SCOPED_TRACE(holder_name);
        SceneObject& holder = game.find(holder_name);
        int shown = 0;
        // Each active_self adds 0 or 1, so the sum counts the cars switched on, whether or not the
        // holder itself is visible.
        for (std::size_t i = 0; i < holder.child_count(); ++i) shown += holder.child(i).active_self();
        EXPECT_EQ(shown, 1);
    }
    EXPECT_TRUE(game.find("CarHolder").child(5).active_self());
    EXPECT_TRUE(game.find("CarHolderP2").child(0).active_self());
    EXPECT_TRUE(game.find("CarHolderP2").get<menus::CoolCarSelectionP2>()->enabled());
}

// Every key of the catalogue, with a value an earlier build could have left: the hand-over, the
// progress, the settings, the older shop's own-name flags and the shops' extra keys.
TEST(MainMenuPanels, AStoreWrittenByAnEarlierBuildReadsTheSame) {
    // The process id keeps test processes running side by side out of each other's store.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("splitrace-earlier-store-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        // The inner scope destroys this store before the directory is opened again, so the second
        // store has to read what was saved and shares no object with the first.
        platform::OpenedStore opened = platform::open_settings_store(dir);
        ASSERT_TRUE(opened.store) << opened.message;
        platform::SettingsStore& s = *opened.store;
        // Keys are spelled out instead of taken from state::keys, so renaming a constant's text
        // cannot change the writing and the reading side together.
        s.set_string("PlayerCount", "2");
        s.set_int("SelectedCar", 17);
        s.set_int("SelectedCarP2", 21);
        s.set_int("Coins", 1234);
        s.set_string("car1", "car1");  // the older shop's mark: not a coin-shop purchase
        s.set_string("car2", "true");
        // Of the values given to car1 to car7, only the exact "true" of car2 and car3 counts as
        // bought; the empty, "false" and differently cased ones do not.
        s.set_string("car3", "true");
        s.set_string("car4", "");
        s.set_string("car5", "false");
        s.set_string("car6", "TRUE");
        s.set_string("car7", "True");
        s.set_string("citymap", "true");
        s.set_string("Music", "Muted");
        s.set_int("Graphics", 4);
        s.set_string("Ad", "Not Show");
        s.set_string("bugatti", "bugatti");
        s.set_string("f1", "f1");
        s.set_int("CarBought", 3);
        // Each shop's purchase of a car whose key held the other shop's mark.
        s.set_string("ShopCar1", "");
        s.set_string("ShopCar2", "true");
        s.set_string("LegacyCar1", "");
        s.set_string("LegacyCar2", "car2");
    }
    platform::OpenedStore reopened = platform::open_settings_store(dir);
    ASSERT_TRUE(reopened.store) << reopened.message;
    EXPECT_EQ(reopened.message, "");
    Game game(std::move(reopened.store));
    // The engine owns the store now and reopened.store is empty after the move, so later reads go
    // through the engine.
    platform::SettingsStore& s = game.engine.store();

    // Read back as written, each key of its own kind.
    EXPECT_EQ(s.get_string("PlayerCount"), "2");
    EXPECT_EQ(s.get_int("SelectedCar"), 17);
    EXPECT_EQ(s.get_int("SelectedCarP2"), 21);
    EXPECT_EQ(s.get_int("Coins"), 1234);
    EXPECT_EQ(s.get_string("car1"), "car1");
    EXPECT_EQ(s.get_string("citymap"), "true");
    EXPECT_EQ(s.get_string("Ad"), "Not Show");
    EXPECT_EQ(s.get_string("bugatti"), "bugatti");
    EXPECT_EQ(s.get_string("f1"), "f1");
    EXPECT_EQ(s.get_int("CarBought"), 3);
    EXPECT_EQ(s.get_string("ShopCar2"), "true");
    EXPECT_EQ(s.get_string("LegacyCar2"), "car2");
    // Guards the list above: a key added to the catalogue fails here until it is given a value,
    // unless the boot or the menu writes it.
    for (const state::KeyInfo& key : state::all_keys) EXPECT_TRUE(s.has_key(key.name)) << key.name;

    // And the menu acts on them: muted, level 4 with the effects on, ...
    game.engine.run_frame(0.02f);
    EXPECT_TRUE(game.find("MenuMusic").get<platform::AudioSource>()->mute);
    EXPECT_FALSE(game.find("MusicToggle").get<platform::Toggle>()->is_on);
    EXPECT_EQ(platform::graphics_quality(game.engine).level(), 4);
    EXPECT_TRUE(game.find("MenuCamera").get<platform::PostProcessLayer>()->enabled());
    EXPECT_EQ(s.get_string("Music"), "Muted");
    EXPECT_EQ(s.get_int("Graphics"), 4);

    // ... shop cars 2 and 3 bought, car 1's older mark and the near misses of 4 to 7 not, and the carousel
    // starts at the first car whatever index was stored.
    ASSERT_TRUE(game.press("PlayButton"));
    ASSERT_TRUE(game.press("TwoPlayersButton"));
    game.engine.run_frame(0.02f);
    auto& carousel = *game.find("CarHolder").get<menus::CoolCarSelectionP1>();
    EXPECT_EQ(carousel.currentCar, 0);
    const struct {
        // Shop key carN belongs to catalogue index 13 + N: car2 is 15 and car7 is 20. Index 21
        // lies past the shop cars and needs no purchase. It must stay last, because the selection
        // after the loop takes the car the carousel stops on.
        int car;
        bool selectable;
    } cars[] = {{14, false}, {15, true}, {16, true}, {17, false}, {18, false}, {19, false}, {20, false}, {21, true}};
    for (const auto& c : cars) {
        SCOPED_TRACE(c.car);
        // ChangeCar takes a step, not an index: the first row moves by 14 - 0 = 14, the next by 15
        // - 14 = 1.
        carousel.ChangeCar(c.car - carousel.currentCar);
        game.engine.run_frame(0.02f);
        EXPECT_EQ(game.find("P1SelectButton").get<platform::Button>()->can_press(), c.selectable);
    }
    ASSERT_TRUE(game.press("P1SelectButton"));
    // The new choice replaces the 17 that the store was written with.
    EXPECT_EQ(s.get_int("SelectedCar"), 21);
    EXPECT_TRUE(game.find("Player2Select").active_in_hierarchy()) << "the stored \"2\" hands over to player 2";
    std::filesystem::remove_all(dir);
}

TEST(MainMenuPanels, ThePointerSwingsTheShowroomCameraRoundTheCarAndItEasesBack) {
    Game game(platform::open_memory_settings_store());
    SceneObject& camera = game.find("MenuCamera");
    for (int i = 0; i < 200; ++i) game.engine.run_frame(0.02f);  // settled
    const Vec3 front = camera.position();
    // Far enough back on the game's upright screen for the whole car to fit across it.
    const float away = glm::length(Vec3(front.x, 0.0f, front.z));
    EXPECT_NEAR(glm::distance(front, Vec3(0.0f, 1.6f, -away)), 0.0f, 0.05f) << "the front view as built";
    for (int i = 0; i < 30; ++i) {
        game.engine.raw_input().move_pointer_by({20.0f, 0.0f});
        game.engine.run_frame(0.02f);
    }
    const Vec3 swung = camera.position();
    EXPECT_GT(std::abs(swung.x), 1.0f) << "round to the side of the turntable";
    EXPECT_NEAR(glm::length(Vec3(swung.x, 0.0f, swung.z)), away, 0.1f) << "at the same distance";
    for (int i = 0; i < 200; ++i) game.engine.run_frame(0.02f);
    EXPECT_NEAR(glm::distance(camera.position(), front), 0.0f, 0.1f) << "back in front once the pointer rests";
}

// However far a drag goes up or down, the camera glides: it never turns over and jumps to the far
// side of the turntable.
TEST(MainMenuPanels, AVerticalDragNeverFlipsTheShowroomCamera) {
    for (const float step : {25.0f, -25.0f}) {
        SCOPED_TRACE(step);
        Game game(platform::open_memory_settings_store());
        SceneObject& camera = game.find("MenuCamera");
        for (int i = 0; i < 100; ++i) game.engine.run_frame(0.02f);
        const Vec3 front = camera.position();
        float largest_jump = 0.0f;
        Vec3 last = front;
        for (int i = 0; i < 150; ++i) {  // three seconds of dragging one way
            game.engine.raw_input().move_pointer_by({0.0f, step});
            game.engine.run_frame(0.02f);
            largest_jump = std::max(largest_jump, glm::distance(camera.position(), last));
            last = camera.position();
        }
        EXPECT_LT(largest_jump, 0.5f) << "metres in one frame";
        EXPECT_LT(camera.position().z, 0.0f) << "still on the front side";
    }
}

// The showroom keeps the longest car and a margin across the picture at every shape: a narrow
// screen moves the camera back, a wide one keeps the orbit's own six metres.
TEST(MainMenuPanels, TheShowroomCameraKeepsTheWholeCarAcrossThePicture) {
    Game game(platform::open_memory_settings_store());
    SceneObject& camera = game.find("MenuCamera");
    const float fov = camera.get<platform::Camera>()->field_of_view;
    constexpr float longest = 4.6f;  // metres: the longest body of the catalogue, nose to tail
    for (const Vec2 shape : {Vec2(390, 844), Vec2(844, 390), Vec2(720, 1280), Vec2(1280, 720)}) {
        SCOPED_TRACE(std::to_string(int(shape.x)) + "x" + std::to_string(int(shape.y)));
        platform::screen(game.engine).set_size(shape);
        for (int i = 0; i < 5; ++i) game.engine.run_frame(0.02f);
        const float away = glm::length(Vec3(camera.position().x, 0.0f, camera.position().z));
        const float across = 2.0f * away * std::tan(glm::radians(fov) / 2.0f) * shape.x / shape.y;
        EXPECT_GE(across, longest + 0.5f);
        EXPECT_GE(away, 6.0f - 1e-3f);
        if (shape.x > shape.y) {
            EXPECT_NEAR(away, 6.0f, 1e-3f);
        }
    }
}

}  // namespace
}  // namespace splitrace::scenes
