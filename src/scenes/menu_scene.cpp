#include "scenes/menu_scene.h"

#include <string>

#include "ads/CityRewardedAd.h"
#include "economy/UnlockCityMaps.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/progress_bar.h"
#include "platform/scene.h"
#include "platform/scene_catalogue.h"
#include "platform/text_label.h"
#include "platform/widget.h"
#include "race/ActiveFollower.h"
#include "scenes/main_menu_panels.h"
#include "state/TrackSelector.h"
#include "state/TrackSelectorP1.h"

namespace splitrace::scenes {

namespace {

struct TrackButton {
    // One string names the child object and also selects the picker operation it is bound to, so
    // the two cannot be renamed separately. The city entries are looked up by this name in
    // add_city_lock as well.
    const char* name;
    const char* caption;
};

// Lays the buttons out in a grid of two columns, top down, each bound to the operation of its name.
void add_track_buttons(platform::SceneObject& panel, platform::Component& picker, const TrackButton* buttons,
                       int count, float row_height) {
    constexpr float top = 0.8f, column_width = 0.4f;
    for (int i = 0; i < count; ++i) {
        const float x = 0.08f + static_cast<float>(i % 2) * (column_width + 0.04f);
        const float y = top - static_cast<float>(i / 2) * row_height;
        auto& button = panel.add_child(buttons[i].name).add<platform::Button>(buttons[i].caption);
        button.set_rect({x, y - row_height + 0.02f}, {x + column_width, y});
        platform::bind_button(button, picker, buttons[i].name);
    }
}

// A lock panel over the city map button: it takes the button's presses until the shop, the 10-coin
// visit or the rewarded advert takes it away. Its own two buttons sit beside the city map, in the
// free right-hand column, so they go with it. Its text says what is locked, since the button
// beneath is hidden while it stands (its caption would show through the cover).
struct CityLock {
    platform::SceneObject* panel;
    platform::SceneObject* buy_button;
    platform::Button* advert_button;
};

CityLock add_city_lock(platform::SceneObject& panel, std::string_view city_button, const std::string& lock_name,
                       const std::string& suffix) {
    platform::SceneObject* button = panel.find(city_button);
    auto& widget = *button->get<platform::Button>();
    auto& lock = panel.add_child(lock_name);
    auto& cover = lock.add<platform::TextLabel>(widget.text + "\nLocked: buy it in the shop");
    cover.set_rect(widget.anchor_min, widget.anchor_max);
    cover.blocks_presses = true;
    const platform::Vec2 size = widget.anchor_max - widget.anchor_min;
    const platform::Vec2 right{0.44f, 0.0f}, down{0.0f, -size.y - 0.02f};
    auto& buy = lock.add_child("BuyButton" + suffix).add<platform::Button>("Open for 10 coins");
    buy.set_rect(widget.anchor_min + right, widget.anchor_max + right);
    auto& advert = lock.add_child("CityAdButton" + suffix).add<platform::Button>("Open: watch an ad");
    advert.set_rect(widget.anchor_min + right + down, widget.anchor_max + right + down);
    return {&lock, &buy.object(), &advert};
}

// The panel under a picker's buttons, down to `bottom`: the chosen car on its turntable stays in
// view round it but never shows through a button.
void add_button_backdrop(platform::SceneObject& panel, float bottom) {
    auto& backdrop = panel.add_child("Backdrop").add<platform::Widget>();
    backdrop.set_rect({0.04f, bottom}, {0.96f, 0.83f});
    backdrop.blocks_presses = true;
}

void add_pickers(platform::Scene& scene) {
    auto& holder = scene.add_object("TrackPickers");
    auto& two_players = holder.add<state::TrackSelector>();
    auto& one_player = holder.add<state::TrackSelectorP1>();

    static constexpr TrackButton two_player_tracks[] = {
        {"Track1", "Track 1"}, {"Track2", "Track 2"},          {"Track3", "Track 3"},           {"Track4", "Track 4"},
        {"Track5", "Drift Track"}, {"Track6", "Sprint Track"}, {"Track7", "Track 7"},           {"Track8", "Track 8"},
        {"Track9", "Track 9"}, {"Track10", "Track 10"},        {"CityMap", "Free Play City"},
    };
    auto& levels = scene.add_object("LevelsPanel");
    levels.add<platform::TextLabel>("Choose a track").set_rect({0.1f, 0.88f}, {0.9f, 0.95f});
    // Six rows and the city's advert button under them, clear of the way back to the menu.
    add_button_backdrop(levels, 0.1f);
    add_track_buttons(levels, two_players, two_player_tracks, std::size(two_player_tracks), 0.1f);
    const CityLock two_player_lock = add_city_lock(levels, "CityMap", "LockPanelP2", "P2");
    levels.set_active(false);

    static constexpr TrackButton one_player_tracks[] = {
        {"Track1", "Track 1"}, {"Track2", "Track 2"}, {"Track3", "Track 3"},
        {"Track4", "Track 4"}, {"CityMap1", "Free Play City"},
    };
    auto& levels_p1 = scene.add_object("LevelsPanelP1");
    levels_p1.add<platform::TextLabel>("Choose a track").set_rect({0.1f, 0.88f}, {0.9f, 0.95f});
    add_button_backdrop(levels_p1, 0.36f);
    add_track_buttons(levels_p1, one_player, one_player_tracks, std::size(one_player_tracks), 0.11f);
    const CityLock one_player_lock = add_city_lock(levels_p1, "CityMap1", "LockPanel", "");
    levels_p1.set_active(false);

    // The locks of both pickers open together: bought, for this visit, or by the advert.
    auto& locks = scene.add_object("CityMapLocks");
    auto& unlock = locks.add<economy::UnlockCityMaps>();
    unlock.LockPanel = one_player_lock.panel;
    unlock.LockPanelP2 = two_player_lock.panel;
    unlock.BuyButton = one_player_lock.buy_button;
    unlock.BuyButtonP2 = two_player_lock.buy_button;
    auto& hidden = locks.add<race::ActiveFollower>();
    hidden.Leaders = {one_player_lock.panel, two_player_lock.panel};
    hidden.Followers = {levels_p1.find("CityMap1"), levels.find("CityMap")};
    hidden.Inverted = true;
    auto& advert = locks.add<ads::CityRewardedAd>();
    advert.LockPanel = one_player_lock.panel;
    advert.LockPanel1 = two_player_lock.panel;
    for (const CityLock* lock : {&one_player_lock, &two_player_lock}) {
        platform::bind_button(*lock->buy_button->get<platform::Button>(), unlock, "Buy");
        platform::bind_button(*lock->advert_button, advert, "ShowAd");
    }
}

// Last, so that it draws over every panel. The whole screen, on its backdrop from the first frame it
// shows: the menu beneath, laid out again in the race's shape once a one-player choice has turned
// the screen, never shows through it, and no second press reaches a track button while a race loads.
void add_loading_overlay(platform::Scene& scene) {
    auto& overlay = scene.add_object("LoadingOverlay");
    overlay.add<platform::Widget>().blocks_presses = true;
    overlay.add_child("LoadingText").add<platform::TextLabel>("Loading...").set_rect({0.1f, 0.45f}, {0.9f, 0.55f});
    auto& bar = overlay.add_child("Slider").add<platform::ProgressBar>();
    bar.set_rect({0.1f, 0.3f}, {0.9f, 0.35f});
    overlay.set_active(false);

    platform::SceneObject* holder = scene.find("TrackPickers");
    auto* two_players = holder->get<state::TrackSelector>();
    two_players->loadingscreen = &overlay;
    two_players->slider = &bar;
    auto* one_player = holder->get<state::TrackSelectorP1>();
    one_player->loadingscreen = &overlay;
    one_player->slider = &bar;
}

}  // namespace

std::unique_ptr<platform::SceneBuild> build_menu_scene(platform::Engine& engine, const platform::SceneEntry& entry) {
    auto build = std::make_unique<platform::StagedSceneBuild>(engine.make_scene(entry.name, entry.build_index));
    // Keep this order: the overlay stage depends on objects from the first and must add its own
    // object last.
    build->stage(add_pickers).stage(add_main_menu_panels, 3.0f).stage(add_loading_overlay);
    return build;
}

}  // namespace splitrace::scenes
