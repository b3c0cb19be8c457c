#include "scenes/main_menu_panels.h"

#include <string>

#include <nlohmann/json.hpp>

#include "ads/FreeCoins.h"
#include "ads/TryACarAd.h"
#include "ads/TryACarAdP2.h"
#include "cameras/HelicopterCamera.h"
#include "cameras/PerfectMouseLook.h"
#include "economy/NewShopManager.h"
#include "economy/coinlimit.h"
#include "menus/CarRotate.h"
#include "menus/CoolCarSelectionP1.h"
#include "menus/CoolCarSelectionP2.h"
#include "menus/GraphicsController.h"
#include "race/PersonalBests.h"
#include "menus/NewMenuScript.h"
#include "menus/ScreenSettingMenu.h"
#include "menus/levelloader.h"
#include "menus/musiccontroller.h"
#include "platform/audio_source.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/dropdown.h"
#include "platform/engine.h"
#include "platform/graphics_quality.h"
#include "platform/json_text.h"
#include "platform/post_process_layer.h"
#include "platform/scene.h"
#include "platform/scene_catalogue.h"
#include "platform/text_file.h"
#include "platform/text_label.h"
#include "platform/settings_store.h"
#include "platform/toggle.h"
#include "race/ActiveFollower.h"
#include "scenes/ShowroomFraming.h"
#include "scenes/car_factory.h"
#include "scenes/game_boot.h"
#include "scenes/ui_builders.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::scenes {

using menus::CarCarousel;
using menus::CarRotate;
using menus::CoolCarSelectionP1;
using menus::CoolCarSelectionP2;
using menus::GraphicsController;
using menus::levelloader;
using menus::musiccontroller;
using menus::NewMenuScript;
using menus::ScreenSettingMenu;
using platform::SceneObject;
using platform::Vec2;

namespace {

// --- small builders; rectangles are fractions of the portrait screen, (0,0) bottom left.

SceneObject& add_panel(platform::Scene& scene, std::string name, bool shown) {
    SceneObject& panel = scene.add_object(std::move(name));
    panel.set_active(shown);
    return panel;
}

// A full-width button in a column, row 0 at the top.
platform::Button& add_row_button(SceneObject& parent, std::string name, std::string text, int row) {
    const float top = 0.72f - 0.09f * static_cast<float>(row);
    return add_button(parent, std::move(name), std::move(text), {0.2f, top - 0.07f}, {0.8f, top});
}

platform::Button& add_bound(SceneObject& parent, std::string name, std::string text, int row, platform::Component& target,
                            std::string_view operation, platform::OperationArg arg = {}) {
    platform::Button& button = add_row_button(parent, std::move(name), std::move(text), row);
    platform::bind_button(button, target, operation, std::move(arg));
    return button;
}

// The invitation link from the menu's configuration. A file that cannot be read leaves the link
// empty (the button then logs that it opens nothing) and says why in one line.
std::string read_invitation_link(platform::Log& log) {
    const std::filesystem::path file = default_assets_dir() / "menu.json";
    const platform::ReadText read = platform::read_text_file(file, 64 << 10);
    nlohmann::json config;
    std::string why = read.text ? platform::parse_json(*read.text, config) : read.fault;
    if (why.empty() && !config.is_object()) why = "expected a JSON object";
    const auto link = why.empty() ? config.find("invitation_link") : config.end();
    if (why.empty() && (link == config.end() || !link->is_string())) why = "\"invitation_link\" is missing or not a string";
    if (!why.empty()) {
        log.write(file.string() + ": " + why + "; the invitation link is off");
        return {};
    }
    return link->get<std::string>();
}

std::string rating_bar(int rating) { return std::to_string(rating) + "/10"; }

// What a player compares on the carousel: the car's name and class, top speed and four ratings.
std::string car_info(int index, const CarSpec& car) {
    const CarRatings r = car_ratings(car);
    std::string text = car.name + " (" + car.car_class + ")";
    if (index >= CarCarousel::first_shop_car && index <= CarCarousel::last_shop_car)
        text += " - shop car " + std::to_string(index - CarCarousel::first_shop_car + 1);
    text += "\nTop speed " + std::to_string(static_cast<int>(car.top_speed + 0.5f)) + " km/h";
    text += "\nSpeed " + rating_bar(r.speed) + "  Acceleration " + rating_bar(r.acceleration) + "  Handling " +
            rating_bar(r.handling) + "  Drift " + rating_bar(r.drift);
    return text;
}

// A car holder on the turntable with the 24 display cars, each carrying its info line, which shows
// while that car is the one on display.
SceneObject& add_holder(SceneObject& stage, const char* name) {
    SceneObject& holder = stage.add_child(name);
    add_display_cars(holder);
    const auto& cars = car_catalogue();
    for (std::size_t i = 0; i < holder.child_count() && i < cars.size(); ++i)
        add_label(holder.child(i), "Info", car_info(static_cast<int>(i), cars[i]), {0.05f, 0.3f}, {0.95f, 0.42f});
    holder.add<CarRotate>();
    return holder;
}

struct CarouselUi {
    platform::Button* previous;
    platform::Button* next;
    platform::Button* select;
    SceneObject* notice;
    SceneObject* try_button;
};

// One player's carousel controls: step buttons either side, select under the car, and the shop
// notice with the trial button for a locked car.
CarouselUi add_carousel_ui(SceneObject& panel, const std::string& p, const std::string& title) {
    add_label(panel, p + "SelectTitle", title, {0.1f, 0.86f}, {0.9f, 0.94f});
    CarouselUi ui{};
    ui.previous = &add_button(panel, p + "PreviousButton", "<", {0.03f, 0.5f}, {0.15f, 0.6f});
    ui.next = &add_button(panel, p + "NextButton", ">", {0.85f, 0.5f}, {0.97f, 0.6f});
    ui.select = &add_button(panel, p + "SelectButton", "Select", {0.3f, 0.2f}, {0.7f, 0.27f});
    ui.notice = &add_label(panel, p + "BuyFromShopText", "Sold in the shop", {0.25f, 0.2f}, {0.75f, 0.27f}).object();
    ui.try_button = &add_button(panel, p + "TryButton", "Try it for one race: watch an ad", {0.2f, 0.11f}, {0.8f, 0.18f}).object();
    ui.notice->set_active(false);
    ui.try_button->set_active(false);
    return ui;
}

template <class Carousel>
void wire_carousel(Carousel& carousel, const CarouselUi& ui) {
    carousel.previousButton = ui.previous;
    carousel.nextButton = ui.next;
    carousel.SelectButton = ui.select;
    carousel.BuyFromShopText = ui.notice;
    carousel.TryButton = ui.try_button;
    platform::bind_button(*ui.previous, carousel, "ChangeCar", -1);
    platform::bind_button(*ui.next, carousel, "ChangeCar", 1);
    platform::bind_button(*ui.select, carousel, "SelectCar");
}

// The coin shop: the balance, a row per item (name and price, buy button, sold marks over the
// button), and the free-coins advert.
void add_shop(SceneObject& shop) {
    auto& manager = shop.add<economy::NewShopManager>();
    manager.CoinsText = &add_label(shop, "CoinsText", "Coins: 0", {0.1f, 0.81f}, {0.9f, 0.87f});

    using M = economy::NewShopManager;
    platform::Button* M::*const buttons[] = {&M::Car1, &M::Car2, &M::Car3, &M::Car4, &M::Car5, &M::Car6, &M::Car7, &M::CityMap};
    SceneObject* M::*const captions[] = {&M::SoldText,  &M::SoldText2, &M::SoldText3, &M::SoldText4,
                                         &M::SoldText5, &M::SoldText6, &M::SoldText7, &M::SoldTextCity};
    SceneObject* M::*const panels[] = {&M::Panel, &M::Panel2, &M::Panel3, &M::Panel4, &M::Panel5, &M::Panel6, &M::Panel7, &M::PanelCity};
    const char* const operations[] = {"Car1Buy", "Car2Buy", "Car3Buy", "Car4Buy", "Car5Buy", "Car6Buy", "Car7Buy", "CityMapBuy"};
    const char* const button_names[] = {"Car1", "Car2", "Car3", "Car4", "Car5", "Car6", "Car7", "CityMap"};
    const char* const suffixes[] = {"", "2", "3", "4", "5", "6", "7", "City"};
    const auto& cars = car_catalogue();
    for (std::size_t i = 0; i < M::items.size(); ++i) {
        const M::Item& item = M::items[i];
        const float top = 0.79f - 0.075f * static_cast<float>(i), bottom = top - 0.065f;
        const std::size_t car = static_cast<std::size_t>(CarCarousel::first_shop_car + item.shop_car - 1);
        const std::string name = item.shop_car == 0 ? "Free Play City" : car < cars.size() ? cars[car].name : std::string(item.name);
        SceneObject& row = shop.add_child(std::string("ShopItem") + suffixes[i]);
        add_label(row, std::string("ItemText") + suffixes[i], name + ": " + std::to_string(item.price) + " coins",
                  {0.05f, bottom}, {0.6f, top});
        auto& buy = add_button(row, button_names[i], "Buy", {0.62f, bottom}, {0.95f, top});
        platform::bind_button(buy, manager, operations[i]);
        manager.*buttons[i] = &buy;
        // The sold panel lies over the buy button and takes its presses; the caption reads on it.
        auto& panel = add_widget(row, std::string("Panel") + suffixes[i], {0.62f, bottom}, {0.95f, top});
        panel.blocks_presses = true;
        panel.object().set_active(false);
        manager.*panels[i] = &panel.object();
        auto& caption = add_label(row, std::string("SoldText") + suffixes[i], "Sold", {0.62f, bottom}, {0.95f, top});
        caption.object().set_active(false);
        manager.*captions[i] = &caption.object();
    }

    auto& free_coins = shop.add<ads::FreeCoins>();
    free_coins.adButton = &add_button(shop, "FreeCoinsButton", "Watch an ad: +20 coins", {0.45f, 0.09f}, {0.95f, 0.16f});
    free_coins.adButton->pressable = false;  // until an advert has loaded
    platform::bind_button(*free_coins.adButton, free_coins, "ShowAd");
}

const char* const credits[] = {
    "Splitrace",
    "Game design, code and cars: the Splitrace team",
    "Physics: Bullet Physics",
    "Saved progress: SQLite",
    "Maths: GLM",
    "Window, input and sound: SDL2",
    "Menus: Dear ImGui",
    "Data files: nlohmann/json",
    "Font: DejaVu",
};

// The showroom camera looks at the turntable; its effects follow the graphics setting.
platform::PostProcessLayer& add_menu_camera(platform::Scene& scene) {
    SceneObject& camera = scene.add_object("MenuCamera");
    camera.set_position({0.0f, 1.6f, -6.0f});
    camera.look_at({0.0f, 0.6f, 0.0f});
    camera.add<platform::Camera>().field_of_view = 45.0f;
    auto& layer = camera.add<platform::PostProcessLayer>();
    // The pointer swings it round the turntable to see the car from any side; at rest it eases
    // back to the front view it starts in.
    auto& orbit = camera.add<HelicopterCamera>();
    orbit.target = &scene.add_object("ShowroomPivot");
    orbit.distance = 6.0f;
    orbit.height = 1.6f;
    orbit.lookAtHeight = 0.6f;
    // A drag up or down tilts the view at most 60 degrees from where it rests: near straight down
    // the camera's heading turns over and the orbit flung it to the far side of the turntable.
    camera.add<PerfectMouseLook>().clampInDegrees = {360.0f, 120.0f};
    // Never cut the car off at the edges of a narrow screen.
    auto& framing = camera.add<ShowroomFraming>();
    framing.orbit = &orbit;
    framing.nearest = orbit.distance;
    return layer;
}

// The main menu: its buttons, and the music, graphics and ghost settings.
SceneObject& add_menu_panel(platform::Scene& scene, NewMenuScript& menu, musiccontroller& music_setting,
                            GraphicsController& graphics, platform::PostProcessLayer& layer, platform::AudioSource& music) {
    platform::Engine& engine = scene.engine();
    SceneObject& main = add_panel(scene, "MenuPanel", true);
    add_label(main, "GameTitle", "SPLITRACE", {0.1f, 0.82f}, {0.9f, 0.94f});
    add_bound(main, "PlayButton", "Play", 0, menu, "Play");
    add_bound(main, "ShopButton", "Shop", 1, menu, "Shop");
    add_bound(main, "CreditsButton", "Credits", 2, menu, "GoToCredits");
    add_bound(main, "DiscordButton", "Join us on Discord", 3, menu, "OpenDiscord");
    add_bound(main, "ExitButton", "Quit", 4, menu, "Exit");
    // Each setting's name on the left, its control wide enough to say what it is set to. A label's
    // text grows with its box until its width stops it, so a name filling its row would read the
    // bigger the shorter it is; each name gets a box of the same height, centred on its row, whose
    // text is as big as the controls' own and leaves every name room to spare.
    const auto add_setting_name = [&main](std::string name, std::string text, float row_bottom) {
        constexpr float row = 0.06f, box = row * 0.5f / 0.8f;  // labels draw at 0.8 of their box, controls at 0.5 of theirs
        const float bottom = row_bottom + (row - box) / 2;
        add_label(main, std::move(name), std::move(text), {0.08f, bottom}, {0.38f, bottom + box});
    };
    add_setting_name("MusicLabel", "Music", 0.2f);
    auto& music_toggle = main.add_child("MusicToggle").add<platform::Toggle>();
    music_toggle.set_rect({0.42f, 0.2f}, {0.62f, 0.26f});
    add_setting_name("GraphicsLabel", "Graphics", 0.12f);
    auto& dropdown = main.add_child("GraphicsDropdown").add<platform::Dropdown>();
    dropdown.set_rect({0.42f, 0.12f}, {0.92f, 0.18f});
    // Option 0 keeps the saved level (the graphics setting names it); 1 to 5 are the levels of the
    // same number.
    dropdown.options.push_back("Saved");
    for (std::size_t level = 1; level < platform::quality_presets().size(); ++level)
        dropdown.options.push_back(platform::quality_presets()[level].name);
    dropdown.value = 0;
    // The ghost of the best lap in later races, the same setting as the race's options panel.
    add_setting_name("GhostLabel", "Ghost car", 0.04f);
    auto& ghost_toggle = main.add_child("GhostToggle").add<platform::Toggle>();
    ghost_toggle.set_rect({0.42f, 0.04f}, {0.62f, 0.1f});
    ghost_toggle.set_is_on(engine.store().get_int(race::HideGhostKey) != 1);
    ghost_toggle.on_value_changed = [store = &engine.store()](bool on) { store->set_int(race::HideGhostKey, on ? 0 : 1); };

    music_setting.source = &music;
    music_setting.togP1 = &music_toggle;
    music_toggle.on_value_changed = [&music_setting](bool on) { music_setting.DisablMusic(on); };
    graphics.dropdown = &dropdown;
    graphics.layer = &layer;
    return main;
}

// One or two players, with what each choice means in `modes`.
SceneObject& add_player_select(platform::Scene& scene, NewMenuScript& menu, SceneObject*& modes_out) {
    SceneObject& players = add_panel(scene, "PlayerSelectPanel", false);
    add_label(players, "PlayerSelectTitle", "How many players?", {0.1f, 0.82f}, {0.9f, 0.9f});
    add_bound(players, "OnePlayerButton", "1 player", 0, menu, "OnePlayerSelected");
    add_bound(players, "TwoPlayersButton", "2 players", 1, menu, "TwoPlayerSelected");
    add_bound(players, "PlayerSelectBackButton", "Back", 4, menu, "BackToMenuFromPlayerSelect");
    // What each choice means, in the free rows between the two buttons and Back.
    SceneObject& modes = players.add_child("Panel");
    add_label(modes, "OnePlayerHint", "1 player: race the bot", {0.1f, 0.47f}, {0.9f, 0.52f});
    add_label(modes, "TwoPlayersHint", "2 players: one screen, split in two", {0.1f, 0.41f}, {0.9f, 0.46f});
    modes_out = &modes;
    return players;
}

// Car selection: both carousels and their stages.
SceneObject& add_car_selection(platform::Scene& scene, SceneObject& controller, NewMenuScript& menu, levelloader& levels) {
    SceneObject& selection = add_panel(scene, "P1UISelect", false);
    SceneObject& p1_cars = selection.add_child("Player1Cars");
    SceneObject& holder = add_holder(p1_cars, "CarHolder");
    SceneObject& p1_select = selection.add_child("Player1Select");
    const CarouselUi p1_ui = add_carousel_ui(p1_select, "P1", "Player 1: choose your car");
    add_button(p1_select, "CarSelectBackButton", "Back", {0.05f, 0.02f}, {0.35f, 0.08f});
    platform::bind_button(*p1_select.find("CarSelectBackButton")->get<platform::Button>(), menu, "GoBackToPlayerSelect");

    SceneObject& p2_cars = selection.add_child("Player2Cars");
    SceneObject& holder_p2 = add_holder(p2_cars, "CarHolderP2");
    SceneObject& p2_select = selection.add_child("Player2Select");
    const CarouselUi p2_ui = add_carousel_ui(p2_select, "P2", "Player 2: choose your car");
    platform::bind_button(add_button(p2_select, "P2MenuButton", "Main menu", {0.05f, 0.02f}, {0.35f, 0.08f}), levels,
                          "LoadLevel", platform::SceneCatalogue::loading_scene);
    p2_cars.set_active(false);
    p2_select.set_active(false);

    // Player 2's carousel first: player 1's wake finds it by its holder's name and holds it back.
    auto& carousel_p2 = holder_p2.add<CoolCarSelectionP2>();
    wire_carousel(carousel_p2, p2_ui);
    carousel_p2.Player2Select = &p2_select;
    carousel_p2.Player2Cars = &p2_cars;
    carousel_p2.TrackSelect = scene.find("LevelsPanel");

    auto& carousel = holder.add<CoolCarSelectionP1>();
    wire_carousel(carousel, p1_ui);
    // The Try buttons: an advert for a one-race trial of the locked car on display. On an object of
    // their own that is always active, so the adverts load while the player is still in the menu.
    SceneObject& trials = scene.add_object("TrialAdverts");
    auto& trial = trials.add<ads::TryACarAd>();
    trial.TryButton = p1_ui.try_button;
    platform::bind_button(*p1_ui.try_button->get<platform::Button>(), trial, "ShowAd");
    auto& trial_p2 = trials.add<ads::TryACarAdP2>();
    trial_p2.TryButton = p2_ui.try_button;
    platform::bind_button(*p2_ui.try_button->get<platform::Button>(), trial_p2, "ShowAd");
    carousel.Player1Select = &p1_select;
    carousel.Player1Cars = &p1_cars;
    carousel.Player2Select = &p2_select;
    carousel.Player2Cars = &p2_cars;
    carousel.TrackSelect = scene.find("LevelsPanelP1");
    // A car's stats belong to its carousel: once the car is chosen the track picker stands where
    // they were, so they go with the carousel's controls.
    for (auto [cars, select] : {std::pair{&holder, &p1_select}, std::pair{&holder_p2, &p2_select}}) {
        auto& stats = controller.add<race::ActiveFollower>();
        stats.Leaders = {select};
        for (const auto& car : cars->children())
            if (SceneObject* info = car->find("Info")) stats.Followers.push_back(info);
    }

    // The track pickers have no way back of their own.
    for (const char* picker : {"LevelsPanel", "LevelsPanelP1"}) {
        if (SceneObject* panel = scene.find(picker))
            platform::bind_button(add_button(*panel, std::string(picker) + "MenuButton", "Main menu", {0.05f, 0.02f}, {0.35f, 0.08f}),
                                  levels, "LoadLevel", platform::SceneCatalogue::loading_scene);
    }
    return selection;
}

SceneObject& add_shop_panel(platform::Scene& scene, NewMenuScript& menu) {
    SceneObject& shop = add_panel(scene, "ShopPanel", false);
    add_label(shop, "ShopTitle", "Shop", {0.1f, 0.88f}, {0.9f, 0.95f});
    add_shop(shop);
    platform::bind_button(add_button(shop, "ShopBackButton", "Back", {0.05f, 0.02f}, {0.35f, 0.08f}), menu, "GoBackToMenu");
    return shop;
}

SceneObject& add_credits_panel(platform::Scene& scene, NewMenuScript& menu) {
    SceneObject& credits_panel = add_panel(scene, "CreditsPanel", false);
    add_label(credits_panel, "CreditsTitle", "Credits", {0.1f, 0.86f}, {0.9f, 0.94f});
    float y = 0.76f;
    int line = 0;
    for (const char* text : credits) {
        add_label(credits_panel, "CreditsLine" + std::to_string(++line), text, {0.05f, y - 0.05f}, {0.95f, y});
        y -= 0.06f;
    }
    add_bound(credits_panel, "CreditsBackButton", "Back", 6, menu, "GoBackToMenuFromCredits");
    return credits_panel;
}

}  // namespace

void add_main_menu_panels(platform::Scene& scene) {
    platform::Engine& engine = scene.engine();
    platform::PostProcessLayer& layer = add_menu_camera(scene);

    auto& music = scene.add_object("MenuMusic").add<platform::AudioSource>();
    music.clip = "menu_music";
    music.loop = true;
    music.play_on_awake = true;

    SceneObject& controller = scene.add_object("MainMenu");
    auto& menu = controller.add<NewMenuScript>(read_invitation_link(engine.log()));
    controller.add<ScreenSettingMenu>();
    auto& music_setting = controller.add<musiccontroller>();
    auto& graphics = controller.add<GraphicsController>();
    // "Main menu" buttons where the menu offers no way back: through the loading scene, which opens
    // the menu afresh.
    auto& levels = controller.add<levelloader>();
    // The guard on the balance, on an object that is always active and ticks before the shop's, so
    // the shop never shows a balance it is about to clamp.
    controller.add<economy::coinlimit>();

    SceneObject& main = add_menu_panel(scene, menu, music_setting, graphics, layer, music);
    SceneObject* modes = nullptr;
    SceneObject& players = add_player_select(scene, menu, modes);
    SceneObject& selection = add_car_selection(scene, controller, menu, levels);
    SceneObject& shop = add_shop_panel(scene, menu);
    SceneObject& credits_panel = add_credits_panel(scene, menu);

    menu.MenuPanel = &main;
    menu.PlayerSelectPanel = &players;
    menu.ShopPanel = &shop;
    menu.Panel = modes;
    menu.P1UISelect = &selection;
    menu.CreditsPanel = &credits_panel;
}

}  // namespace splitrace::scenes
