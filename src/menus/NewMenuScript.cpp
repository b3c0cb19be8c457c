/*
 * Moves the main menu between its panels by hiding the one being left and showing the next.
 * Picking a player count also stores it, and player 1's carousel reads it back later to choose
 * between a second car choice and the track picker. No current panel is remembered, so each method
 * relies on being called from the panel it hides.
 */
#include "menus/NewMenuScript.h"

#include "platform/engine.h"
#include "platform/link_opener.h"
#include "platform/scene_object.h"
#include "state/progress_keys.h"

namespace splitrace::menus {

namespace {

// An unset panel is passed over, so the rest of a switch still takes place.
void show(platform::SceneObject* panel, bool shown) {
    if (panel) panel->set_active(shown);
}

}  // namespace

// Hiding comes before showing, so if both fields referred to one object it would end up visible.
void NewMenuScript::Play() {
    show(MenuPanel, false);
    show(PlayerSelectPanel, true);
}

void NewMenuScript::BackToMenuFromPlayerSelect() {
    show(PlayerSelectPanel, false);
    show(MenuPanel, true);
}

// Shared by both player-count buttons so that they differ only in the text they store. The count
// is written before the car selection appears, because confirming a car there depends on it.
void NewMenuScript::begin_car_selection(std::string_view player_count) {
    store().set_string(state::keys::PlayerCount, player_count);
    show(PlayerSelectPanel, false);
    show(Panel, false);
    show(P1UISelect, true);
}

// Uses the same constant that CoolCarSelectionP1 compares with, so the writer and the reader
// cannot drift apart in spelling.
void NewMenuScript::OnePlayerSelected() { begin_car_selection(state::values::one_player); }

void NewMenuScript::TwoPlayerSelected() { begin_car_selection(state::values::two_players); }

// Reverses the three panel changes of begin_car_selection. The stored player count is left alone
// and is replaced when a count is picked again.
void NewMenuScript::GoBackToPlayerSelect() {
    show(P1UISelect, false);
    show(PlayerSelectPanel, true);
    show(Panel, true);
}

void NewMenuScript::Shop() {
    show(MenuPanel, false);
    show(ShopPanel, true);
}

// Hides the shop only; credits have their own way back, since this one would leave CreditsPanel
// showing.
void NewMenuScript::GoBackToMenu() {
    show(ShopPanel, false);
    show(MenuPanel, true);
}

void NewMenuScript::GoToCredits() {
    show(MenuPanel, false);
    show(CreditsPanel, true);
}

void NewMenuScript::GoBackToMenuFromCredits() {
    show(CreditsPanel, false);
    show(MenuPanel, true);
}

// The opener answers with a reason when it fails and with an empty string otherwise, so only
// failures reach the log and the menu carries on either way.
void NewMenuScript::OpenDiscord() {
    if (const std::string why = platform::link_opener(engine()).open(invitation_link_); !why.empty()) log().write(why);
}

void NewMenuScript::Exit() { engine().request_quit(); }

const platform::TypeInfo& NewMenuScript::type_info() const {
    // The strings are the names by which panels and operations are described, so renaming a method
    // in C++ alone leaves its described name unchanged.
    static const platform::TypeInfo info = platform::describe<NewMenuScript>("NewMenuScript")
                                               .field("MenuPanel", &NewMenuScript::MenuPanel)
                                               .field("PlayerSelectPanel", &NewMenuScript::PlayerSelectPanel)
                                               .field("ShopPanel", &NewMenuScript::ShopPanel)
                                               .field("Panel", &NewMenuScript::Panel)
                                               .field("P1UISelect", &NewMenuScript::P1UISelect)
                                               .field("CreditsPanel", &NewMenuScript::CreditsPanel)
                                               .operation("Play", &NewMenuScript::Play)
                                               .operation("BackToMenuFromPlayerSelect", &NewMenuScript::BackToMenuFromPlayerSelect)
                                               .operation("OnePlayerSelected", &NewMenuScript::OnePlayerSelected)
                                               .operation("TwoPlayerSelected", &NewMenuScript::TwoPlayerSelected)
                                               .operation("GoBackToPlayerSelect", &NewMenuScript::GoBackToPlayerSelect)
                                               .operation("Shop", &NewMenuScript::Shop)
                                               .operation("GoBackToMenu", &NewMenuScript::GoBackToMenu)
                                               .operation("GoToCredits", &NewMenuScript::GoToCredits)
                                               .operation("GoBackToMenuFromCredits", &NewMenuScript::GoBackToMenuFromCredits)
                                               .operation("OpenDiscord", &NewMenuScript::OpenDiscord)
                                               .operation("Exit", &NewMenuScript::Exit);
    return info;
}

}  // namespace splitrace::menus
