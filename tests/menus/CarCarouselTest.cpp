// The car carousels: stepping, lock state, confirming for one and two players, an index that names
// no car, and the turntable.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "menus/CarRotate.h"
#include "menus/CoolCarSelectionP1.h"
#include "menus/CoolCarSelectionP2.h"
#include "platform/button.h"
#include "platform/clock.h"
#include "support/headless_scene.h"

namespace splitrace::menus {
namespace {

using platform::Button;
using platform::SceneObject;

// The buttons and notices of one carousel.
struct CarouselUi {
    Button* previous;
    Button* next;
    Button* select;
    SceneObject* notice;
    // Can outlast the notice: stepping from locked car 20 to 21 turns the notice off but leaves
    // this on.
    SceneObject* try_button;
};

// Both carousels' controls share one scene, so the suffix keeps their names apart. The notice and
// the try button start hidden, so finding them on later means a carousel turned them on.
CarouselUi add_ui(testing::HeadlessScene& scene, const std::string& suffix) {
    CarouselUi ui{};
    ui.previous = &scene.add_object("Previous" + suffix).add<Button>();
    ui.next = &scene.add_object("Next" + suffix).add<Button>();
    ui.select = &scene.add_object("Select" + suffix).add<Button>();
    ui.notice = &scene.add_object("BuyFromShopText" + suffix);
    ui.try_button = &scene.add_object("TryButton" + suffix);
    ui.notice->set_active(false);
    ui.try_button->set_active(false);
    return ui;
}

// A template, so that either player's carousel can be passed as its own type. It sets only the
// fields both have; the panels differ and are assigned in the rig.
template <class Carousel>
void wire(Carousel& carousel, const CarouselUi& ui) {
    carousel.previousButton = ui.previous;
    carousel.nextButton = ui.next;
    carousel.SelectButton = ui.select;
    carousel.BuyFromShopText = ui.notice;
    carousel.TryButton = ui.try_button;
}

// The menu's two carousels on holders of `cars` children each, with their panels.
struct CarouselRig {
    // Members are initialised in the order they are declared and later ones use earlier ones, so
    // scene has to stay first, player1_cars before holder, and each holder before its carousel.
    testing::HeadlessScene scene;
    SceneObject& player1_select = scene.add_object("Player1Select");
    SceneObject& player1_cars = scene.add_object("Player1Cars");
    SceneObject& player2_select = scene.add_object("Player2Select");
    SceneObject& player2_cars = scene.add_object("Player2Cars");
    SceneObject& track_p1 = scene.add_object("LevelsPanelP1");
    SceneObject& track_p2 = scene.add_object("LevelsPanel");
    SceneObject& holder = player1_cars.add_child("CarHolder");
    SceneObject& holder_p2 = scene.add_object("CarHolderP2");
    CarouselUi ui = add_ui(scene, "");
    CarouselUi ui_p2 = add_ui(scene, "P2");
    // Declared before p1, so player 2's carousel is already in the scene whenever player 1's looks
    // for it.
    CoolCarSelectionP2& p2 = holder_p2.add<CoolCarSelectionP2>();
    CoolCarSelectionP1& p1 = holder.add<CoolCarSelectionP1>();

    // The default of 24 cars gives indices 0 to 23. They all start inactive, so whatever shown_car
    // finds was switched on by a carousel.
    explicit CarouselRig(int cars = 24) {
        for (int i = 0; i < cars; ++i) {
            holder.add_child("Car" + std::to_string(i)).set_active(false);
            holder_p2.add_child("Car" + std::to_string(i)).set_active(false);
        }
        for (SceneObject* hidden : {&player2_select, &player2_cars, &track_p1, &track_p2}) hidden->set_active(false);
        wire(p1, ui);
        wire(p2, ui_p2);
        p1.Player1Select = &player1_select;
        p1.Player1Cars = &player1_cars;
        p1.Player2Select = &player2_select;
        p1.Player2Cars = &player2_cars;
        p1.TrackSelect = &track_p1;
        p2.Player2Select = &player2_select;
        p2.Player2Cars = &player2_cars;
        p2.TrackSelect = &track_p2;
        // The wiring above has to be complete before this frame, in which player 1's carousel
        // starts and shows its first car.
        scene.run_frames(1);
    }
    // Returns the index of the one active child, or -1 if there is none. Two active children give
    // -2, so a carousel that leaves the old car on fails the test instead of passing on the first
    // match.
    static int shown_car(const SceneObject& h) {
        int shown = -1;
        for (std::size_t i = 0; i < h.child_count(); ++i)
            if (h.child(i).active_self()) {
                if (shown != -1) return -2;  // more than one
                shown = static_cast<int>(i);
            }
        return shown;
    }
    // ChangeCar takes a step, not an index, so the difference is passed: from car 5 to car 14 is
    // +9. The frame afterwards brings the lock state up to date.
    void step_to(CarCarousel& carousel, int index) {
        carousel.ChangeCar(index - carousel.currentCar);
        scene.run_frames(1);
    }
};

// "shown" of the select button is its own object's active flag.
struct Lock {
    bool selectable;
    bool notice;
    bool try_button;
    bool operator==(const Lock&) const = default;
};
// A select button counts as selectable only if it is both pressable and switched on, so disabling
// it and hiding it both read as locked.
Lock lock_of(const CarouselUi& ui) {
    return {ui.select->pressable && ui.select->object().active_self(), ui.notice->active_self(),
            ui.try_button->active_self()};
}
// GoogleTest uses this operator to print the three flags when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Lock& l) {
    return out << "{selectable " << l.selectable << ", notice " << l.notice << ", try " << l.try_button << "}";
}

// The rig never assigns CarSelectionP2, so player 1's carousel has to find player 2's by itself
// and disable it.
TEST(CoolCarSelectionP1, WakeShowsTheFirstCarAndHoldsPlayerTwosCarouselBack) {
    CarouselRig rig;
    EXPECT_EQ(CarouselRig::shown_car(rig.holder), 0);
    EXPECT_FALSE(rig.ui.previous->pressable);
    EXPECT_TRUE(rig.ui.next->pressable);
    EXPECT_EQ(rig.p1.CarSelectionP2, &rig.p2);
    EXPECT_FALSE(rig.p2.enabled());
    EXPECT_EQ(CarouselRig::shown_car(rig.holder_p2), -1) << "player 2's start has not run";
}

// Previous needs an index above 0 and Next an index below the last, so a single car turns both
// off. Holders of 24, 3 and 1 show that the end comes from the number of children.
TEST(CarCarousel, StepButtonsStopAtTheEnds) {
    struct Case {
        const char* what;
        int cars;
        int index;
        bool previous, next;
    };
    const Case cases[] = {
        {"first of 24", 24, 0, false, true},  {"middle", 24, 7, true, true}, {"last of 24", 24, 23, true, false},
        {"a single car", 1, 0, false, false}, {"last of 3", 3, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarouselRig rig(c.cars);
        rig.step_to(rig.p1, c.index);
        EXPECT_EQ(rig.p1.currentCar, c.index);
        EXPECT_EQ(CarouselRig::shown_car(rig.holder), c.index);
        EXPECT_EQ(rig.ui.previous->pressable, c.previous);
        EXPECT_EQ(rig.ui.next->pressable, c.next);
    }
}

// No frame runs between the presses, so ChangeCar itself has to refresh the buttons: Previous is
// off at car 0 yet must accept a press two steps later. The steps +1, +1 and -1 end on car 1.
TEST(CarCarousel, TheStepButtonsCallChangeCarThroughTheTable) {
    CarouselRig rig;
    platform::bind_button(*rig.ui.next, rig.p1, "ChangeCar", 1);
    platform::bind_button(*rig.ui.previous, rig.p1, "ChangeCar", -1);
    EXPECT_FALSE(rig.ui.previous->press()) << "not pressable at car 0";
    EXPECT_TRUE(rig.ui.next->press());
    EXPECT_TRUE(rig.ui.next->press());
    EXPECT_TRUE(rig.ui.previous->press());
    EXPECT_EQ(rig.p1.currentCar, 1);
    EXPECT_EQ(CarouselRig::shown_car(rig.holder), 1);
}

// In these cases the key number is the car index less 13: car 14 reads car1, 16 reads car3 and 19
// reads car6. The value has to be exactly "true".
TEST(CarCarousel, LockStateFollowsTheShopKeyOfTheShownCar) {
    struct Case {
        const char* what;
        // The car shown before matters as well as the one reached: 21 keeps the try button on when
        // reached from locked 20, and off when reached from free 13.
        int from, to;
        const char* key;
        const char* value;
        Lock lock;
    };
    const Case cases[] = {
        {"a free car", 12, 13, nullptr, nullptr, {true, false, false}},
        {"car 14 with car1 absent", 13, 14, nullptr, nullptr, {false, true, true}},
        {"car 14 bought", 13, 14, "car1", "true", {true, false, false}},
        {"a capital T is not bought", 15, 16, "car3", "True", {false, true, true}},
        {"the old shop's value is not bought here", 13, 14, "car1", "car1", {false, true, true}},
        {"locked 20 back to bought 19", 20, 19, "car6", "true", {true, false, false}},
        {"locked 20 on to 21: Try stays", 20, 21, nullptr, nullptr, {true, false, true}},
        {"21 after a free car keeps Try hidden", 13, 21, nullptr, nullptr, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarouselRig rig;
        if (c.key) rig.scene.store().set_string(c.key, c.value);
        rig.step_to(rig.p1, c.from);
        rig.step_to(rig.p1, c.to);
        EXPECT_EQ(lock_of(rig.ui), c.lock);
    }
}

// The carousel does not move after the purchase, so the frame itself has to read the key again.
TEST(CarCarousel, ACarBoughtInTheShopIsSelectableFromTheNextFrame) {
    CarouselRig rig;
    rig.step_to(rig.p1, 14);
    ASSERT_EQ(lock_of(rig.ui), (Lock{false, true, true}));
    rig.scene.store().set_string("car1", "true");
    rig.scene.run_frames(1);
    EXPECT_EQ(lock_of(rig.ui), (Lock{true, false, false}));
}

TEST(CoolCarSelectionP1, OnePlayerConfirmsAndGoesToTheOnePlayerTracks) {
    CarouselRig rig;
    rig.scene.store().set_string("PlayerCount", "1");
    rig.step_to(rig.p1, 5);
    rig.p1.SelectCar();
    EXPECT_EQ(rig.scene.store().get_int("SelectedCar"), 5);
    EXPECT_FALSE(rig.scene.store().has_key("SelectedCarP2"));
    EXPECT_FALSE(rig.player1_select.active_self());
    EXPECT_TRUE(rig.player1_cars.active_self()) << "the chosen car stays on show";
    EXPECT_TRUE(rig.track_p1.active_self());
    EXPECT_FALSE(rig.player2_select.active_self());
    EXPECT_FALSE(rig.p2.enabled());
}

// Confirming stores car 9, swaps player 1's panel and cars for player 2's, and enables the second
// carousel. Its start runs in the following frame, which is when its car 0 appears.
TEST(CoolCarSelectionP1, TwoPlayersHandOverToPlayerTwoAtTheFirstCar) {
    CarouselRig rig;
    rig.scene.store().set_string("PlayerCount", "2");
    rig.step_to(rig.p1, 9);
    rig.p1.SelectCar();
    EXPECT_EQ(rig.scene.store().get_int("SelectedCar"), 9);
    EXPECT_FALSE(rig.player1_select.active_self());
    EXPECT_FALSE(rig.player1_cars.active_self());
    EXPECT_TRUE(rig.player2_select.active_self());
    EXPECT_TRUE(rig.player2_cars.active_self());
    EXPECT_FALSE(rig.track_p1.active_self());
    // Fatal on failure, because the rest of the test drives player 2's carousel and needs it
    // running.
    ASSERT_TRUE(rig.p2.enabled());
    rig.scene.run_frames(1);
    EXPECT_EQ(CarouselRig::shown_car(rig.holder_p2), 0);
    EXPECT_FALSE(rig.ui_p2.previous->pressable);

    // Player 2 meets the same locks.
    rig.step_to(rig.p2, 20);
    EXPECT_EQ(lock_of(rig.ui_p2), (Lock{false, true, true}));
    rig.step_to(rig.p2, 3);
    // Player 2's choice goes to its own key and leaves player 1's 9 alone; it opens LevelsPanel,
    // where a lone player gets LevelsPanelP1.
    rig.p2.SelectCar();
    EXPECT_EQ(rig.scene.store().get_int("SelectedCarP2"), 3);
    EXPECT_EQ(rig.scene.store().get_int("SelectedCar"), 9);
    EXPECT_FALSE(rig.player2_select.active_self());
    EXPECT_TRUE(rig.track_p2.active_self());
}

// The count has to match as text: " 1" with its leading space does not pass for "1". The chosen
// car is stored even when no panel follows.
TEST(CoolCarSelectionP1, WithoutAPlayerCountConfirmingStoresTheCarAndStaysPut) {
    for (const char* count : {"", "3", " 1"}) {
        SCOPED_TRACE(count);
        CarouselRig rig;
        if (*count) rig.scene.store().set_string("PlayerCount", count);
        rig.step_to(rig.p1, 2);
        rig.p1.SelectCar();
        EXPECT_EQ(rig.scene.store().get_int("SelectedCar"), 2);
        EXPECT_TRUE(rig.player1_select.active_self());
        EXPECT_FALSE(rig.track_p1.active_self());
        EXPECT_FALSE(rig.player2_select.active_self());
    }
}

// Bad indices come in by two routes, as an argument to SelectCar and as a direct write to
// currentCar. With 24 cars, 24 is the first index past the end.
TEST(CarCarousel, AnIndexThatNamesNoCarShowsTheFirstCar) {
    struct Case {
        const char* what;
        int index;
    };
    for (const Case& c : {Case{"just past the end", 24}, Case{"far past", 1000}, Case{"negative", -1},
                          Case{"the lowest int", std::numeric_limits<int>::min()}}) {
        SCOPED_TRACE(c.what);
        CarouselRig rig;
        rig.step_to(rig.p1, 6);
        // With an argument SelectCar shows the car at that index; without one it confirms the
        // current car.
        rig.p1.SelectCar(c.index);
        EXPECT_EQ(CarouselRig::shown_car(rig.holder), 0);
        EXPECT_FALSE(rig.ui.previous->pressable);

        // A currentCar written from outside (a script, a stale value) is put back on the first car,
        // so the car confirmed is the car shown.
        rig.p1.currentCar = c.index;
        rig.scene.run_frames(1);
        EXPECT_EQ(rig.p1.currentCar, 0);
        EXPECT_EQ(CarouselRig::shown_car(rig.holder), 0);
        EXPECT_EQ(lock_of(rig.ui), (Lock{true, false, false}));
        rig.scene.store().set_string("PlayerCount", "1");
        rig.p1.SelectCar();
        EXPECT_EQ(rig.scene.store().get_int("SelectedCar"), 0);
    }
}

// The carousel does not wrap backwards: -1 from car 0 stays on 0 instead of going to 23. One past
// 23 also gives 0.
TEST(CarCarousel, SteppingOffEitherEndLandsOnTheFirstCar) {
    CarouselRig rig;
    rig.p1.ChangeCar(-1);
    EXPECT_EQ(rig.p1.currentCar, 0);
    rig.step_to(rig.p1, 23);
    rig.p1.ChangeCar(1);
    EXPECT_EQ(rig.p1.currentCar, 0);
    EXPECT_EQ(CarouselRig::shown_car(rig.holder), 0);
    // Adding 1 to the highest int would overflow, which is undefined for signed numbers in C++, so
    // ChangeCar has to cope with this start value without simply adding.
    rig.p1.currentCar = std::numeric_limits<int>::max();
    rig.p1.ChangeCar(1);
    EXPECT_EQ(rig.p1.currentCar, 0);
}

// With no children there is no last index to compare with, so currentCar has to stay 0. The lock
// state is then that of a free car.
TEST(CarCarousel, AnEmptyHolderDoesNothing) {
    CarouselRig rig(0);
    rig.p1.ChangeCar(1);
    rig.scene.run_frames(2);
    EXPECT_EQ(rig.p1.currentCar, 0);
    EXPECT_EQ(lock_of(rig.ui), (Lock{true, false, false}));
}

// From 10 degrees, two seconds at 25 degrees per second give 60. The three frame lengths have to
// agree, so the turn must scale with the length of each frame; the small tolerance absorbs float
// rounding over many frames.
TEST(CarRotate, TurnsTwentyFiveDegreesPerSecondOfGameTime) {
    for (const float frame : {0.01f, 0.02f, 0.05f}) {
        SCOPED_TRACE(frame);
        testing::HeadlessScene scene;
        SceneObject& car = scene.add_object("Car");
        car.set_local_euler_angles({0.0f, 10.0f, 0.0f});
        car.add<CarRotate>();
        scene.run_seconds(2.0f, frame);
        EXPECT_NEAR(car.local_euler_angles().y, 60.0f, 0.01f);
        EXPECT_NEAR(car.local_euler_angles().x, 0.0f, 0.01f);

        // At time scale 0 frames still run but game time stands still, so the angle has to stay at
        // 60.
        scene.clock().set_time_scale(0.0f);
        scene.run_seconds(1.0f, frame);
        EXPECT_NEAR(car.local_euler_angles().y, 60.0f, 0.01f) << "a frozen game stops the turntable";
    }
}

}  // namespace
}  // namespace splitrace::menus
