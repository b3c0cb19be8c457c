/*
 * Switches between eight menu panels, opens scenes by index and quits the game. Each enable method
 * names one panel and leaves the work to show_only, which hides the others using one shared table.
 * Scene changes go through the engine's SceneLoader service and do nothing further when that
 * service is absent.
 */
#include "menus/levelloader.h"

#include <array>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace splitrace::menus {

namespace {

using C = levelloader;
// Pointers to members rather than to objects: the table is fixed at compile time and is applied to
// whichever levelloader is running. A new panel has to be added here too, or it stays visible when
// another one is shown.
constexpr std::array<platform::SceneObject* C::*, 8> panels = {
    &C::levelsPanel, &C::playPanel, &C::musicPanel,  &C::minigamesPanel,
    &C::carsInfoPanel, &C::ShopPanel, &C::P1orP2Panel, &C::LevelsPanelP1,
};

}  // namespace

// Takes the member, not the object, so it can be compared with the table entries. For ShopPanel
// the loop skips that entry and hides the other seven, then ShopPanel is shown. If musicPanel
// referred to the same object, the loop would hide it and the last line would bring it back. Unset
// panels are skipped; if the chosen one is unset, the others are still hidden.
void levelloader::show_only(platform::SceneObject* levelloader::*shown) {
    // Hide first, so that a panel referenced twice ends up shown.
    for (auto panel : panels)
        if (panel != shown && this->*panel) (this->*panel)->set_active(false);
    if (this->*shown) (this->*shown)->set_active(true);
}

void levelloader::enableLevelsPanel() { show_only(&C::levelsPanel); }
void levelloader::enablePlayPanel() { show_only(&C::playPanel); }
void levelloader::enableMusicPanel() { show_only(&C::musicPanel); }
void levelloader::enableMinigamesPanel() { show_only(&C::minigamesPanel); }
void levelloader::enableCarsInfoPanel() { show_only(&C::carsInfoPanel); }
void levelloader::enableShopPanel() { show_only(&C::ShopPanel); }
void levelloader::enableP1orP2Panel() { show_only(&C::P1orP2Panel); }
void levelloader::enableLevelSelectP1() { show_only(&C::LevelsPanelP1); }

// Time is set back to normal speed before the scene is opened, so a scene left while frozen does
// not pass a zero time scale on to the next. This happens even if no loader is available.
void levelloader::LoadLevel(int sceneIndex) {
    clock().set_time_scale(1.0f);
    if (auto* loader = engine().service<platform::SceneLoader>()) loader->open(sceneIndex);
}

// Takes the index from the scene it runs in, so the same button works in any scene without being
// given a number.
void levelloader::Restart() {
    if (auto* loader = engine().service<platform::SceneLoader>()) loader->open(scene().build_index());
}

void levelloader::QuitGame() { engine().request_quit(); }

const platform::TypeInfo& levelloader::type_info() const {
    // Built once, on the first call. The loading operation takes an int while the others take
    // nothing, so whatever triggers LoadLevel has to supply the scene index.
    static const platform::TypeInfo info = platform::describe<C>("levelloader")
                                               .field("levelsPanel", &C::levelsPanel)
                                               .field("playPanel", &C::playPanel)
                                               .field("musicPanel", &C::musicPanel)
                                               .field("minigamesPanel", &C::minigamesPanel)
                                               .field("carsInfoPanel", &C::carsInfoPanel)
                                               .field("ShopPanel", &C::ShopPanel)
                                               .field("P1orP2Panel", &C::P1orP2Panel)
                                               .field("LevelsPanelP1", &C::LevelsPanelP1)
                                               .operation("enableLevelsPanel", &C::enableLevelsPanel)
                                               .operation("enablePlayPanel", &C::enablePlayPanel)
                                               .operation("enableMusicPanel", &C::enableMusicPanel)
                                               .operation("enableMinigamesPanel", &C::enableMinigamesPanel)
                                               .operation("enableCarsInfoPanel", &C::enableCarsInfoPanel)
                                               .operation("enableShopPanel", &C::enableShopPanel)
                                               .operation("enableP1orP2Panel", &C::enableP1orP2Panel)
                                               .operation("enableLevelSelectP1", &C::enableLevelSelectP1)
                                               .operation("LoadLevel", &C::LoadLevel)
                                               .operation("Restart", &C::Restart)
                                               .operation("QuitGame", &C::QuitGame);
    return info;
}

}  // namespace splitrace::menus
