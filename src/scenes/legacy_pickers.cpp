/*
 * Builds the car-picking overlay of a race into a scene, for one player against a bot or for two
 * players, with the cars it offers and the older shop that sells some of them. Cars are built
 * first, inactive, and their addresses are written into the fields of a picker component on the
 * overlay. Pages of buttons follow, each button tied to a picker operation by its text name. The
 * shop and the unlock component come last, because they find pages and buttons by object name.
 * Object names and operation strings are therefore links between the steps: changing one means
 * changing its counterpart too.
 */
#include "scenes/legacy_pickers.h"

#include <optional>
#include <string>
#include <vector>

#include "cameras/CameraMotor.h"
#include "cameras/CameraMotor1.h"
#include "economy/CarUnlockManager.h"
#include "economy/ShopManager.h"
#include "economy/coinlimit.h"
#include "menus/CarSelectP1.h"
#include "menus/Controllerr.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/text_label.h"
#include "scenes/car_factory.h"
#include "scenes/ui_builders.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::scenes {

using menus::CarSelectP1;
using menus::Controllerr;
using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

namespace {

// Which catalogue car stands in for each of the pickers' cars, and its paint where it differs.
struct LegacyCar {
    // Replaces the name the factory gave the car, once add_car has built it.
    const char* name;
    int catalogue_index;
    Vec3 paint{-1.0f};  // negative: the catalogue's own paint
    // The toon cars Car3 and Car4 are arcade toys: no wheels, a drive on the body.
    std::optional<ArcadeDrive> arcade = std::nullopt;
};

// A paint's red part must be zero or more, since add_car reads a negative x as "keep the
// catalogue's paint". Even the darkest one here, at 0.08, passes that test.
constexpr Vec3 camaro_yellow{1.0f, 0.92f, 0.02f};
constexpr Vec3 camaro_red{0.8f, 0.08f, 0.08f};
constexpr Vec3 camaro_blue{0.1f, 0.25f, 0.85f};
constexpr Vec3 camaro_gray{0.5f, 0.5f, 0.53f};
constexpr Vec3 camaro_carbon{0.08f, 0.08f, 0.09f};
constexpr int camaro = 6;  // the heavy coupe painted five ways

// Buttons the older shop unlocks (CarUnlockManager makes them pressable once it sold the car).
bool sold_in_old_shop(const std::string& operation) {
    // Whole operation names are compared, case included, so each car is listed once per seat
    // spelling. Car3Selected is not in the list, and its button can be pressed from the start.
    for (const char* locked : {"Car1Selected", "Car1P2Selected", "Car2Selected", "Car2P2Selected", "BugattiSelected",
                               "BugattiP2Selected", "F1Selected", "F1P2Selected"})
        if (operation == locked) return true;
    return false;
}

// Cars face +z, so the negative z puts the camera behind. Only the bot's camera takes this offset.
constexpr Vec3 chase_offset{0.0f, 3.0f, -7.0f};  // metres behind and above, in the car's axes

// Makes one selectable car: a wheeled one, or an arcade one when the entry names a drive. The seat
// decides its tag and controls, while seat_index and slot serve only to ask setup.place for a
// starting pose.
SceneObject& add_car(SceneObject& group, const LegacyCar& car, Seat seat, SceneObject* nitro,
                     const LegacyPickerSetup& setup, int seat_index, int slot) {
    // A local copy, so repainting it below leaves the catalogue entry as it was and five cars can
    // share one entry in different colours.
    CarSpec spec = car_spec(car.catalogue_index);
    if (car.paint.x >= 0.0f) spec.paint = car.paint;
    SceneObject& o = car.arcade ? add_arcade_car(group, spec, seat, *car.arcade, nitro) : add_player_car(group, spec, seat, nitro);
    o.set_name(car.name);
    // The placement callback is optional. Without it the car stays where the factory put it under
    // the group.
    if (setup.place) {
        const auto [position, rotation] = setup.place(seat_index, slot);
        o.set_pose(position, rotation);
    }
    // The factory hands the car over active. Switching it off here keeps the whole choice of cars
    // from standing on the track together before one is picked.
    o.set_active(false);
    return o;
}

// The flag sets only the starting state; the picker gets pointers to the pages so that it can
// switch them later.
SceneObject& add_page(SceneObject& parent, std::string name, bool shown) {
    SceneObject& page = parent.add_child(std::move(name));
    page.set_active(shown);
    return page;
}

// A rectangle inside `outer`, given in `outer`'s own 0..1 coordinates.
struct Area {
    Vec2 min{0.0f}, max{1.0f};
    // Scales and shifts a point into the rectangle. For the right half, min (0.5, 0) and max (1,
    // 1), the local point (0.1, 0.88) becomes (0.5 + 0.5 * 0.1, 0.88) = (0.55, 0.88). With the
    // default corners a point comes back unchanged.
    Vec2 at(Vec2 local) const { return min + (max - min) * local; }
};

// Buttons in a grid of `columns`, top down, each calling its operation.
struct ButtonSpec {
    // Also the key by which add_unlocks finds the buttons of the shop's cars, so those names must
    // stay in step with the lookups there.
    std::string name;
    std::string caption;
    // Used twice: bind_button connects the press by this text, and sold_in_old_shop decides from
    // it whether the button starts locked.
    std::string operation;
};

// Fills the grid row by row in the order of the list. The column count must be above zero, as it
// divides both the width and the index.
void add_buttons(SceneObject& page, platform::Component& picker, const std::vector<ButtonSpec>& buttons, Area area,
                 int columns) {
    // The columns share 0.9 of the area's width, which leaves a margin of 0.05 on either side.
    // Rows are not limited: the sixth ends at 0.02 above the bottom edge, and a seventh would fall
    // outside the area.
    const float row_height = 0.13f, width = 0.9f / static_cast<float>(columns);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // With 4 columns the width is 0.225, so button 5 lands in column 1 of row 1: x = 0.275 and
        // y = 0.78 - 0.13 = 0.65. Its rectangle runs from (0.275, 0.54) to (0.48, 0.65), the 0.02
        // taken off each size being the gap to its neighbours.
        const float x = 0.05f + width * static_cast<float>(i % columns);
        const float y = 0.78f - row_height * static_cast<float>(i / columns);
        auto& b = page.add_child(buttons[i].name).add<platform::Button>(buttons[i].caption);
        b.set_rect(area.at({x, y - row_height + 0.02f}), area.at({x + width - 0.02f, y}));
        // The lock goes by operation, but add_unlocks hands buttons over by name. A car added to
        // the locked list needs a lookup there as well, or CarUnlockManager is not given its
        // button.
        b.pressable = !sold_in_old_shop(buttons[i].operation);
        platform::bind_button(b, picker, buttons[i].operation);
    }
}

// --- one player against a bot

// The player's twelve cars in the picker's fields.
void add_player_cars(SceneObject& group, CarSelectP1& picker, const LegacyPickerSetup& setup) {
    // The position in this list is also the slot passed to setup.place, from 0 to 11, so
    // reordering the entries moves the cars' starting poses.
    const LegacyCar cars[] = {
        {"Yellow", camaro, camaro_yellow}, {"Red", camaro, camaro_red},      {"Blue", camaro, camaro_blue},
        {"Gray", camaro, camaro_gray},     {"Carbon", camaro, camaro_carbon}, {"Mustang", 2},
        {"Bugatti", 18},                   {"Car1", 0},                       {"Car2", 3},
        {.name = "Car3", .catalogue_index = 4, .arcade = ArcadeDrive::Body},
        {.name = "Car4", .catalogue_index = 7, .arcade = ArcadeDrive::Body},
        {"F1", 16},
    };
    // Runs parallel to the list of cars: entry i receives car i. A car inserted in one list alone
    // would shift the later cars into the wrong fields, and a shorter list would be read past its
    // end, because the loop counts only the cars.
    SceneObject* CarSelectP1::*const fields[] = {
        &CarSelectP1::Yellow,  &CarSelectP1::Red,  &CarSelectP1::Blue, &CarSelectP1::Gray,
        &CarSelectP1::Carbon,  &CarSelectP1::Mustang, &CarSelectP1::Bugatti, &CarSelectP1::Car1,
        &CarSelectP1::Car2,    &CarSelectP1::Car3, &CarSelectP1::Car4, &CarSelectP1::F1,
    };
    // Same order again, for the fields from which the picker takes a car's pose.
    SceneObject* CarSelectP1::*const poses[] = {
        &CarSelectP1::YellowT, &CarSelectP1::RedT,  &CarSelectP1::BlueT, &CarSelectP1::GrayT,
        &CarSelectP1::CarbonT, &CarSelectP1::MustangT, &CarSelectP1::BugattiT, &CarSelectP1::Car1T,
        &CarSelectP1::Car2T,   &CarSelectP1::Car3T, &CarSelectP1::Car4T, &CarSelectP1::F1T,
    };
    for (int i = 0; i < static_cast<int>(std::size(cars)); ++i) {
        SceneObject& car = add_car(group, cars[i], Seat::SinglePlayer, setup.nitro_p1, setup, 0, i);
        picker.*fields[i] = &car;
        // The car's root object is the one that was posed, so it serves as its own pose object.
        picker.*poses[i] = &car;
    }
}

// The bot's three cars: the same loop, three speeds.
void add_bot_cars(platform::Scene& scene, CarSelectP1& picker, const LegacyPickerSetup& setup) {
    // Each row carries its own field pointers, so the rows can be reordered without mixing up the
    // fields; only the slot given to setup.place changes with the order.
    const struct {
        const char* name;
        int catalogue_index;
        float speed_factor;
        SceneObject* CarSelectP1::*car;
        SceneObject* CarSelectP1::*pose;
    } bots[] = {
        {"EasyCar", 9, 0.75f, &CarSelectP1::EasyCar, &CarSelectP1::EasyCarT},
        {"MediumCar", 13, 1.0f, &CarSelectP1::MediumCar, &CarSelectP1::MediumCarT},
        {"HardCar", 19, 1.3f, &CarSelectP1::HardCar, &CarSelectP1::HardCarT},
    };
    for (int i = 0; i < 3; ++i) {
        // Torque, steering angle and bend slowing keep the defaults of BotTuning; only the car and
        // the speed cap differ between the three.
        BotTuning tuning;
        tuning.car_index = bots[i].catalogue_index;
        // The product is in the cap's own unit, ten times km/h. With a bot_speed of 500 the three
        // caps are 375, 500 and 650, or about 37.5, 50 and 65 km/h.
        tuning.max_speed = setup.bot_speed * bots[i].speed_factor;
        // The player's cars ask for seat 0, so the bots ask for seat 1. Without a placement
        // callback all three are built at the world's origin, which is possible because they are
        // switched off straight away and only one needs to be shown.
        const auto [position, rotation] =
            setup.place ? setup.place(1, i) : std::pair{Vec3(0.0f), platform::identity_rotation()};
        // A bot is a root object and not a member of the LegacyCars group, so whatever a caller
        // does to the returned group does not reach the bots.
        SceneObject& bot = add_bot_car(scene, setup.waypoints, position, rotation, tuning);
        bot.set_name(bots[i].name);
        bot.set_active(false);
        picker.*bots[i].car = &bot;
        picker.*bots[i].pose = &bot;
    }
}

// A small picture of the bot in the right-hand corner, under the HUD's speed and pause and
// clear of the start hint, so it hides none of them.
void add_bot_camera(platform::Scene& scene, CarSelectP1& picker, const LegacyPickerSetup& setup) {
    SceneObject& bot_camera = scene.add_object("BotCamera");
    // The picture takes a fifth of the screen's width (0.78 to 0.98) and 0.3 of its height (0.56
    // to 0.86).
    bot_camera.add<platform::Camera>().set_viewport({0.78f, 0.56f}, {0.98f, 0.86f}).depth = 1;
    auto& bot_motor = bot_camera.add<CameraMotor1>();
    bot_motor.settles_on_first_car = true;
    bot_motor.offset = chase_offset;
    picker.CameraMotorBot = &bot_motor;
    // The single player's seat follows with a CameraMotor1, unlike player 1 of a two-player race,
    // so that is the type asked for here. The field is null when there is no camera or the camera
    // lacks this component.
    picker.CameraMotor = setup.cameras.player1 ? setup.cameras.player1->get<CameraMotor1>() : nullptr;
}

// The overlay: the car on the left half of the landscape screen, the bot on the right.
void add_one_player_pages(SceneObject& overlay, CarSelectP1& picker) {
    // One canvas serves both sides; the split is made only by converting coordinates through these
    // two areas.
    const Area left{{0.0f, 0.0f}, {0.5f, 1.0f}}, right{{0.5f, 0.0f}, {1.0f, 1.0f}};
    // The family pages are all children of this page, so hiding it hides whichever of them is
    // open.
    SceneObject& car_page = add_page(overlay, "Panel2", true);
    // The way into the older shop is later attached to this page, found by the name WhichCar. That
    // lookup is not checked for null, so the name must stay.
    SceneObject& families = add_page(car_page, "WhichCar", true);
    add_label(families, "WhichCarTitle", "Choose your car", left.at({0.1f, 0.88f}), left.at({0.9f, 0.96f}));
    add_buttons(families, picker,
                {{"CamarosButton", "Camaros", "OpenCamaros"},
                 {"BugattiAndMustangButton", "Bugatti & Mustang", "OpenBugattiAndMustang"},
                 {"ToonCarsButton", "Toon cars", "OpenToonShaderCars"}},
                left, 1);
    SceneObject& camaros = add_page(car_page, "CamarosPanel", false);
    add_buttons(camaros, picker,
                {{"YellowButton", "Yellow", "YellowCamaroSelected"},
                 {"RedButton", "Red", "RedCamaroSelected"},
                 {"BlueButton", "Blue", "BlueCamaroSelected"},
                 {"GrayButton", "Gray", "GrayCamaroSelected"},
                 {"CarbonButton", "Carbon", "CarbonCamaroSelected"}},
                left, 2);
    SceneObject& fast = add_page(car_page, "BugattiAndMustangPanel", false);
    add_buttons(fast, picker,
                {{"MustangButton", "Mustang", "MustangSelected"}, {"BugattiButton", "Bugatti", "BugattiSelected"}}, left, 1);
    SceneObject& toon = add_page(car_page, "ToonShaderCarsPanel", false);
    add_buttons(toon, picker,
                {{"Car1Button", "Car 1", "Car1Selected"},
                 {"Car2Button", "Car 2", "Car2Selected"},
                 {"Car3Button", "Car 3", "Car3Selected"},
                 {"Car4Button", "Car 4", "Car4Selected"},
                 {"F1Button", "F1", "F1Selected"}},
                left, 2);

    // Starts shown together with the car page, since each keeps to its own half of the screen.
    SceneObject& difficulty = add_page(overlay, "Panel", true);
    add_label(difficulty, "BotDifficultyTitle", "Bot difficulty", right.at({0.1f, 0.88f}), right.at({0.9f, 0.96f}));
    add_buttons(difficulty, picker,
                {{"EasyButton", "Easy", "EasyBotSelected"},
                 {"MediumButton", "Medium", "MediumBotSelected"},
                 {"HardButton", "Hard", "HardBotSelected"}},
                right, 1);

    // Both messages hang on the overlay itself and not on a page, so they can stay visible after
    // the page they replace is hidden.
    picker.CarSelectedText = &add_label(overlay, "CarSelectedText", "Car ready", left.at({0.2f, 0.45f}), left.at({0.8f, 0.55f})).object();
    picker.BotDifficultyText = &add_label(overlay, "BotDifficultyText", "Bot ready", right.at({0.2f, 0.45f}), right.at({0.8f, 0.55f})).object();
    picker.CarSelectedText->set_active(false);
    picker.BotDifficultyText->set_active(false);

    picker.SkinSelectionPanel = &overlay;
    picker.WhichCar = &families;
    picker.CamarosPanel = &camaros;
    picker.BugattiAndMustangPanel = &fast;
    picker.ToonShaderCarsPanel = &toon;
    picker.Panel = &difficulty;
    picker.Panel2 = &car_page;
}

// The picker is added before the cars because the steps after it write into its fields. The result
// has no second player's group, so its player2 is null and callers must allow for that.
LegacyPickerCars add_one_player(platform::Scene& scene, const LegacyPickerSetup& setup) {
    SceneObject& group = scene.add_object("LegacyCars");
    SceneObject& overlay = scene.add_object("SkinSelectionPanel");
    auto& picker = overlay.add<CarSelectP1>();

    add_player_cars(group, picker, setup);
    add_bot_cars(scene, picker, setup);
    add_bot_camera(scene, picker, setup);
    add_one_player_pages(overlay, picker);
    return {&group, nullptr, &overlay};
}

// --- two players

struct PlayerPages {
    // The parent of the four pages below: switching it off takes a player's whole choice away at
    // once. The pointers own nothing; the scene keeps the objects.
    SceneObject* buttons;
    SceneObject* families;
    SceneObject* camaros;
    SceneObject* fast;
    SceneObject* toon;
};

// One player's pages on their half's canvas; `p` is "P1" or "P2", `suffix` "" or "P2" as the
// picker's operation names put it.
PlayerPages add_player_pages(SceneObject& half, Controllerr& picker, const std::string& p, Area area) {
    // Any prefix other than "P2" gets player 1's operations, while the buttons are still named
    // after the prefix itself.
    const bool second = p == "P2";
    // The seat mark sits in three different places in the operation names: panels end with it
    // (CamaroPanelSelectedP2), single cars have it in the middle (Car1P2Selected), and paints
    // begin with it (P2yellow).
    const std::string op = second ? "P2" : "";  // Car1P2Selected, F1P2Selected, ...
    const std::string lower = second ? "P2" : "P1";
    PlayerPages pages{};
    pages.buttons = &add_page(half, p + "But", true);
    pages.families = &add_page(*pages.buttons, second ? "WhichCarPanelP2" : "WhichCarPanel", true);
    // Under the half's top strip, which holds the way into the older shop.
    add_label(*pages.families, p + "WhichCarTitle", std::string(second ? "Player 2" : "Player 1") + ": choose a car",
              area.at({0.1f, 0.8f}), area.at({0.9f, 0.88f}));
    // The last entry picks a car directly, whereas the first three open family pages. Two columns
    // give two rows, the upper one starting at 0.78, just below the title's lower edge at 0.8.
    add_buttons(*pages.families, picker,
                {{p + "CamarosButton", "Camaros", second ? "CamaroPanelSelectedP2" : "CamaroPanelSelected"},
                 {p + "BugattiAndMustangButton", "Bugatti & Mustang",
                  second ? "BugattiAndMustangPanelSelectedP2" : "BugattiAndMustangPanelSelected"},
                 {p + "ToonCarsButton", "Toon cars", second ? "ToonShaderCarsPanelSelectedP2" : "ToonShaderCarsPanelSelected"},
                 {p + "F1Button", "F1", "F1" + op + "Selected"}},
                area, 2);
    pages.camaros = &add_page(*pages.buttons, second ? "CamaroPanelP2" : "CamaroPanel", false);
    std::vector<ButtonSpec> colours;
    // The lower-case word goes into the operation and a capitalised copy into the button's name
    // and caption. For player 1, "yellow" gives the button P1YellowButton, the caption Yellow and
    // the operation P1yellow.
    for (const char* colour : {"yellow", "red", "blue", "gray", "carbon"}) {
        std::string caption = colour;
        // Moves one letter from the lower-case to the upper-case range, 'y' - 'a' + 'A' = 'Y'. It
        // holds only while each colour begins with a letter from a to z.
        caption[0] = static_cast<char>(caption[0] - 'a' + 'A');
        colours.push_back({p + caption + "Button", caption, lower + colour});
    }
    add_buttons(*pages.camaros, picker, colours, area, 3);
    pages.fast = &add_page(*pages.buttons, second ? "BugattiAndMustangPanelP2" : "BugattiAndMustangPanel", false);
    add_buttons(*pages.fast, picker,
                {{p + "BugattiButton", "Bugatti", "Bugatti" + op + "Selected"},
                 {p + "MustangButton", "Mustang", "Mustang" + op + "Selected"}},
                area, 2);
    pages.toon = &add_page(*pages.buttons, second ? "ToonShaderCarsPanelP2" : "ToonShaderCarsPanel", false);
    std::vector<ButtonSpec> toon;
    // For player 2 and n = 2 this gives the button P2Car2Button, the caption "Car 2" and the
    // operation Car2P2Selected.
    for (int n = 1; n <= 4; ++n)
        toon.push_back({p + "Car" + std::to_string(n) + "Button", "Car " + std::to_string(n),
                        "Car" + std::to_string(n) + op + "Selected"});
    // The brand cars: a look at them on the track before settling on a car of the families.
    // Captions as short as a quarter of a phone's half allows.
    const std::pair<const char*, const char*> brands[] = {{"Mazda", "Mazda"}, {"NissanSkyline", "Skyline"}, {"BMW", "BMW"},
                                                          {"Lambo", "Lambo"}, {"Audi", "Audi"}, {"Focus", "Focus"},
                                                          {"Aston", "Aston"}, {"Supra", "Supra"}};
    // Name and operation are built from the first string of the pair, so the caption can be
    // shortened freely without breaking the binding.
    for (const auto& [brand, caption] : brands)
        toon.push_back({p + brand + "Button", caption, std::string(brand) + op + "Selected"});
    // Twelve buttons in four columns make three rows, the lowest ending at 0.41 of the half's
    // height.
    add_buttons(*pages.toon, picker, toon, area, 4);
    return pages;
}

// Ties one car to the picker fields that will point at it. A row with a brake field must also have
// a brake_name, because add_seat_cars then uses that name for a new child without testing it.
struct SeatCars {
    SceneObject* Controllerr::*car;
    SceneObject* Controllerr::*pose;
    SceneObject* Controllerr::*brake;  // the car's own brake object, null for those sharing BrakeF1/BrakeF2
    LegacyCar spec;
    const char* brake_name = nullptr;
};

// The position in this list becomes the slot given to setup.place. The five painted coupes, slots
// 7 to 11, are the ones with a brake object of their own.
std::vector<SeatCars> player1_cars() {
    using C = Controllerr;
    return {
        {&C::F1Car, &C::F1CarTransform, nullptr, {"F1Car", 16}},
        {&C::Bugatti, &C::BugattiTransform, nullptr, {"Bugatti", 18}},
        {&C::Mustang, &C::MustangTransform, nullptr, {"Mustang", 2}},
        {&C::Car1, &C::Car1Transform, nullptr, {"Car1", 0}},
        {&C::Car2, &C::Car2Transform, nullptr, {"Car2", 3}},
        {&C::Car3, &C::Car3Transform, nullptr, {.name = "Car3", .catalogue_index = 4, .arcade = ArcadeDrive::Body}},
        {&C::Car4, &C::Car4Transform, nullptr, {.name = "Car4", .catalogue_index = 7, .arcade = ArcadeDrive::Body}},
        {&C::P1caryellow, &C::P1transformyellow, &C::P1YellowBrake, {"P1caryellow", camaro, camaro_yellow}, "P1YellowBrake"},
        {&C::P1carred, &C::P1transformred, &C::P1RedBrake, {"P1carred", camaro, camaro_red}, "P1RedBrake"},
        {&C::P1carblue, &C::P1transformblue, &C::P1BlueBrake, {"P1carblue", camaro, camaro_blue}, "P1BlueBrake"},
        {&C::P1cargray, &C::P1transformgray, &C::P1GrayBrake, {"P1cargray", camaro, camaro_gray}, "P1GrayBrake"},
        {&C::P1carcarbon, &C::P1transformcarbon, &C::P1CarbonBrake, {"P1carcarbon", camaro, camaro_carbon}, "P1CarbonBrake"},
        {&C::Mazda, &C::MazdaTransform, nullptr, {"Mazda", 1}},
        {&C::NissanSkyline, &C::NissanSkylineTransform, nullptr, {"NissanSkyline", 8}},
        {&C::BMW, &C::BMWTransform, nullptr, {"BMW", 11}},
        {&C::Lambo, &C::LamboTransform, nullptr, {"Lambo", 20}},
        {&C::Audi, &C::AudiTransform, nullptr, {"Audi", 21}},
        {&C::Focus, &C::FocusTransform, nullptr, {"Focus", 5}},
        {&C::Aston, &C::AstonTransform, nullptr, {"Aston", 22}},
        {&C::Supra, &C::SupraTransform, nullptr, {"Supra", 12}},
    };
}

// Has the same catalogue cars in the same slots as player 1's list, so slot i means the same model
// for both seats. Only the object names and the picker fields differ; a change to one list usually
// belongs in the other.
std::vector<SeatCars> player2_cars() {
    using C = Controllerr;
    return {
        {&C::F1CarP2, &C::F1CarP2Transform, nullptr, {"F1CarP2", 16}},
        {&C::BugattiP2, &C::BugattiP2Transform, nullptr, {"BugattiP2", 18}},
        {&C::MustangP2, &C::MustangP2Transform, nullptr, {"MustangP2", 2}},
        {&C::Car1P2, &C::Car1P2Transform, nullptr, {"Car1P2", 0}},
        {&C::Car2P2, &C::Car2P2Transform, nullptr, {"Car2P2", 3}},
        {&C::Car3P2, &C::Car3P2Transform, nullptr, {.name = "Car3P2", .catalogue_index = 4, .arcade = ArcadeDrive::Body}},
        {&C::Car4P2, &C::Car4P2Transform, nullptr, {.name = "Car4P2", .catalogue_index = 7, .arcade = ArcadeDrive::Body}},
        {&C::P2caryellow, &C::P2transformyellow, &C::P2YellowBrake, {"P2caryellow", camaro, camaro_yellow}, "P2YellowBrake"},
        {&C::P2carred, &C::P2transformred, &C::P2RedBrake, {"P2carred", camaro, camaro_red}, "P2RedBrake"},
        {&C::P2carblue, &C::P2transformblue, &C::P2BlueBrake, {"P2carblue", camaro, camaro_blue}, "P2BlueBrake"},
        {&C::P2cargray, &C::P2transformgray, &C::P2GrayBrake, {"P2cargray", camaro, camaro_gray}, "P2GrayBrake"},
        {&C::P2carcarbon, &C::P2transformcarbon, &C::P2CarbonBrake, {"P2carcarbon", camaro, camaro_carbon}, "P2CarbonBrake"},
        {&C::MazdaP2, &C::MazdaP2Transform, nullptr, {"MazdaP2", 1}},
        {&C::NissanSkylineP2, &C::NissanSkylineP2Transform, nullptr, {"NissanSkylineP2", 8}},
        {&C::BMWP2, &C::BMWP2Transform, nullptr, {"BMWP2", 11}},
        {&C::LamboP2, &C::LamboP2Transform, nullptr, {"LamboP2", 20}},
        {&C::AudiP2, &C::AudiP2Transform, nullptr, {"AudiP2", 21}},
        {&C::FocusP2, &C::FocusP2Transform, nullptr, {"FocusP2", 5}},
        {&C::AstonP2, &C::AstonP2Transform, nullptr, {"AstonP2", 22}},
        {&C::SupraP2, &C::SupraP2Transform, nullptr, {"SupraP2", 12}},
    };
}


// One seat's cars in a group of their own, in the picker's fields, with their brake lights.
SceneObject* add_seat_cars(platform::Scene& scene, Controllerr& picker, const LegacyPickerSetup& setup,
                           const std::vector<SeatCars>& cars, Seat seat, int seat_index, SceneObject* nitro,
                           const char* group_name, const char* shared_brake, SceneObject* Controllerr::*shared_field) {
    SceneObject& group = scene.add_object(group_name);
    // The brake lights: each painted Camaro has its own, the other cars of the seat share one.
    SceneObject& shared = group.add_child(shared_brake);
    // The shared light belongs to the group and not to a car, and it starts dark like the others.
    shared.set_active(false);
    picker.*shared_field = &shared;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        SceneObject& car = add_car(group, cars[i].spec, seat, nitro, setup, seat_index, static_cast<int>(i));
        picker.*cars[i].car = &car;
        picker.*cars[i].pose = &car;
        // A car's own brake object is its child, so it moves with the car and disappears when the
        // car is switched off.
        if (cars[i].brake) {
            SceneObject& brake = car.add_child(cars[i].brake_name);
            brake.set_active(false);
            picker.*cars[i].brake = &brake;
        }
    }
    return &group;
}

void add_two_player_pages(SceneObject& overlay, Controllerr& picker) {
    // Player 1 sits across the phone: their pages take the far (top) half, turned to face them. Each
    // half is its player's canvas, laid out in its own coordinates.
    const auto half = [&overlay](std::string name, platform::Vec2 min, platform::Vec2 max, platform::CanvasRotation turn)
        -> SceneObject& {
        // The canvas covers a part of the screen, and whatever is placed under it uses coordinates
        // from 0 to 1 within that part, turned with it.
        SceneObject& o = overlay.add_child(std::move(name));
        o.add<platform::Canvas>().set_viewport(min, max).set_rotation(turn);
        return o;
    };
    // Screen height counts upwards, so 0.5 to 1 is the top. The names P1Half and P2Half are part
    // of the paths by which add_legacy_pickers finds these canvases again.
    SceneObject& top_half = half("P1Half", {0.0f, 0.5f}, {1.0f, 1.0f}, platform::CanvasRotation::UpsideDown);
    SceneObject& bottom_half = half("P2Half", {0.0f, 0.0f}, {1.0f, 0.5f}, platform::CanvasRotation::Upright);
    // Left at its defaults because each canvas already confines its player to a half. The
    // one-player overlay instead divides a single canvas with two areas.
    const Area whole{};
    const PlayerPages one = add_player_pages(top_half, picker, "P1", whole);
    const PlayerPages two = add_player_pages(bottom_half, picker, "P2", whole);
    picker.P1But = one.buttons;
    picker.WhichCarPanel = one.families;
    picker.CamaroPanel = one.camaros;
    picker.BugattiAndMustangPanel = one.fast;
    picker.ToonShaderCarsPanel = one.toon;
    picker.P2But = two.buttons;
    picker.WhichCarPanelP2 = two.families;
    picker.CamaroPanelP2 = two.camaros;
    picker.BugattiAndMustangPanelP2 = two.fast;
    picker.ToonShaderCarsPanelP2 = two.toon;
    // Placed on the player's half, so the message is turned to face that player, but outside the
    // button pages, so it can remain when they are hidden.
    picker.P1ReadyText = &add_label(top_half, "P1ReadyText", "Player 1 ready", {0.2f, 0.45f}, {0.8f, 0.55f}).object();
    picker.P2ReadyText = &add_label(bottom_half, "P2ReadyText", "Player 2 ready", {0.2f, 0.45f}, {0.8f, 0.55f}).object();
    picker.P1ReadyText->set_active(false);
    picker.P2ReadyText->set_active(false);
}

// Each seat has its own group of cars, while one picker and one overlay serve both. The picker
// must exist before the cars, whose addresses go into its fields.
LegacyPickerCars add_two_players(platform::Scene& scene, const LegacyPickerSetup& setup) {
    SceneObject& overlay = scene.add_object("skinselectpanel");
    auto& picker = overlay.add<Controllerr>();
    using C = Controllerr;

    LegacyPickerCars groups;
    groups.player1 = add_seat_cars(scene, picker, setup, player1_cars(), Seat::Player1, 0, setup.nitro_p1, "LegacyCarsP1",
                                   "BrakeF1", &C::BrakeF1);
    groups.player2 = add_seat_cars(scene, picker, setup, player2_cars(), Seat::Player2, 1, setup.nitro_p2, "LegacyCarsP2",
                                   "BrakeF2", &C::BrakeF2);

    // The two seats follow with different camera components, CameraMotor for player 1 and
    // CameraMotor1 for player 2. A missing camera, or one with the other component, leaves the
    // field null.
    picker.cm = setup.cameras.player1 ? setup.cameras.player1->get<CameraMotor>() : nullptr;
    picker.cm1 = setup.cameras.player2 ? setup.cameras.player2->get<CameraMotor1>() : nullptr;
    picker.RewardedAdButton = setup.rewarded_ad_button;

    add_two_player_pages(overlay, picker);
    picker.skinselectpanel = &overlay;
    groups.overlay = &overlay;
    return groups;
}

// --- the older shop, over the picking overlay

// Its panel covers `half` (a player's half for two, turned to face them), or with none the whole
// screen, and takes every press meant for the overlay beneath it while it is open; `opener` is the
// overlay's button that opens it. Two players each have their own, named alike (player 1's is found
// first by name), both selling from the one balance.
void add_older_shop(platform::Scene& scene, SceneObject* half, platform::Button& opener) {
    // As a child of a half the panel takes over that half's canvas and its rotation; as a root
    // object it is laid out against the screen.
    SceneObject& panel = half ? half->add_child("OldShopPanel") : scene.add_object("OldShopPanel");
    auto& cover = panel.add<platform::Widget>();
    cover.set_rect({0.0f, 0.0f}, {1.0f, 1.0f});
    cover.blocks_presses = true;
    auto& shop = panel.add<economy::ShopManager>();
    add_label(panel, "OldShopTitle", "Older cars shop", {0.1f, 0.86f}, {0.9f, 0.94f});
    shop.CoinsText = &add_label(panel, "OldShopCoinsText", "0 Coins", {0.1f, 0.78f}, {0.9f, 0.84f});
    using S = economy::ShopManager;
    // Offer i is labelled with S::prices[i], so the rows must keep the order of that price list,
    // which needs an entry for each row.
    const struct {
        const char* name;
        const char* caption;
        const char* operation;
        platform::Button* S::*button;
        SceneObject* S::*offer;
    } offers[] = {
        {"Car1", "Car 1", "Car1Click", &S::Car1, &S::Car1Ob},
        {"Car2", "Car 2", "Car2Click", &S::Car2, &S::Car2Ob},
        {"Bugatti", "Bugatti", "BugattiClick", &S::Bugatti, &S::BugattiOb},
        {"F1", "F1", "F1Click", &S::F1, &S::F1Ob},
    };
    for (std::size_t i = 0; i < std::size(offers); ++i) {
        // The offers start at 0.7, 0.56, 0.42 and 0.28 and are 0.11 high, so the last ends at
        // 0.17, clear of the Back button's top edge at 0.1.
        const float top = 0.7f - 0.14f * static_cast<float>(i), bottom = top - 0.11f;
        // The buy button lies inside its offer, so hiding a sold car's offer withdraws its button.
        SceneObject& offer = panel.add_child(std::string(offers[i].name) + "Ob");
        add_label(offer, std::string(offers[i].name) + "OfferText",
                  std::string(offers[i].caption) + ": " + std::to_string(S::prices[i]) + " coins", {0.1f, bottom}, {0.6f, top});
        auto& buy = add_button(offer, std::string("Old") + offers[i].name + "BuyButton", "Buy", {0.62f, bottom}, {0.9f, top});
        platform::bind_button(buy, shop, offers[i].operation);
        shop.*offers[i].button = &buy;
        shop.*offers[i].offer = &offer;
    }
    auto& back = add_button(panel, "OldShopBackButton", "Back", {0.05f, 0.02f}, {0.35f, 0.1f});
    // The capture refers to the scene's panel and not to a local object, so it stays valid after
    // this function returns, for as long as the panel exists.
    back.set_on_click([&panel] { panel.set_active(false); });
    // This button lives outside the panel, because one inside it could not be pressed while the
    // shop is closed. The panel must exist for as long as the opener can be pressed.
    opener.set_on_click([&panel] { panel.set_active(true); });
    panel.set_active(false);
}

// The picker buttons of the older shop's four cars, for either player, stay locked until
// CarUnlockManager sees the sale.
void add_unlocks(platform::Scene& scene, bool two_players) {
    // Must run after the pages are built, since it looks their buttons up by name. Several of
    // those sit on pages that start hidden, so it relies on find reaching inactive objects too.
    auto& unlock = scene.add_object("CarUnlockManager").add<economy::CarUnlockManager>();
    const auto button = [&scene](const char* name) {
        // A name that is not found gives null and no message, so a renamed button would quietly
        // leave its field empty.
        SceneObject* o = scene.find(name);
        return o ? o->get<platform::Button>() : nullptr;
    };
    if (two_players) {
        // These names are the player prefix followed by the plain button name, as add_player_pages
        // composes them.
        unlock.Car1 = button("P1Car1Button");
        unlock.Car1P2 = button("P2Car1Button");
        unlock.Car2 = button("P1Car2Button");
        unlock.Car2P2 = button("P2Car2Button");
        unlock.Bugatti = button("P1BugattiButton");
        unlock.BugattiP2 = button("P2BugattiButton");
        unlock.F1 = button("P1F1Button");
        unlock.F1P2 = button("P2F1Button");
    } else {
        // The one-player buttons have no prefix, and the fields for player 2 are left as the
        // component created them.
        unlock.Car1 = button("Car1Button");
        unlock.Car2 = button("Car2Button");
        unlock.Bugatti = button("BugattiButton");
        unlock.F1 = button("F1Button");
    }
}

}  // namespace

LegacyPickerCars add_legacy_pickers(platform::Scene& scene, const LegacyPickerSetup& setup) {
    // Comes first because the later steps search the scene for halves, pages and buttons made
    // here.
    const LegacyPickerCars cars = setup.two_players ? add_two_players(scene, setup) : add_one_player(scene, setup);
    // The guard on the balance ticks first, and whether a shop is open or not.
    scene.add_object("CoinLimit").add<economy::coinlimit>();
    if (setup.two_players) {
        // The way into the older shop sits in each player's half, in the strip along the middle of
        // the phone, shown for as long as the overlay is, and opens that player's shop in their half.
        for (const char* half : {"skinselectpanel/P1Half", "skinselectpanel/P2Half"}) {
            // The result is used without a null test, which holds because add_two_players has just
            // created both halves under exactly these names.
            SceneObject* canvas = scene.find(half);
            add_older_shop(scene, canvas, add_button(*canvas, "OldShopButton", "Older cars shop", {0.3f, 0.9f}, {0.7f, 0.98f}));
        }
    } else {
        // On the car families' page; its panel covers the whole screen.
        add_older_shop(scene, nullptr,
                       add_button(*scene.find("WhichCar"), "OldShopButton", "Older cars shop", {0.05f, 0.28f}, {0.45f, 0.37f}));
    }
    // Comes last, when the picker buttons of either mode are in the scene to be found.
    add_unlocks(scene, setup.two_players);
    return cars;
}

}  // namespace splitrace::scenes
