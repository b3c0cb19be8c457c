// The in-scene car pickers: frozen until every participant has chosen, the cars and cameras each
// choice sets, the advert button's three seconds, the colour buttons and the one-car picker.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>

#include "cameras/CameraMotor.h"
#include "cameras/CameraMotor1.h"
#include "menus/CarSelectP1.h"
#include "menus/ColorChanger.h"
#include "menus/Controllerr.h"
#include "menus/controllerOnline.h"
#include "platform/clock.h"
#include "platform/graphics_quality.h"
#include "support/headless_scene.h"

namespace splitrace::menus {
namespace {

using platform::SceneObject;

// Every object field of a picker, set through its reflection table to a fresh object of the same
// name (inactive cars, shown pages); the cameras to real follow cameras.
template <class Picker>
void fill_objects(testing::HeadlessScene& scene, Picker& picker, bool cars_inactive = true) {
    // The picker's own field table drives the setup, so a new object field gets its object without
    // a change here; fields of any other kind are skipped and keep their defaults.
    for (const platform::FieldInfo& field : picker.type_info().fields()) {
        if (field.kind != platform::FieldKind::Object) continue;
        // The field named cm takes a CameraMotor, while the other camera fields take a
        // CameraMotor1, so the two need separate branches and are told apart by name.
        if (field.name == "cm") {
            field.set(picker, &scene.add_object("CameraP1").template add<CameraMotor>().object());
        } else if (field.name == "cm1" || field.name == "CameraMotor" || field.name == "CameraMotorBot") {
            // The object's name is the field name with Camera in front, so cm1 is wired to an
            // object called Cameracm1. Look these up through the picker's field and not by the
            // field's name.
            field.set(picker, &scene.add_object("Camera" + field.name).template add<CameraMotor1>().object());
        } else {
            // The object carries exactly the field's name, which is what lets the tests write
            // shown(scene, "Mustang") for the field Mustang.
            SceneObject& o = scene.add_object(field.name);
            const bool is_text = field.name.find("Text") != std::string::npos;
            std::string lower = field.name;
            // The cast to unsigned char is needed because std::tolower is undefined for a negative
            // char value.
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // The match on panel is made in lower case so that both SkinSelectionPanel and
            // skinselectpanel count as pages. Whatever is not a page, a text or one of the three
            // listed names is treated as a car or brake, pose objects such as MustangT included.
            const bool is_car_or_brake = lower.find("panel") == std::string::npos && field.name != "WhichCar" &&
                                         field.name != "P1But" && field.name != "P2But" && !is_text;
            // Texts start hidden whatever cars_inactive says; cars and brakes do so only when it
            // is true. A later shown() on one of them therefore proves that an operation activated
            // it.
            if (is_text || (cars_inactive && is_car_or_brake)) o.set_active(false);
            field.set(picker, &o);
        }
    }
}

// Reads the object's own active flag, not whether its parents are active too.
bool shown(testing::HeadlessScene& scene, const char* name) { return scene.find(name).active_self(); }

// A one-player picker with all its objects wired and its first frame already run. The scene is
// declared before the picker because the picker's reference is made from it.
struct OnePlayerRig {
    testing::HeadlessScene scene;
    CarSelectP1& picker = scene.add_object("Picker").add<CarSelectP1>();
    OnePlayerRig() {
        // The fields have to be filled before the first frame, so that the picker finds its
        // objects when it starts.
        fill_objects(scene, picker);
        scene.run_frames(1);
    }
    float time_scale() { return scene.clock().time_scale(); }
};

// Two independent choices, a car and a difficulty, must both be made before time runs. The test
// makes the car choice first and checks that each choice closes only its own panel: Panel2 for the
// car, Panel for the difficulty.
TEST(CarSelectP1, FreezesUntilACarAndADifficultyAreChosenThenRuns) {
    OnePlayerRig rig;
    EXPECT_EQ(rig.time_scale(), 0.0f);
    rig.picker.OpenBugattiAndMustang();
    EXPECT_FALSE(shown(rig.scene, "WhichCar"));
    EXPECT_TRUE(shown(rig.scene, "BugattiAndMustangPanel"));

    rig.picker.MustangSelected();
    // Several frames pass with only the car chosen, so the frozen time scale below is a lasting
    // state and not just a start that has not happened yet.
    rig.scene.run_frames(3);
    EXPECT_TRUE(shown(rig.scene, "Mustang"));
    EXPECT_EQ(rig.picker.CameraMotor->objectToFollow, &rig.scene.find("MustangT"));
    EXPECT_FALSE(shown(rig.scene, "Panel2"));
    EXPECT_TRUE(shown(rig.scene, "CarSelectedText"));
    EXPECT_TRUE(shown(rig.scene, "SkinSelectionPanel"));
    EXPECT_EQ(rig.time_scale(), 0.0f) << "a car alone does not start the game";

    rig.picker.HardBotSelected();
    rig.scene.run_frames(1);
    EXPECT_TRUE(shown(rig.scene, "HardCar"));
    EXPECT_FALSE(shown(rig.scene, "EasyCar"));
    // The bot's camera follows HardCarT, the pose object, in the same way as the player's camera
    // follows MustangT above.
    EXPECT_EQ(rig.picker.CameraMotorBot->objectToFollow, &rig.scene.find("HardCarT"));
    EXPECT_FALSE(shown(rig.scene, "Panel"));
    EXPECT_TRUE(shown(rig.scene, "BotDifficultyText"));
    // The surrounding overlay closes only now, in the same frame as time starts, because it has to
    // stay up while either choice is open.
    EXPECT_FALSE(shown(rig.scene, "SkinSelectionPanel"));
    EXPECT_EQ(rig.time_scale(), 1.0f);
}

// The mirror of the case above: with the difficulty chosen first, the car panel Panel2 and the
// overlay stay open for the choice that is still to come.
TEST(CarSelectP1, ADifficultyAloneShowsItsNoticeAndStaysFrozen) {
    OnePlayerRig rig;
    rig.picker.EasyBotSelected();
    rig.scene.run_frames(1);
    EXPECT_TRUE(shown(rig.scene, "BotDifficultyText"));
    EXPECT_TRUE(shown(rig.scene, "SkinSelectionPanel"));
    EXPECT_TRUE(shown(rig.scene, "Panel2"));
    EXPECT_EQ(rig.time_scale(), 0.0f);
}

TEST(CarSelectP1, EachCarOperationActivatesItsCarAndPointsTheCameraAtItsPose) {
    // Each row pairs an operation with the name of its car object. The pose name is derived from
    // it by adding T, so Yellow is checked against YellowT, and a new row needs both objects as
    // picker fields.
    const std::pair<void (CarSelectP1::*)(), const char*> cases[] = {
        {&CarSelectP1::YellowCamaroSelected, "Yellow"}, {&CarSelectP1::RedCamaroSelected, "Red"},
        {&CarSelectP1::BlueCamaroSelected, "Blue"},     {&CarSelectP1::GrayCamaroSelected, "Gray"},
        {&CarSelectP1::CarbonCamaroSelected, "Carbon"}, {&CarSelectP1::MustangSelected, "Mustang"},
        {&CarSelectP1::BugattiSelected, "Bugatti"},     {&CarSelectP1::Car1Selected, "Car1"},
        {&CarSelectP1::Car2Selected, "Car2"},           {&CarSelectP1::Car3Selected, "Car3"},
        {&CarSelectP1::Car4Selected, "Car4"},           {&CarSelectP1::F1Selected, "F1"},
    };
    for (const auto& [operation, car] : cases) {
        SCOPED_TRACE(car);
        // Every row gets a new rig; with a shared one, the cars and camera target of earlier rows
        // would still be set and could hide a wrong operation.
        OnePlayerRig rig;
        (rig.picker.*operation)();
        // No frame is run after the call, so both the activation and the camera target must be set
        // by the operation itself and not by a later update.
        EXPECT_TRUE(shown(rig.scene, car));
        EXPECT_EQ(rig.picker.CameraMotor->objectToFollow, &rig.scene.find(std::string(car) + "T"));
    }
}

// Once both choices are made the picker sets the time scale back to 1 on each frame it runs, so a
// freeze made elsewhere in this scene is gone after the next one.
TEST(CarSelectP1, OnceRunningAFreezeInTheSameSceneLastsOneFrame) {
    OnePlayerRig rig;
    rig.picker.F1Selected();
    rig.picker.MediumBotSelected();
    rig.scene.run_frames(1);
    rig.scene.clock().set_time_scale(0.0f);  // a pause
    rig.scene.run_frames(1);
    EXPECT_EQ(rig.time_scale(), 1.0f);
}

TEST(CarSelectP1, WithoutCamerasTheChoiceStillCounts) {
    OnePlayerRig rig;
    // The cameras are removed after the first frame, so it is the two selecting operations that
    // must cope with null cameras and still record their choices.
    rig.picker.CameraMotor = nullptr;
    rig.picker.CameraMotorBot = nullptr;
    rig.picker.Car2Selected();
    rig.picker.EasyBotSelected();
    rig.scene.run_frames(1);
    EXPECT_TRUE(shown(rig.scene, "Car2"));
    EXPECT_EQ(rig.time_scale(), 1.0f);
}

// The two-player counterpart of OnePlayerRig. Its two target helpers read the cameras directly, cm
// for player 1 and cm1 for player 2, and give null until a car has been chosen for that player.
struct TwoPlayerRig {
    testing::HeadlessScene scene;
    Controllerr& picker = scene.add_object("Picker").add<Controllerr>();
    TwoPlayerRig() {
        fill_objects(scene, picker);
        // Level 5 is set before the picker starts, so that finding level 3 after the first frame
        // can only come from the picker's start.
        platform::graphics_quality(scene.engine()).set_level(5);
        scene.run_frames(1);
    }
    float time_scale() { return scene.clock().time_scale(); }
    SceneObject* p1_target() { return picker.cm->objectToFollow; }
    SceneObject* p2_target() { return picker.cm1->objectToFollow; }
};

TEST(Controllerr, StartFreezesSetsLevelThreeAndHidesTheAdvertButton) {
    TwoPlayerRig rig;
    EXPECT_EQ(rig.time_scale(), 0.0f);
    EXPECT_EQ(platform::graphics_quality(rig.scene.engine()).level(), 3);
    EXPECT_FALSE(shown(rig.scene, "RewardedAdButton"));
}

// One table covers what a choice may change: the car, its brake, the camera, the ready mark and
// the first page. It also checks that the other player's side is left alone.
TEST(Controllerr, EveryChoiceActivatesItsCarsAndPointsItsPlayersCamera) {
    struct Case {
        void (Controllerr::*operation)();
        const char* car;
        const char* brake;  // null: none shown
        const char* pose;
        int camera;  // 1: cm, 2: cm1
        int ready;   // the player it marks ready, 0 none
        const char* hides;
    };
    // Three patterns occur in the rows. The colour cars have a brake of their own, the F1 and
    // other ready-marking cars share BrakeF1 or BrakeF2 according to the player, and the last four
    // rows show no brake and mark nobody ready.
    const Case cases[] = {
        {&Controllerr::F1Selected, "F1Car", "BrakeF1", "F1CarTransform", 1, 1, "WhichCarPanel"},
        {&Controllerr::F1P2Selected, "F1CarP2", "BrakeF2", "F1CarP2Transform", 2, 2, "WhichCarPanelP2"},
        {&Controllerr::P1yellow, "P1caryellow", "P1YellowBrake", "P1transformyellow", 1, 1, nullptr},
        {&Controllerr::P1red, "P1carred", "P1RedBrake", "P1transformred", 1, 1, nullptr},
        {&Controllerr::P1blue, "P1carblue", "P1BlueBrake", "P1transformblue", 1, 1, nullptr},
        {&Controllerr::P1gray, "P1cargray", "P1GrayBrake", "P1transformgray", 1, 1, nullptr},
        {&Controllerr::P1carbon, "P1carcarbon", "P1CarbonBrake", "P1transformcarbon", 1, 1, nullptr},
        {&Controllerr::P2yellow, "P2caryellow", "P2YellowBrake", "P2transformyellow", 2, 2, nullptr},
        {&Controllerr::P2red, "P2carred", "P2RedBrake", "P2transformred", 2, 2, nullptr},
        {&Controllerr::P2blue, "P2carblue", "P2BlueBrake", "P2transformblue", 2, 2, nullptr},
        {&Controllerr::P2gray, "P2cargray", "P2GrayBrake", "P2transformgray", 2, 2, nullptr},
        {&Controllerr::P2carbon, "P2carcarbon", "P2CarbonBrake", "P2transformcarbon", 2, 2, nullptr},
        {&Controllerr::BugattiSelected, "Bugatti", "BrakeF1", "BugattiTransform", 1, 1, nullptr},
        {&Controllerr::MustangSelected, "Mustang", "BrakeF1", "MustangTransform", 1, 1, nullptr},
        {&Controllerr::Car1Selected, "Car1", "BrakeF1", "Car1Transform", 1, 1, nullptr},
        {&Controllerr::Car4Selected, "Car4", "BrakeF1", "Car4Transform", 1, 1, nullptr},
        {&Controllerr::BugattiP2Selected, "BugattiP2", "BrakeF2", "BugattiP2Transform", 2, 2, nullptr},
        {&Controllerr::Car3P2Selected, "Car3P2", "BrakeF2", "Car3P2Transform", 2, 2, nullptr},
        {&Controllerr::MazdaSelected, "Mazda", nullptr, "MazdaTransform", 1, 0, nullptr},
        {&Controllerr::SupraSelected, "Supra", nullptr, "SupraTransform", 1, 0, nullptr},
        {&Controllerr::NissanSkylineP2Selected, "NissanSkylineP2", nullptr, "NissanSkylineP2Transform", 2, 0, nullptr},
        {&Controllerr::AstonP2Selected, "AstonP2", nullptr, "AstonP2Transform", 2, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car);
        TwoPlayerRig rig;
        (rig.picker.*c.operation)();
        rig.scene.run_frames(1);
        EXPECT_TRUE(shown(rig.scene, c.car));
        // Both shared brakes are checked for every row. P1yellow names P1YellowBrake, so BrakeF1
        // and BrakeF2 must both be hidden; a null brake makes the right side false before a string
        // is built from it.
        EXPECT_EQ(shown(rig.scene, "BrakeF1"), c.brake && std::string(c.brake) == "BrakeF1");
        EXPECT_EQ(shown(rig.scene, "BrakeF2"), c.brake && std::string(c.brake) == "BrakeF2");
        // This covers the colour cars' own brakes, which the two checks above expect only
        // indirectly, by the shared ones being hidden.
        if (c.brake) {
            EXPECT_TRUE(shown(rig.scene, c.brake));
        }
        EXPECT_EQ(c.camera == 1 ? rig.p1_target() : rig.p2_target(), &rig.scene.find(c.pose));
        // The other player's camera must still have no target, which catches an operation wired to
        // the wrong camera.
        EXPECT_EQ(c.camera == 1 ? rig.p2_target() : rig.p1_target(), nullptr);
        // With ready at 0 both comparisons are false, so a car that marks nobody ready must leave
        // both texts hidden.
        EXPECT_EQ(shown(rig.scene, "P1ReadyText"), c.ready == 1);
        EXPECT_EQ(shown(rig.scene, "P2ReadyText"), c.ready == 2);
        if (c.hides) {
            EXPECT_FALSE(shown(rig.scene, c.hides));
        }
        // A first page that must survive the choice: player 2's when player 1 became ready,
        // otherwise player 1's. For the F1P2Selected row, ready is 2, so WhichCarPanel has to stay
        // while WhichCarPanelP2 is hidden.
        EXPECT_TRUE(shown(rig.scene, c.ready == 1 ? "WhichCarPanelP2" : "WhichCarPanel"));
        // No single choice, whichever player makes it, is enough to start time.
        EXPECT_EQ(rig.time_scale(), 0.0f);
    }
}

TEST(Controllerr, FamilyPagesReplaceTheFirstPageOfTheirPlayer) {
    const std::tuple<void (Controllerr::*)(), const char*, const char*> cases[] = {
        {&Controllerr::CamaroPanelSelected, "CamaroPanel", "WhichCarPanel"},
        {&Controllerr::BugattiAndMustangPanelSelected, "BugattiAndMustangPanel", "WhichCarPanel"},
        {&Controllerr::ToonShaderCarsPanelSelected, "ToonShaderCarsPanel", "WhichCarPanel"},
        {&Controllerr::CamaroPanelSelectedP2, "CamaroPanelP2", "WhichCarPanelP2"},
        {&Controllerr::BugattiAndMustangPanelSelectedP2, "BugattiAndMustangPanelP2", "WhichCarPanelP2"},
        {&Controllerr::ToonShaderCarsPanelSelectedP2, "ToonShaderCarsPanelP2", "WhichCarPanelP2"},
    };
    for (const auto& [operation, page, first] : cases) {
        SCOPED_TRACE(page);
        TwoPlayerRig rig;
        // fill_objects leaves pages shown, so the page is hidden first; without this the check
        // that it is shown would pass even if the operation did nothing.
        rig.scene.find(page).set_active(false);
        (rig.picker.*operation)();
        EXPECT_TRUE(shown(rig.scene, page));
        EXPECT_FALSE(shown(rig.scene, first));
        // Opening a family page is only navigation, so player 1's camera must still have no
        // target.
        EXPECT_EQ(rig.p1_target(), nullptr);
    }
}

// A ready player's buttons and two of the family pages go away and the ready text takes their
// place, while the other player's buttons and the common overlay stay usable.
TEST(Controllerr, OnePlayerReadyReplacesTheirButtonsAndTheGameStaysFrozen) {
    TwoPlayerRig rig;
    rig.picker.P1red();
    rig.scene.run_frames(2);
    EXPECT_FALSE(shown(rig.scene, "P1But"));
    EXPECT_FALSE(shown(rig.scene, "BugattiAndMustangPanel"));
    EXPECT_FALSE(shown(rig.scene, "ToonShaderCarsPanel"));
    EXPECT_TRUE(shown(rig.scene, "CamaroPanel")) << "left to the first page's own buttons";
    EXPECT_TRUE(shown(rig.scene, "P1ReadyText"));
    EXPECT_TRUE(shown(rig.scene, "P2But"));
    EXPECT_TRUE(shown(rig.scene, "skinselectpanel"));
    EXPECT_EQ(rig.time_scale(), 0.0f);
}

// Readiness and the shown car are separate: LamboSelected shows its car and moves the camera but
// does not count as player 1's choice, so the game waits although player 2 is ready.
TEST(Controllerr, ABrandCarDoesNotMarkReadyUntilAnotherChoiceDoes) {
    TwoPlayerRig rig;
    rig.picker.P2blue();
    rig.picker.LamboSelected();
    rig.scene.run_frames(2);
    EXPECT_TRUE(shown(rig.scene, "skinselectpanel"));
    EXPECT_EQ(rig.time_scale(), 0.0f);

    // Car2Selected does mark player 1 ready, and with player 2 ready since P2blue the next frame
    // closes the overlay and starts time.
    rig.picker.Car2Selected();
    rig.scene.run_frames(1);
    EXPECT_FALSE(shown(rig.scene, "skinselectpanel"));
    EXPECT_EQ(rig.time_scale(), 1.0f);
    EXPECT_TRUE(shown(rig.scene, "Lambo")) << "an earlier choice is not taken back";
    EXPECT_EQ(rig.p1_target(), &rig.scene.find("Car2Transform")) << "the camera follows the last choice";
}

// The advert button appears in the frame that finds both players ready and is hidden once after
// about three seconds; the picker must not show it again while it goes on running.
TEST(Controllerr, BothReadyRunTheGameAndShowTheAdvertButtonForThreeSeconds) {
    TwoPlayerRig rig;
    rig.picker.F1Selected();
    rig.picker.F1P2Selected();
    rig.scene.run_frames(1);
    EXPECT_FALSE(shown(rig.scene, "skinselectpanel"));
    EXPECT_EQ(rig.time_scale(), 1.0f);
    EXPECT_TRUE(shown(rig.scene, "RewardedAdButton"));

    // The checks sit on both sides of the limit: at about 2.9 seconds the button is still shown,
    // at about 3.1 it is gone. The further 5 seconds would reveal a timer that starts over.
    rig.scene.run_seconds(2.9f);
    EXPECT_TRUE(shown(rig.scene, "RewardedAdButton"));
    rig.scene.run_seconds(0.2f);
    EXPECT_FALSE(shown(rig.scene, "RewardedAdButton"));
    rig.scene.run_seconds(5.0f);
    EXPECT_FALSE(shown(rig.scene, "RewardedAdButton"));

    rig.scene.clock().set_time_scale(0.0f);  // a finish freeze
    rig.scene.run_frames(1);
    EXPECT_EQ(rig.time_scale(), 1.0f) << "an open picker unfreezes every frame";
}

TEST(ColorChanger, RecoloursEveryCarThatSharesTheMaterial) {
    testing::HeadlessScene scene;
    ColorChanger& changer = scene.add_object("Colours").add<ColorChanger>();
    const auto paint = platform::make_material("CarPaint");
    // A second material with a colour that none of the operations sets, to prove that recolouring
    // touches only CarMaterial.
    const auto other = platform::make_material("Tyres", {0.1f, 0.1f, 0.1f, 1.0f});
    changer.CarMaterial = paint;
    // Copies of the pointer, not of the material, so both cars see a colour change made through
    // the changer.
    const auto first_car = paint, second_car = paint;  // two cars drawn with it
    // Yellow is not pure: 235 / 255 is about 0.922 and 4 / 255 about 0.016. Orange uses 0.41 for
    // green, and alpha is 1 throughout.
    const std::pair<void (ColorChanger::*)(), platform::Vec4> cases[] = {
        {&ColorChanger::RedSelected, {1, 0, 0, 1}},
        {&ColorChanger::BlueSelected, {0, 0, 1, 1}},
        {&ColorChanger::YellowSelected, {255 / 255.0f, 235 / 255.0f, 4 / 255.0f, 1}},
        {&ColorChanger::GreenSelected, {0, 1, 0, 1}},
        {&ColorChanger::BlackSelected, {0, 0, 0, 1}},
        {&ColorChanger::OrangeSelected, {1, 0.41f, 0, 1}},
        {&ColorChanger::WhiteSelected, {1, 1, 1, 1}},
    };
    for (const auto& [operation, colour] : cases) {
        (changer.*operation)();
        // All four channels are compared, alpha included, with a small tolerance for the rounding
        // of fractions such as 235 / 255.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(first_car->main_color()[i], colour[i], 1e-6f);
            EXPECT_NEAR(second_car->main_color()[i], colour[i], 1e-6f);
        }
    }
    EXPECT_EQ(other->main_color(), (platform::Vec4{0.1f, 0.1f, 0.1f, 1.0f}));
    // With the material cleared the call has to return without using the pointer; reaching the end
    // of the test is the check.
    changer.CarMaterial = nullptr;
    changer.RedSelected();  // no material: nothing to do
}

TEST(controllerOnline, ShowsTheCarAndClosesTheOverlayWithoutTouchingTime) {
    testing::HeadlessScene scene;
    controllerOnline& picker = scene.add_object("Picker").add<controllerOnline>();
    fill_objects(scene, picker);
    // Time is frozen by the test beforehand. A picker that started time, as the other two do,
    // would turn this 0 into 1 and fail the last check.
    scene.clock().set_time_scale(0.0f);
    scene.run_frames(1);
    // A single choice closes the overlay at once, with no second choice to wait for and no frame
    // run in between.
    picker.YellowCarSelected();
    EXPECT_TRUE(shown(scene, "YellowCar"));
    EXPECT_FALSE(shown(scene, "SkinSelectionPanel"));
    EXPECT_EQ(scene.clock().time_scale(), 0.0f);
}

}  // namespace
}  // namespace splitrace::menus
