/*
 * Runs the two-player picker as a table of choices plus a frame tick. Each button handler builds
 * one Choice row and gives it to apply, which switches objects, retargets a camera and may raise
 * that player's ready flag. The tick turns the flags into panel changes, and once both are up it
 * starts game time and counts down the display time of RewardedAdButton. Start must run first,
 * since it freezes the game and loads the countdown. The tick has to run at time scale 0 as well,
 * or the freeze would never be lifted.
 */
#include "menus/Controllerr.h"

#include "cameras/CameraMotor.h"
#include "cameras/CameraMotor1.h"
#include "platform/clock.h"
#include "platform/graphics_quality.h"
#include "platform/scene_object.h"

namespace splitrace::menus {

namespace {

// Null objects are skipped, so a slot left empty in the scene drops one step and not the whole
// choice. It is local to this source file, like the types in this unnamed namespace.
void show(platform::SceneObject* object, bool shown) {
    if (object) object->set_active(shown);
}

// Used twice in a row, for the camera to retarget and for the player to mark ready. None switches
// that step off, which lets a row move a camera without marking anyone ready.
enum class Seat { None, P1, P2 };

}  // namespace

// One row of the choice table; a null member means the step is not part of that choice.
struct Controllerr::Choice {
    // The object to activate: a car, or a panel in the rows that open a page. This is the one
    // member pointer that apply uses without a check, so every row must supply it. Rows are filled
    // by position and the first four members share a type, so a wrong order compiles without
    // complaint.
    platform::SceneObject* Controllerr::*car;
    // Activated along with the car. Null in the rows that open a page and in the car rows from
    // Mazda to Supra, for both players.
    platform::SceneObject* Controllerr::*brake;
    // The page to close. Only the F1 rows and the page-opening rows use it, and there it is the
    // player's WhichCar panel.
    platform::SceneObject* Controllerr::*hides;
    // What the camera should follow. Null in the page-opening rows, which leaves both cameras
    // alone.
    platform::SceneObject* Controllerr::*pose;
    // Read only when pose is given: P1 writes to cm, P2 to cm1.
    Seat camera;
    // Whose ready flag to raise. It is separate from camera, because some car rows name a camera
    // seat but no ready seat.
    Seat ready;
};

// Puts the picker in its opening state: time frozen, countdown full, reward button hidden.
void Controllerr::start() {
    clock().set_time_scale(0.0f);
    // Applied each time this component starts, so the level in force beforehand is replaced.
    platform::graphics_quality(engine()).set_level(3);
    // Loaded here but not reduced until both players are ready, so time spent choosing does not
    // use it up.
    CurrentTime = StartingTime;
    show(RewardedAdButton, false);
}

// Rebuilds the display from the ready flags each frame. A choice made through apply therefore
// shows its ready text on the following tick, and the flags are never lowered here.
void Controllerr::frame_tick() {
    // Closes this player's pages without waiting for the other, who can go on choosing. Pages that
    // are already inactive are simply set inactive again.
    if (P1Ready) {
        show(P1But, false);
        show(BugattiAndMustangPanel, false);
        show(ToonShaderCarsPanel, false);
        show(P1ReadyText, true);
    }
    // Mirrors the block above with the second player's objects; either player may finish first.
    if (P2Ready) {
        show(P2But, false);
        show(BugattiAndMustangPanelP2, false);
        show(ToonShaderCarsPanelP2, false);
        show(P2ReadyText, true);
    }
    // Needs both flags, so one ready player keeps waiting with the game frozen. From the tick that
    // first passes, this block runs on every later tick too.
    if (P1Ready && P2Ready) {
        show(skinselectpanel, false);
        // Lifts the freeze set in start. The countdown below depends on it, since delta_time
        // follows game time and would not advance at scale 0.
        clock().set_time_scale(1.0f);
        show(RewardedAdButton, true);
        // Counts game seconds down from StartingTime. It keeps falling below zero, which is
        // harmless to the test that follows because that only asks for 0.5 or less.
        CurrentTime -= delta_time();
        // Has to come after the call that shows the button, so that hiding wins once time is up.
        // With a StartingTime of 10, for example, the button goes after 9.5 counted seconds and
        // stays hidden, as each later tick ends with this same call.
        if (CurrentTime <= 0.5f) show(RewardedAdButton, false);
    }
}

// Carries out one row immediately, from the button press. It keeps no reference to the row, so
// callers can pass a temporary. F1Selected, for instance, activates F1Car and BrakeF1, closes
// WhichCarPanel, points cm at F1CarTransform and sets P1Ready; the next tick then shows
// P1ReadyText.
void Controllerr::apply(const Choice& choice) {
    // The member pointer picks a slot of this component, and the slot's value is the scene object.
    // The slot may be empty, since show skips null, but the member pointer itself may not.
    show(this->*choice.car, true);
    // Tests whether the row names a slot at all; an empty slot is handled inside show.
    if (choice.brake) show(this->*choice.brake, true);
    if (choice.hides) show(this->*choice.hides, false);
    // Also a test of the row, not of the slot: if the row names a pose slot that is empty, the
    // camera is given a null target.
    if (choice.pose) {
        platform::SceneObject* pose = this->*choice.pose;
        // Only the camera of the row's own seat is changed, so one player's choice leaves the
        // other's view alone. A missing camera skips this step but not the ready flag below.
        if (choice.camera == Seat::P1 && cm) cm->objectToFollow = pose;
        if (choice.camera == Seat::P2 && cm1) cm1->objectToFollow = pose;
    }
    // Flags are only raised. Rows with Seat::None leave them as they are, so opening a page after
    // being ready does not undo it.
    if (choice.ready == Seat::P1) P1Ready = true;
    if (choice.ready == Seat::P2) P2Ready = true;
}

namespace {
using C = Controllerr;
}  // namespace

// C is the alias for Controllerr declared above, so these are ordinary member definitions. The F1
// rows are the only car rows that close the WhichCar panel themselves, and they mark the player
// ready in the same press.
void C::F1Selected() { apply({&C::F1Car, &C::BrakeF1, &C::WhichCarPanel, &C::F1CarTransform, Seat::P1, Seat::P1}); }
void C::F1P2Selected() { apply({&C::F1CarP2, &C::BrakeF2, &C::WhichCarPanelP2, &C::F1CarP2Transform, Seat::P2, Seat::P2}); }
// Each colour has its own brake object per player, unlike the F1, Bugatti, Mustang and Car1 to
// Car4 rows, which share one brake object per player.
void C::P1yellow() { apply({&C::P1caryellow, &C::P1YellowBrake, nullptr, &C::P1transformyellow, Seat::P1, Seat::P1}); }
void C::P1red() { apply({&C::P1carred, &C::P1RedBrake, nullptr, &C::P1transformred, Seat::P1, Seat::P1}); }
void C::P1blue() { apply({&C::P1carblue, &C::P1BlueBrake, nullptr, &C::P1transformblue, Seat::P1, Seat::P1}); }
void C::P1gray() { apply({&C::P1cargray, &C::P1GrayBrake, nullptr, &C::P1transformgray, Seat::P1, Seat::P1}); }
void C::P1carbon() { apply({&C::P1carcarbon, &C::P1CarbonBrake, nullptr, &C::P1transformcarbon, Seat::P1, Seat::P1}); }
void C::P2yellow() { apply({&C::P2caryellow, &C::P2YellowBrake, nullptr, &C::P2transformyellow, Seat::P2, Seat::P2}); }
void C::P2red() { apply({&C::P2carred, &C::P2RedBrake, nullptr, &C::P2transformred, Seat::P2, Seat::P2}); }
void C::P2blue() { apply({&C::P2carblue, &C::P2BlueBrake, nullptr, &C::P2transformblue, Seat::P2, Seat::P2}); }
void C::P2gray() { apply({&C::P2cargray, &C::P2GrayBrake, nullptr, &C::P2transformgray, Seat::P2, Seat::P2}); }
void C::P2carbon() { apply({&C::P2carcarbon, &C::P2CarbonBrake, nullptr, &C::P2transformcarbon, Seat::P2, Seat::P2}); }
// From here to Car4Selected the rows reuse BrakeF1, the object the first player's F1 row
// activates. No page is named, because the tick closes the Bugatti and toon pages once the player
// is ready.
void C::BugattiSelected() { apply({&C::Bugatti, &C::BrakeF1, nullptr, &C::BugattiTransform, Seat::P1, Seat::P1}); }
void C::MustangSelected() { apply({&C::Mustang, &C::BrakeF1, nullptr, &C::MustangTransform, Seat::P1, Seat::P1}); }
void C::Car1Selected() { apply({&C::Car1, &C::BrakeF1, nullptr, &C::Car1Transform, Seat::P1, Seat::P1}); }
void C::Car2Selected() { apply({&C::Car2, &C::BrakeF1, nullptr, &C::Car2Transform, Seat::P1, Seat::P1}); }
void C::Car3Selected() { apply({&C::Car3, &C::BrakeF1, nullptr, &C::Car3Transform, Seat::P1, Seat::P1}); }
void C::Car4Selected() { apply({&C::Car4, &C::BrakeF1, nullptr, &C::Car4Transform, Seat::P1, Seat::P1}); }
// Second player's counterparts: BrakeF2, the P2 slots and Seat::P2 in both places. All three have
// to change together when a row is copied between players.
void C::BugattiP2Selected() { apply({&C::BugattiP2, &C::BrakeF2, nullptr, &C::BugattiP2Transform, Seat::P2, Seat::P2}); }
void C::MustangP2Selected() { apply({&C::MustangP2, &C::BrakeF2, nullptr, &C::MustangP2Transform, Seat::P2, Seat::P2}); }
void C::Car1P2Selected() { apply({&C::Car1P2, &C::BrakeF2, nullptr, &C::Car1P2Transform, Seat::P2, Seat::P2}); }
void C::Car2P2Selected() { apply({&C::Car2P2, &C::BrakeF2, nullptr, &C::Car2P2Transform, Seat::P2, Seat::P2}); }
void C::Car3P2Selected() { apply({&C::Car3P2, &C::BrakeF2, nullptr, &C::Car3P2Transform, Seat::P2, Seat::P2}); }
void C::Car4P2Selected() { apply({&C::Car4P2, &C::BrakeF2, nullptr, &C::Car4P2Transform, Seat::P2, Seat::P2}); }
// This row and those down to SupraP2Selected activate a car and retarget the camera but leave the
// ready flag as it was, so pressing one does not by itself let the tick start the game.
void C::MazdaSelected() { apply({&C::Mazda, nullptr, nullptr, &C::MazdaTransform, Seat::P1, Seat::None}); }
void C::NissanSkylineSelected() { apply({&C::NissanSkyline, nullptr, nullptr, &C::NissanSkylineTransform, Seat::P1, Seat::None}); }
void C::BMWSelected() { apply({&C::BMW, nullptr, nullptr, &C::BMWTransform, Seat::P1, Seat::None}); }
void C::LamboSelected() { apply({&C::Lambo, nullptr, nullptr, &C::LamboTransform, Seat::P1, Seat::None}); }
void C::AudiSelected() { apply({&C::Audi, nullptr, nullptr, &C::AudiTransform, Seat::P1, Seat::None}); }
void C::FocusSelected() { apply({&C::Focus, nullptr, nullptr, &C::FocusTransform, Seat::P1, Seat::None}); }
void C::AstonSelected() { apply({&C::Aston, nullptr, nullptr, &C::AstonTransform, Seat::P1, Seat::None}); }
void C::SupraSelected() { apply({&C::Supra, nullptr, nullptr, &C::SupraTransform, Seat::P1, Seat::None}); }
// The same for the second player, with cm1 as the camera that is retargeted.
void C::MazdaP2Selected() { apply({&C::MazdaP2, nullptr, nullptr, &C::MazdaP2Transform, Seat::P2, Seat::None}); }
void C::NissanSkylineP2Selected() { apply({&C::NissanSkylineP2, nullptr, nullptr, &C::NissanSkylineP2Transform, Seat::P2, Seat::None}); }
void C::BMWP2Selected() { apply({&C::BMWP2, nullptr, nullptr, &C::BMWP2Transform, Seat::P2, Seat::None}); }
void C::LamboP2Selected() { apply({&C::LamboP2, nullptr, nullptr, &C::LamboP2Transform, Seat::P2, Seat::None}); }
void C::AudiP2Selected() { apply({&C::AudiP2, nullptr, nullptr, &C::AudiP2Transform, Seat::P2, Seat::None}); }
void C::FocusP2Selected() { apply({&C::FocusP2, nullptr, nullptr, &C::FocusP2Transform, Seat::P2, Seat::None}); }
void C::AstonP2Selected() { apply({&C::AstonP2, nullptr, nullptr, &C::AstonP2Transform, Seat::P2, Seat::None}); }
void C::SupraP2Selected() { apply({&C::SupraP2, nullptr, nullptr, &C::SupraP2Transform, Seat::P2, Seat::None}); }
// Page rows reuse the car position for the panel to open and close the WhichCar panel. With no
// pose and no seats, cameras and ready flags stay untouched.
void C::CamaroPanelSelected() { apply({&C::CamaroPanel, nullptr, &C::WhichCarPanel, nullptr, Seat::None, Seat::None}); }
void C::BugattiAndMustangPanelSelected() { apply({&C::BugattiAndMustangPanel, nullptr, &C::WhichCarPanel, nullptr, Seat::None, Seat::None}); }
void C::ToonShaderCarsPanelSelected() { apply({&C::ToonShaderCarsPanel, nullptr, &C::WhichCarPanel, nullptr, Seat::None, Seat::None}); }
// Second player's pages have their own panels, so both players can browse at the same time.
void C::CamaroPanelSelectedP2() { apply({&C::CamaroPanelP2, nullptr, &C::WhichCarPanelP2, nullptr, Seat::None, Seat::None}); }
void C::BugattiAndMustangPanelSelectedP2() { apply({&C::BugattiAndMustangPanelP2, nullptr, &C::WhichCarPanelP2, nullptr, Seat::None, Seat::None}); }
void C::ToonShaderCarsPanelSelectedP2() { apply({&C::ToonShaderCarsPanelP2, nullptr, &C::WhichCarPanelP2, nullptr, Seat::None, Seat::None}); }

// Lists the scene slots and button handlers by text name. A new car needs its object, its pose and
// its handler added here as well as a row above, or it will be absent from this description.
const platform::TypeInfo& Controllerr::type_info() const {
    // Initialised once, on the first call, and shared by all instances: it holds pointers to
    // members, not values of one object. The countdown and the ready flags are not listed.
    static const platform::TypeInfo info = platform::describe<C>("Controllerr")
        .field("WhichCarPanel", &C::WhichCarPanel)
        .field("BugattiAndMustangPanel", &C::BugattiAndMustangPanel)
        .field("ToonShaderCarsPanel", &C::ToonShaderCarsPanel)
        .field("CamaroPanel", &C::CamaroPanel)
        .field("WhichCarPanelP2", &C::WhichCarPanelP2)
        .field("BugattiAndMustangPanelP2", &C::BugattiAndMustangPanelP2)
        .field("ToonShaderCarsPanelP2", &C::ToonShaderCarsPanelP2)
        .field("CamaroPanelP2", &C::CamaroPanelP2)
        .field("BrakeF1", &C::BrakeF1)
        .field("BrakeF2", &C::BrakeF2)
        .field("F1Car", &C::F1Car)
        .field("F1CarTransform", &C::F1CarTransform)
        .field("F1CarP2", &C::F1CarP2)
        .field("F1CarP2Transform", &C::F1CarP2Transform)
        .field("Bugatti", &C::Bugatti)
        .field("BugattiTransform", &C::BugattiTransform)
        .field("Mustang", &C::Mustang)
        .field("MustangTransform", &C::MustangTransform)
        .field("BugattiP2", &C::BugattiP2)
        .field("BugattiP2Transform", &C::BugattiP2Transform)
        .field("MustangP2", &C::MustangP2)
        .field("MustangP2Transform", &C::MustangP2Transform)
        .field("Car1", &C::Car1)
        .field("Car1Transform", &C::Car1Transform)
        .field("Car2", &C::Car2)
        .field("Car2Transform", &C::Car2Transform)
        .field("Car3", &C::Car3)
        .field("Car3Transform", &C::Car3Transform)
        .field("Car4", &C::Car4)
        .field("Car4Transform", &C::Car4Transform)
        .field("Car1P2", &C::Car1P2)
        .field("Car1P2Transform", &C::Car1P2Transform)
        .field("Car2P2", &C::Car2P2)
        .field("Car2P2Transform", &C::Car2P2Transform)
        .field("Car3P2", &C::Car3P2)
        .field("Car3P2Transform", &C::Car3P2Transform)
        .field("Car4P2", &C::Car4P2)
        .field("Car4P2Transform", &C::Car4P2Transform)
        .field("skinselectpanel", &C::skinselectpanel)
        .field("P1But", &C::P1But)
        .field("P2But", &C::P2But)
        .field("P1caryellow", &C::P1caryellow)
        .field("P1carred", &C::P1carred)
        .field("P1cargray", &C::P1cargray)
        .field("P1carblue", &C::P1carblue)
        .field("P1carcarbon", &C::P1carcarbon)
        .field("P2caryellow", &C::P2caryellow)
        .field("P2carred", &C::P2carred)
        .field("P2cargray", &C::P2cargray)
        .field("P2carblue", &C::P2carblue)
        .field("P2carcarbon", &C::P2carcarbon)
        .field("P1transformyellow", &C::P1transformyellow)
        .field("P1transformred", &C::P1transformred)
        .field("P1transformblue", &C::P1transformblue)
        .field("P1transformgray", &C::P1transformgray)
        .field("P1transformcarbon", &C::P1transformcarbon)
        .field("P2transformyellow", &C::P2transformyellow)
        .field("P2transformred", &C::P2transformred)
        .field("P2transformblue", &C::P2transformblue)
        .field("P2transformgray", &C::P2transformgray)
        .field("P2transformcarbon", &C::P2transformcarbon)
        .field("P1YellowBrake", &C::P1YellowBrake)
        .field("P1RedBrake", &C::P1RedBrake)
        .field("P1BlueBrake", &C::P1BlueBrake)
        .field("P1CarbonBrake", &C::P1CarbonBrake)
        .field("P1GrayBrake", &C::P1GrayBrake)
        .field("P2YellowBrake", &C::P2YellowBrake)
        .field("P2RedBrake", &C::P2RedBrake)
        .field("P2BlueBrake", &C::P2BlueBrake)
        .field("P2CarbonBrake", &C::P2CarbonBrake)
        .field("P2GrayBrake", &C::P2GrayBrake)
        .field("Mazda", &C::Mazda)
        .field("MazdaTransform", &C::MazdaTransform)
        .field("MazdaP2", &C::MazdaP2)
        .field("MazdaP2Transform", &C::MazdaP2Transform)
        .field("NissanSkyline", &C::NissanSkyline)
        .field("NissanSkylineTransform", &C::NissanSkylineTransform)
        .field("NissanSkylineP2", &C::NissanSkylineP2)
        .field("NissanSkylineP2Transform", &C::NissanSkylineP2Transform)
        .field("BMW", &C::BMW)
        .field("BMWTransform", &C::BMWTransform)
        .field("BMWP2", &C::BMWP2)
        .field("BMWP2Transform", &C::BMWP2Transform)
        .field("Lambo", &C::Lambo)
        .field("LamboTransform", &C::LamboTransform)
        .field("LamboP2", &C::LamboP2)
        .field("LamboP2Transform", &C::LamboP2Transform)
        .field("Audi", &C::Audi)
        .field("AudiTransform", &C::AudiTransform)
        .field("AudiP2", &C::AudiP2)
        .field("AudiP2Transform", &C::AudiP2Transform)
        .field("Focus", &C::Focus)
        .field("FocusTransform", &C::FocusTransform)
        .field("FocusP2", &C::FocusP2)
        .field("FocusP2Transform", &C::FocusP2Transform)
        .field("Aston", &C::Aston)
        .field("AstonTransform", &C::AstonTransform)
        .field("AstonP2", &C::AstonP2)
        .field("AstonP2Transform", &C::AstonP2Transform)
        .field("Supra", &C::Supra)
        .field("SupraTransform", &C::SupraTransform)
        .field("SupraP2", &C::SupraP2)
        .field("SupraP2Transform", &C::SupraP2Transform)
        .field("cm", &C::cm)
        .field("cm1", &C::cm1)
        .field("P1ReadyText", &C::P1ReadyText)
        .field("P2ReadyText", &C::P2ReadyText)
        .field("RewardedAdButton", &C::RewardedAdButton)
        .operation("F1Selected", &C::F1Selected)
        .operation("F1P2Selected", &C::F1P2Selected)
        .operation("P1yellow", &C::P1yellow)
        .operation("P1red", &C::P1red)
        .operation("P1blue", &C::P1blue)
        .operation("P1gray", &C::P1gray)
        .operation("P1carbon", &C::P1carbon)
        .operation("P2yellow", &C::P2yellow)
        .operation("P2red", &C::P2red)
        .operation("P2blue", &C::P2blue)
        .operation("P2gray", &C::P2gray)
        .operation("P2carbon", &C::P2carbon)
        .operation("BugattiSelected", &C::BugattiSelected)
        .operation("MustangSelected", &C::MustangSelected)
        .operation("Car1Selected", &C::Car1Selected)
        .operation("Car2Selected", &C::Car2Selected)
        .operation("Car3Selected", &C::Car3Selected)
        .operation("Car4Selected", &C::Car4Selected)
        .operation("BugattiP2Selected", &C::BugattiP2Selected)
        .operation("MustangP2Selected", &C::MustangP2Selected)
        .operation("Car1P2Selected", &C::Car1P2Selected)
        .operation("Car2P2Selected", &C::Car2P2Selected)
        .operation("Car3P2Selected", &C::Car3P2Selected)
        .operation("Car4P2Selected", &C::Car4P2Selected)
        .operation("MazdaSelected", &C::MazdaSelected)
        .operation("NissanSkylineSelected", &C::NissanSkylineSelected)
        .operation("BMWSelected", &C::BMWSelected)
        .operation("LamboSelected", &C::LamboSelected)
        .operation("AudiSelected", &C::AudiSelected)
        .operation("FocusSelected", &C::FocusSelected)
        .operation("AstonSelected", &C::AstonSelected)
        .operation("SupraSelected", &C::SupraSelected)
        .operation("MazdaP2Selected", &C::MazdaP2Selected)
        .operation("NissanSkylineP2Selected", &C::NissanSkylineP2Selected)
        .operation("BMWP2Selected", &C::BMWP2Selected)
        .operation("LamboP2Selected", &C::LamboP2Selected)
        .operation("AudiP2Selected", &C::AudiP2Selected)
        .operation("FocusP2Selected", &C::FocusP2Selected)
        .operation("AstonP2Selected", &C::AstonP2Selected)
        .operation("SupraP2Selected", &C::SupraP2Selected)
        .operation("CamaroPanelSelected", &C::CamaroPanelSelected)
        .operation("BugattiAndMustangPanelSelected", &C::BugattiAndMustangPanelSelected)
        .operation("ToonShaderCarsPanelSelected", &C::ToonShaderCarsPanelSelected)
        .operation("CamaroPanelSelectedP2", &C::CamaroPanelSelectedP2)
        .operation("BugattiAndMustangPanelSelectedP2", &C::BugattiAndMustangPanelSelectedP2)
        .operation("ToonShaderCarsPanelSelectedP2", &C::ToonShaderCarsPanelSelectedP2);
    // Refers to the static above, so it stays valid after the call returns.
    return info;
}

}  // namespace splitrace::menus
