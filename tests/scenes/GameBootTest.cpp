// Setting the game up on an engine: the shipped ads configuration reads cleanly and names every
// placement's unit, and boot opens the loading scene, which leads into the menu.
#include <gtest/gtest.h>

#include "platform/ad_service.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/settings_store.h"
#include "scenes/game_boot.h"

namespace splitrace::scenes {
namespace {

TEST(GameBoot, TheShippedConfigurationNamesEveryPlacementsUnitAndBootReachesTheMenu) {
    platform::Engine engine(platform::open_memory_settings_store(), 1);
    engine.log().set_echo(false);
    install_game(engine);
    EXPECT_EQ(engine.log().lines_written(), 0u) << engine.log().tail().front();
    auto* ads = engine.service<platform::AdService>();
    ASSERT_NE(ads, nullptr);
    for (const char* placement : {"free_coins", "try_a_car", "nitro_video", "race_end_interstitial", "back_menu_interstitial"})
        EXPECT_NE(ads->ad_unit_id(placement), "") << placement;

    boot_game(engine);
    ASSERT_NE(engine.scene(), nullptr);
    EXPECT_EQ(engine.scene()->build_index(), 0);
    for (int frame = 0; frame < 50 && engine.scene()->build_index() != 1; ++frame) engine.run_frame(0.02f);
    EXPECT_EQ(engine.scene()->name(), "Menu");
    for (const char* object : {"TrackPickers", "LevelsPanel/Track5", "LevelsPanelP1/CityMap1", "LevelsPanel/LockPanelP2",
                               "LevelsPanelP1/LockPanel", "LoadingOverlay/Slider"})
        EXPECT_NE(engine.scene()->find(object), nullptr) << object;
}

}  // namespace
}  // namespace splitrace::scenes
