/*
 * Freezes the game as soon as it starts, then splits the work between button handlers and the
 * frame tick. A handler hands its own pair of objects to choose_car or choose_bot, which activates
 * the car, retargets that side's camera and raises a flag. The tick reads the two flags, swaps
 * pages for texts, and with both flags up removes the overlay and restores time. The two choices
 * may come in either order. Frame ticks have to keep arriving at time scale 0, because the tick is
 * what sets the scale back to 1.
 */
#include "menus/CarSelectP1.h"

#include "cameras/CameraMotor1.h"
#include "platform/clock.h"
#include "platform/scene_object.h"

namespace splitrace::menus {

namespace {

// A null object is skipped, so an unassigned scene slot does not stop the caller's remaining
// steps. The unnamed namespace keeps the helper local to this source file, so a function of the
// same name elsewhere does not clash.
void show(platform::SceneObject* object, bool shown) {
    if (object) object->set_active(shown);
}

}  // namespace

// Scale 0 holds everything that advances by game time until both choices are in.
void CarSelectP1::start() { clock().set_time_scale(0.0f); }

// The display is derived from the flags, not changed by the click itself, so pages give way to
// texts on the tick that follows a choice. Each step writes a fixed state, so repeating it every
// frame gives the same picture.
void CarSelectP1::frame_tick() {
    if (CarSelected) {
        show(Panel2, false);
        show(CarSelectedText, true);
    }
    // Independent of the car branch above, so a player who picks the bot first sees this page
    // close while the car page stays open.
    if (BotDifficultySelected) {
        show(Panel, false);
        show(BotDifficultyText, true);
        // Reached only with both flags up. Car first, then bot: one tick closes Panel2, and a
        // later one closes Panel and passes this test at once. Bot first: this test fails on every
        // tick until the car is picked.
        if (CarSelected) {
            show(SkinSelectionPanel, false);
            // Undoes the freeze made in start, and is written again on each later tick because the
            // flags stay up.
            clock().set_time_scale(1.0f);
        }
    }
}

// Swaps the first page for one family page. No flag is touched, so browsing the families never
// counts as a choice and time stays frozen.
void CarSelectP1::open_family(platform::SceneObject* page) {
    show(WhichCar, false);
    show(page, true);
}

// Common path of the player's car buttons. The car is activated here, while the game is still
// frozen if no bot has been picked yet.
void CarSelectP1::choose_car(platform::SceneObject* car, platform::SceneObject* pose) {
    show(car, true);
    // Without a camera the retargeting is skipped, yet the choice still counts. The pose is passed
    // on unchecked, so an unassigned pose slot makes the target null.
    if (CameraMotor) CameraMotor->objectToFollow = pose;
    // Set whatever was found above, so a missing car or camera object cannot keep the overlay up.
    CarSelected = true;
}

// Same steps as choose_car for the other side: it writes to CameraMotorBot and raises the other
// flag, so the two choices do not disturb each other.
void CarSelectP1::choose_bot(platform::SceneObject* car, platform::SceneObject* pose) {
    show(car, true);
    if (CameraMotorBot) CameraMotorBot->objectToFollow = pose;
    BotDifficultySelected = true;
}

void CarSelectP1::OpenCamaros() { open_family(CamarosPanel); }
void CarSelectP1::OpenBugattiAndMustang() { open_family(BugattiAndMustangPanel); }
void CarSelectP1::OpenToonShaderCars() { open_family(ToonShaderCarsPanel); }

// Each car handler pairs a car with the slot of the same name plus T, the object its camera
// follows. Both parameters of choose_car have the same type, so swapped arguments would still
// compile.
void CarSelectP1::YellowCamaroSelected() { choose_car(Yellow, YellowT); }
void CarSelectP1::RedCamaroSelected() { choose_car(Red, RedT); }
void CarSelectP1::BlueCamaroSelected() { choose_car(Blue, BlueT); }
void CarSelectP1::GrayCamaroSelected() { choose_car(Gray, GrayT); }
void CarSelectP1::CarbonCamaroSelected() { choose_car(Carbon, CarbonT); }
void CarSelectP1::MustangSelected() { choose_car(Mustang, MustangT); }
void CarSelectP1::BugattiSelected() { choose_car(Bugatti, BugattiT); }
void CarSelectP1::Car1Selected() { choose_car(Car1, Car1T); }
void CarSelectP1::Car2Selected() { choose_car(Car2, Car2T); }
void CarSelectP1::Car3Selected() { choose_car(Car3, Car3T); }
void CarSelectP1::Car4Selected() { choose_car(Car4, Car4T); }
void CarSelectP1::F1Selected() { choose_car(F1, F1T); }

// The difficulty is expressed only through which car is activated; no level is stored here.
void CarSelectP1::EasyBotSelected() { choose_bot(EasyCar, EasyCarT); }
void CarSelectP1::MediumBotSelected() { choose_bot(MediumCar, MediumCarT); }
void CarSelectP1::HardBotSelected() { choose_bot(HardCar, HardCarT); }

// Publishes the scene slots and the button handlers under text names. The two private flags are
// left out, so they are not exposed through this description.
const platform::TypeInfo& CarSelectP1::type_info() const {
    using C = CarSelectP1;
    // Built on the first call and kept for the rest of the program, which is what makes returning
    // a reference valid. The names are plain strings: renaming a member does not rename its entry.
    static const platform::TypeInfo info = platform::describe<C>("CarSelectP1")
                                               .field("EasyCar", &C::EasyCar)
                                               .field("MediumCar", &C::MediumCar)
                                               .field("HardCar", &C::HardCar)
                                               .field("EasyCarT", &C::EasyCarT)
                                               .field("MediumCarT", &C::MediumCarT)
                                               .field("HardCarT", &C::HardCarT)
                                               .field("SkinSelectionPanel", &C::SkinSelectionPanel)
                                               .field("WhichCar", &C::WhichCar)
                                               .field("CamarosPanel", &C::CamarosPanel)
                                               .field("BugattiAndMustangPanel", &C::BugattiAndMustangPanel)
                                               .field("ToonShaderCarsPanel", &C::ToonShaderCarsPanel)
                                               .field("Panel", &C::Panel)
                                               .field("Panel2", &C::Panel2)
                                               .field("Yellow", &C::Yellow)
                                               .field("Red", &C::Red)
                                               .field("Blue", &C::Blue)
                                               .field("Gray", &C::Gray)
                                               .field("Carbon", &C::Carbon)
                                               .field("YellowT", &C::YellowT)
                                               .field("RedT", &C::RedT)
                                               .field("BlueT", &C::BlueT)
                                               .field("GrayT", &C::GrayT)
                                               .field("CarbonT", &C::CarbonT)
                                               .field("Mustang", &C::Mustang)
                                               .field("Bugatti", &C::Bugatti)
                                               .field("MustangT", &C::MustangT)
                                               .field("BugattiT", &C::BugattiT)
                                               .field("Car1", &C::Car1)
                                               .field("Car2", &C::Car2)
                                               .field("Car3", &C::Car3)
                                               .field("Car4", &C::Car4)
                                               .field("Car1T", &C::Car1T)
                                               .field("Car2T", &C::Car2T)
                                               .field("Car3T", &C::Car3T)
                                               .field("Car4T", &C::Car4T)
                                               .field("F1", &C::F1)
                                               .field("F1T", &C::F1T)
                                               .field("CameraMotor", &C::CameraMotor)
                                               .field("CameraMotorBot", &C::CameraMotorBot)
                                               .field("CarSelectedText", &C::CarSelectedText)
                                               .field("BotDifficultyText", &C::BotDifficultyText)
                                               .operation("OpenCamaros", &C::OpenCamaros)
                                               .operation("OpenBugattiAndMustang", &C::OpenBugattiAndMustang)
                                               .operation("OpenToonShaderCars", &C::OpenToonShaderCars)
                                               .operation("YellowCamaroSelected", &C::YellowCamaroSelected)
                                               .operation("RedCamaroSelected", &C::RedCamaroSelected)
                                               .operation("BlueCamaroSelected", &C::BlueCamaroSelected)
                                               .operation("GrayCamaroSelected", &C::GrayCamaroSelected)
                                               .operation("CarbonCamaroSelected", &C::CarbonCamaroSelected)
                                               .operation("MustangSelected", &C::MustangSelected)
                                               .operation("BugattiSelected", &C::BugattiSelected)
                                               .operation("Car1Selected", &C::Car1Selected)
                                               .operation("Car2Selected", &C::Car2Selected)
                                               .operation("Car3Selected", &C::Car3Selected)
                                               .operation("Car4Selected", &C::Car4Selected)
                                               .operation("F1Selected", &C::F1Selected)
                                               .operation("EasyBotSelected", &C::EasyBotSelected)
                                               .operation("MediumBotSelected", &C::MediumBotSelected)
                                               .operation("HardBotSelected", &C::HardBotSelected);
    return info;
}

}  // namespace splitrace::menus
