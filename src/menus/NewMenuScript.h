// The main menu's panel switcher: play, player count, shop, credits, the invitation link and quit.
// Each forward step has a back step that restores the panel before it.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"

namespace splitrace::menus {

class NewMenuScript : public platform::Component {
public:
    // The invitation link is configuration; only an http or https link is ever opened.
    explicit NewMenuScript(std::string invitation_link = "") : invitation_link_(std::move(invitation_link)) {}

    platform::SceneObject* MenuPanel = nullptr;
    platform::SceneObject* PlayerSelectPanel = nullptr;
    platform::SceneObject* ShopPanel = nullptr;
    // Hidden with PlayerSelectPanel when car selection begins, shown again on the way back.
    platform::SceneObject* Panel = nullptr;
    platform::SceneObject* P1UISelect = nullptr;
    platform::SceneObject* CreditsPanel = nullptr;

    void Play();
    void BackToMenuFromPlayerSelect();
    void OnePlayerSelected();
    void TwoPlayerSelected();
    void GoBackToPlayerSelect();
    void Shop();
    void GoBackToMenu();
    void GoToCredits();
    void GoBackToMenuFromCredits();
    void OpenDiscord();
    void Exit();

    const std::string& invitation_link() const { return invitation_link_; }

    const platform::TypeInfo& type_info() const override;

private:
    void begin_car_selection(std::string_view player_count);

    std::string invitation_link_;
};

}  // namespace splitrace::menus
