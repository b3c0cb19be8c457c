// The city scenes' in-scene pickers as the race builder makes them: every reference wired, no car
// holder to fight over the cameras, each car where no other stands.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "menus/CarSelectP1.h"
#include "menus/Controllerr.h"
#include "platform/button.h"
#include "platform/scene.h"
#include "scenes/race_scene.h"
#include "support/headless_scene.h"

namespace splitrace::scenes {
namespace {

template <class Picker>
void expect_every_field_set(const Picker& picker) {
    for (const platform::FieldInfo& field : picker.type_info().fields()) {
        if (field.kind != platform::FieldKind::Object) continue;
        EXPECT_NE(std::get<platform::SceneObject*>(field.get(picker)), nullptr) << field.name;
    }
}

// Every car a picker can activate, with the position it waits at.
template <class Picker>
void expect_cars_apart(const Picker& picker, const char* marker) {
    std::set<std::pair<int, int>> spots;  // rounded to the metre
    int cars = 0;
    for (const platform::FieldInfo& field : picker.type_info().fields()) {
        auto* o = std::get<platform::SceneObject*>(field.get(picker));
        if (field.kind != platform::FieldKind::Object || !o || o->tag().empty()) continue;
        if (field.name.find(marker) != std::string::npos) continue;  // the poses repeat the cars
        ++cars;
        EXPECT_FALSE(o->active_self()) << field.name;
        spots.insert({int(std::lround(o->position().x)), int(std::lround(o->position().z))});
    }
    EXPECT_GT(cars, 10);
    EXPECT_EQ(int(spots.size()), cars);
}

TEST(LegacyPickersScene, TheOnePlayerCityPicksWithEveryReferenceWired) {
    testing::HeadlessScene game;
    auto scene = build_race_scene(game.engine(), "FreePlayCity 1");
    auto* picker = scene->find_component<menus::CarSelectP1>();
    ASSERT_NE(picker, nullptr);
    expect_every_field_set(*picker);
    expect_cars_apart(*picker, "T");
    EXPECT_EQ(scene->find("CarHolder"), nullptr);
    EXPECT_EQ(scene->find("Bot"), nullptr) << "the bot comes from the difficulty chosen";
}

TEST(LegacyPickersScene, TheTwoPlayerCityPicksWithEveryReferenceWired) {
    testing::HeadlessScene game;
    auto scene = build_race_scene(game.engine(), "FreePlayCity");
    auto* picker = scene->find_component<menus::Controllerr>();
    ASSERT_NE(picker, nullptr);
    expect_every_field_set(*picker);
    expect_cars_apart(*picker, "ransform");
    EXPECT_EQ(scene->find("CarHolder"), nullptr);
    EXPECT_EQ(scene->find("CarHolderP2"), nullptr);
    // The older shop's cars wait for it to sell them.
    for (const char* locked : {"P1F1Button", "P2BugattiButton", "P1Car1Button", "P2Car2Button"})
        EXPECT_FALSE(scene->find(locked)->get<platform::Button>()->pressable) << locked;
    EXPECT_TRUE(scene->find("P1Car3Button")->get<platform::Button>()->pressable);
}

TEST(LegacyPickersScene, OtherRaceScenesKeepTheMenuChoice) {
    testing::HeadlessScene game;
    auto scene = build_race_scene(game.engine(), "Track1P1");
    EXPECT_EQ(scene->find_component<menus::CarSelectP1>(), nullptr);
    EXPECT_NE(scene->find("CarHolder"), nullptr);
}

}  // namespace
}  // namespace splitrace::scenes
