// Panel switching for scenes with a set of eight panels of which one shows at a time, plus scene
// loads by build index at once, restart and quit, for buttons.
#pragma once

#include "platform/component.h"

namespace splitrace::menus {

class levelloader : public platform::Component {
public:
    platform::SceneObject* levelsPanel = nullptr;
    platform::SceneObject* playPanel = nullptr;
    platform::SceneObject* musicPanel = nullptr;
    platform::SceneObject* minigamesPanel = nullptr;
    platform::SceneObject* carsInfoPanel = nullptr;
    platform::SceneObject* ShopPanel = nullptr;
    platform::SceneObject* P1orP2Panel = nullptr;
    platform::SceneObject* LevelsPanelP1 = nullptr;

    // Each shows its panel and hides the other seven.
    void enableLevelsPanel();
    void enablePlayPanel();
    void enableMusicPanel();
    void enableMinigamesPanel();
    void enableCarsInfoPanel();
    void enableShopPanel();
    void enableP1orP2Panel();
    void enableLevelSelectP1();

    // Time scale 1, then opens the scene of that build index at once.
    void LoadLevel(int sceneIndex);
    // Opens the active scene again at once; the time scale is left as it is.
    void Restart();
    void QuitGame();

    const platform::TypeInfo& type_info() const override;

private:
    void show_only(platform::SceneObject* levelloader::*panel);
};

}  // namespace splitrace::menus
