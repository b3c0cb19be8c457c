// What a race puts on the screen and takes from it: every visible object carries a mesh, every car
// and the road are drawn in both halves, each seat's HUD and controls lie on its own canvas (player
// 1's turned with their half), and fingers on the on-screen controls of both halves drive both cars
// at once, through the same turn. The whole game, headless, as a player would meet it.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cameras/CameraMotor.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/drive.h"
#include "platform/engine.h"
#include "platform/mesh_renderer.h"
#include "platform/physics_world.h"
#include "platform/raw_input.h"
#include "platform/render_service.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/text_label.h"
#include "platform/touch_router.h"
#include "race/LapChecker.h"
#include "scenes/car_visuals.h"
#include "scenes/game_boot.h"
#include "scenes/race_on_screen.h"
#include "scenes/race_scene.h"
#include "scenes/track_visuals.h"
#include "scenes/palette.h"
#include "vehicles/CarControlller.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::scenes {
namespace {

using platform::CanvasRotation;
using testing::Race;
using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

bool has_mesh(const SceneObject& o) {
    const auto* r = o.get<platform::MeshRenderer>();
    return r && r->mesh && !r->mesh->indices().empty() && r->material;
}

// Headless, nothing draws until a frame is asked for: the track's drawn meshes (most of a scene's
// vertices) are not made by the open, and the first frame asked for makes and draws them.
TEST(RaceScreen, TrackMeshesAreMadeOnlyWhenAFrameFirstDrawsThem) {
    for (const char* name : {"Track2", "FreePlayCity"}) {
        SCOPED_TRACE(name);
        Race race(name);
        race.run(0.5f);
        std::vector<const platform::Mesh*> meshes;
        for (const char* part : {"Track/Road", "Track/Ground", "Track/Hills"})
            for (const auto* r : race.find(part).get_all<platform::MeshRenderer>()) meshes.push_back(r->mesh.get());
        for (const auto& item : race.find("Scenery").children())
            meshes.push_back(item->get<platform::MeshRenderer>()->mesh.get());
        ASSERT_GE(meshes.size(), 5u);
        for (const platform::Mesh* m : meshes) EXPECT_FALSE(m->is_made()) << m->name();

        const platform::FrameView& frame = race.frame();
        ASSERT_FALSE(frame.cameras.empty());
        EXPECT_TRUE(platform::draws(frame.cameras[0], race.find("Track/Road")));
        EXPECT_TRUE(platform::draws(frame.cameras[0], race.find("Track/Ground")));
        for (const char* part : {"Track/Road", "Track/Ground"})
            for (const auto* r : race.find(part).get_all<platform::MeshRenderer>()) {
                EXPECT_TRUE(r->mesh->is_made()) << part;
                EXPECT_GT(r->mesh->triangle_count(), 0u) << part;
            }
    }
}

TEST(RaceScreen, EveryVisibleObjectCarriesAMeshCarsShapedByClassInTheirPaint) {
    for (const char* name : {"Track1", "Track1P1", "FreePlayCity"}) {
        SCOPED_TRACE(name);
        Race race(name);
        const bool city = std::string_view(name) == "FreePlayCity";
        for (const char* part : {"Track/Road", "Track/Ground", "Track/Hills", "Sky", "Checkpoints/FinishLine",
                                 "Checkpoints/Checkpoint1", "NitroPickups/Nitro 0"})
            EXPECT_TRUE(has_mesh(race.find(part))) << part;
        if (city) {
            EXPECT_TRUE(has_mesh(race.find("Track/Streets")));
        }
        else EXPECT_TRUE(has_mesh(race.find("Track/Barriers")));
        EXPECT_TRUE(race.find("Sky").get<platform::MeshRenderer>()->follows_camera);
        for (const auto& item : race.find("Scenery").children()) EXPECT_TRUE(has_mesh(*item)) << item->name();
        EXPECT_GT(race.find("Scenery").child_count(), 0u);

        // Each car: its body shell in its own paint with its trim, and four wheels.
        int cars = 0;
        race.scene().for_each_object([&](SceneObject& o) {
            if (o.name() != "Body") return;
            ++cars;
            SceneObject& car = *o.parent();
            const auto shells = o.get_all<platform::MeshRenderer>();
            ASSERT_EQ(shells.size(), 2u) << car.name();
            for (const char* wheel : {"WheelFL Model", "WheelFR Model", "WheelRL Model", "WheelRR Model"})
                EXPECT_TRUE(has_mesh(*car.find(wheel))) << car.name() << " " << wheel;
        });
        EXPECT_GE(cars, city ? 20 : 24);  // the holder's motorbike has a frame, not a car body
    }
    // The pickers' five camaros are one catalogue car painted five ways: each drawn in its own paint.
    {
        Race city("FreePlayCity");
        const auto paint_of = [&](const char* car) {
            return city.find(car).find("Body")->get<platform::MeshRenderer>()->material->main_color();
        };
        EXPECT_NE(paint_of("P1caryellow"), paint_of("P1carred"));
        EXPECT_EQ(paint_of("P1carblue"), paint_of("P2carblue"));
    }
    // Shapes follow the class, paint the car.
    const auto& cars = car_catalogue();
    for (const CarSpec& car : cars) {
        EXPECT_EQ(paint_material(car)->main_color(), platform::Vec4(car.paint, 1.0f)) << car.name;
        for (const CarSpec& other : cars) {
            if (other.car_class != car.car_class) {
                EXPECT_NE(car_shell_mesh(car.car_class), car_shell_mesh(other.car_class));
            }
        }
    }
}

TEST(RaceScreen, EveryCarAndTheRoadAreDrawnInBothHalvesPlayerOnesTurnedWithItsHud) {
    Race race("Track1");
    race.start();
    const platform::FrameView& frame = race.frame();
    const platform::CameraView* top = platform::find_camera_view(frame, "Player1Camera");
    const platform::CameraView* bottom = platform::find_camera_view(frame, "Player2Camera");
    ASSERT_TRUE(top && bottom);
    SceneObject& one = race.car("CarHolder");
    SceneObject& two = race.car("CarHolderP2");
    for (const platform::CameraView* half : {top, bottom}) {
        EXPECT_TRUE(platform::draws(*half, one));
        EXPECT_TRUE(platform::draws(*half, two));
        EXPECT_TRUE(platform::draws(*half, race.find("Track/Road")));
        EXPECT_TRUE(platform::draws(*half, race.find("Sky")));
    }
    EXPECT_EQ(top->canvas.rotation, CanvasRotation::UpsideDown);
    EXPECT_EQ(top->canvas.viewport_min, Vec2(0, 0.5f));
    EXPECT_EQ(bottom->canvas.rotation, CanvasRotation::Upright);
    EXPECT_EQ(bottom->canvas.viewport_max, Vec2(1, 0.5f));
    // Player 1's camera rolls its own picture: its up is the world's down, as its canvas is turned.
    EXPECT_LT(top->camera->object().up().y, 0.0f);
    EXPECT_GT(bottom->camera->object().up().y, 0.0f);

    // Each seat's HUD is drawn on its seat's canvas; the lap label at the top of player 1's view is
    // near the middle of the screen, upside down.
    const auto& p1_laps = *race.find("P1LapLabel").get<platform::TextLabel>();
    const auto& p2_laps = *race.find("P2LapLabel").get<platform::TextLabel>();
    const platform::CanvasView* p1_canvas = platform::find_canvas_view(frame, p1_laps);
    const platform::CanvasView* p2_canvas = platform::find_canvas_view(frame, p2_laps);
    ASSERT_TRUE(p1_canvas && p2_canvas);
    EXPECT_EQ(p1_canvas->transform.rotation, CanvasRotation::UpsideDown);
    EXPECT_EQ(p1_canvas->canvas, top->camera->canvas());
    EXPECT_EQ(p2_canvas->canvas, bottom->camera->canvas());
    const Vec2 screen = platform::screen(race.engine).size();
    const Vec2 p1_label = p1_canvas->transform.to_pixels(p1_laps.anchor_max, screen);
    EXPECT_GT(p1_label.x, screen.x * 0.6f);
    EXPECT_NEAR(p1_label.y, screen.y * 0.5f, screen.y * 0.05f);
    for (const char* control : {"P1SteerLeft", "P1Throttle", "P1NitroButton", "P1PauseButton"})
        EXPECT_EQ(platform::find_canvas_view(frame, *race.find(control).get<platform::Widget>()), p1_canvas) << control;
}

TEST(RaceScreen, OnePlayerAndTheMenuHaveOneFullScreenUprightCanvas) {
    for (const char* name : {"Track1P1", "Menu"}) {
        SCOPED_TRACE(name);
        Race race(name);
        race.run(0.5f);
        const platform::FrameView& frame = race.frame();
        ASSERT_FALSE(frame.canvases.empty());
        for (const platform::CanvasView& c : frame.canvases) {
            EXPECT_EQ(c.transform.viewport_min, Vec2(0, 0));
            EXPECT_EQ(c.transform.viewport_max, Vec2(1, 1));
            EXPECT_EQ(c.transform.rotation, CanvasRotation::Upright);
        }
        ASSERT_EQ(frame.cameras.size(), 1u);
        EXPECT_EQ(frame.cameras[0].canvas.viewport_max, Vec2(1, 1));
    }
}

TEST(RaceScreen, TheMenuCameraShowsTheCarOnTheCarousel) {
    Race menu("Menu");
    for (const char* button : {"PlayButton", "OnePlayerButton"}) {
        ASSERT_TRUE(menu.find(button).get<platform::Button>()->press()) << button;
        menu.run(0.1f);
    }
    const platform::CameraView* view = platform::find_camera_view(menu.frame(), "MenuCamera");
    ASSERT_NE(view, nullptr);
    SceneObject& shown = menu.car("CarHolder");
    EXPECT_TRUE(platform::draws(*view, shown));
    EXPECT_TRUE(has_mesh(*shown.find("Body")));
    ASSERT_TRUE(menu.find("P1NextButton").get<platform::Button>()->press());
    menu.run(0.1f);
    EXPECT_NE(&menu.car("CarHolder"), &shown);
    EXPECT_FALSE(platform::draws(*platform::find_camera_view(menu.frame(), "MenuCamera"), shown));
}

TEST(RaceScreen, TwoFingersOnTwoHalvesDriveTwoCarsAtOnce) {
    Race race("Track1");
    race.start();
    SceneObject& one = race.car("CarHolder");
    SceneObject& two = race.car("CarHolderP2");
    const Vec3 one_from = one.position(), two_from = two.position();
    const Vec2 p1_throttle = race.pixel_of("P1Throttle"), p2_throttle = race.pixel_of("P2Throttle");
    const Vec2 screen = platform::screen(race.engine).size();
    // Player 1's throttle sits at the right of their half, which is the screen's top left.
    EXPECT_LT(p1_throttle.y, screen.y * 0.5f);
    EXPECT_LT(p1_throttle.x, screen.x * 0.5f);
    EXPECT_GT(p2_throttle.y, screen.y * 0.5f);
    EXPECT_GT(p2_throttle.x, screen.x * 0.5f);

    platform::RawInput& raw = race.engine.raw_input();
    raw.touch_down(11, p1_throttle);
    raw.touch_down(12, p2_throttle);
    race.run(2.0f);
    EXPECT_FLOAT_EQ(race.engine.input().axis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(race.engine.input().axis("Vertical1"), 1.0f);
    const float one_moved = glm::dot(one.position() - one_from, one.forward());
    const float two_moved = glm::dot(two.position() - two_from, two.forward());
    EXPECT_GT(one_moved, 5.0f);
    EXPECT_GT(two_moved, 5.0f);

    // A thumb on player 2's steer-left turns only player 2's front wheels, which the wheel models
    // show; their spin shows too.
    SceneObject& wheel = *two.find("WheelFL Model");
    const platform::Quat spun = wheel.rotation();
    raw.touch_down(13, race.pixel_of("P2SteerLeft"));
    race.run(0.5f);
    EXPECT_FLOAT_EQ(race.engine.input().axis("Horizontal1"), -1.0f);
    EXPECT_FLOAT_EQ(race.engine.input().axis("Horizontal"), 0.0f);
    // Steering turns the axle about the car's up; spin turns the wheel about its axle only.
    const float steer = platform::signed_angle(two.right(), wheel.right(), two.up());
    EXPECT_LT(steer, -5.0f);
    EXPECT_NEAR(platform::signed_angle(one.right(), one.find("WheelFL Model")->right(), one.up()), 0.0f, 2.0f);
    EXPECT_GT(glm::angle(glm::inverse(spun) * wheel.rotation()), 0.1f);

    for (int finger : {11, 12, 13}) raw.touch_up(finger, {0, 0});
    race.run(0.1f);
    EXPECT_FLOAT_EQ(race.engine.input().axis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(race.engine.input().axis("Vertical1"), 0.0f);
}

TEST(RaceScreen, ANitroThumbBoostsUntilItLiftsAndThePauseButtonPausesThatSeat) {
    Race race("Track1");
    race.start();
    auto& nitro = *race.car("CarHolder").get<vehicles::CarControlller>();
    platform::RawInput& raw = race.engine.raw_input();
    const Vec2 at = race.pixel_of("P1NitroButton");
    raw.touch_down(1, at);
    race.run(1.0f);
    EXPECT_TRUE(nitro.isNitro);
    EXPECT_FALSE(race.find("P1NitroButton").active_self());  // hidden once pressed, the boost goes on
    EXPECT_LT(nitro.NitroValue, 4.5f);
    raw.touch_up(1, at);
    race.run(0.1f);
    EXPECT_FALSE(nitro.isNitro);
    const float left = nitro.NitroValue;
    race.run(0.5f);
    EXPECT_EQ(nitro.NitroValue, left);

    raw.touch_down(2, race.pixel_of("P2PauseButton"));
    raw.touch_up(2, race.pixel_of("P2PauseButton"));
    race.run(0.1f);
    EXPECT_EQ(race.engine.clock().time_scale(), 0.0f);
    EXPECT_TRUE(race.find("Player2PausePanel").active_self());
    EXPECT_FALSE(race.find("Player1PausePanel").active_self());
}

// Player 1 sits across the phone from player 2: the count, the advert offer, the gate hint and the
// result each stand in both halves, on that half's canvas, so each player reads them their way up.
TEST(RaceScreen, TwoPlayersEachReadTheCountAndTheResultTheRightWayUpInTheirOwnHalf) {
    Race race("Track1");
    const platform::Canvas* halves[2] = {race.find("Player1Camera").get<platform::Camera>()->canvas(),
                                         race.find("Player2Camera").get<platform::Camera>()->canvas()};
    const char* const seats[2] = {"RaceUI/Player1UI/", "RaceUI/Player2UI/"};
    const auto widget = [&](int seat, const std::string& path) -> const platform::Widget& {
        return *race.find(seats[seat] + path).get<platform::Widget>();
    };
    const auto on_its_half = [&](int seat, const std::string& path) {
        const platform::CanvasView* view = platform::find_canvas_view(race.frame(), widget(seat, path));
        return view && view->canvas == halves[seat];
    };
    for (int seat : {0, 1}) {
        SCOPED_TRACE(seats[seat]);
        for (const char* shown : {"CountText/CountdownLabel", "CountText/TrackTitle", "RewardedAdButton", "GateHint"})
            EXPECT_TRUE(on_its_half(seat, shown)) << shown;
    }
    EXPECT_EQ(halves[0]->rotation, CanvasRotation::UpsideDown);
    // The names scripts use are player 1's, which the race's components show and hide.
    EXPECT_EQ(&race.find("CountdownLabel"), &race.find("RaceUI/Player1UI/CountText/CountdownLabel"));
    EXPECT_EQ(&race.find("P1WonPanel"), &race.find("RaceUI/Player1UI/P1WonPanel"));

    const auto count = [&](int seat) {
        return static_cast<const platform::TextLabel&>(widget(seat, "CountText/CountdownLabel")).text;
    };
    for (const char* expected : {"3", "2", "1"}) {
        while (count(0) != expected && race.engine.clock().frame_count() < 500) race.run(0.02f);
        EXPECT_EQ(count(1), expected) << "the copy reads what the countdown wrote, in the same frame";
    }
    race.start();
    for (int seat : {0, 1})
        for (const char* gone : {"CountText", "RewardedAdButton"})
            EXPECT_FALSE(race.find(seats[seat] + std::string(gone)).active_in_hierarchy()) << seats[seat] << gone;

    // Player 1 completes first, then player 2: player 1's win shows in both halves, and nowhere else.
    race::LapChecker& laps = *race.find("LapChecker").get<race::LapChecker>();
    laps.laps = laps.TotalLaps + 1;
    race.run(0.02f);
    laps.lapsP2 = laps.TotalLaps + 1;
    race.run(1.0f);
    ASSERT_EQ(race.engine.clock().time_scale(), 0.0f);
    for (int seat : {0, 1}) {
        SCOPED_TRACE(seats[seat]);
        for (const char* shown : {"P1WonPanel/P1WonTitle", "P1WonPanel/P1WonRestartButton", "P1WonPanel/P1WonMenuButton",
                                  "P1WonPanel/P1WonNextTrackButton"})
            EXPECT_TRUE(on_its_half(seat, shown)) << shown;
        for (const char* hidden : {"P2WonPanel", "P1OutPanel", "P2OutPanel"})
            EXPECT_FALSE(race.find(seats[seat] + std::string(hidden)).active_in_hierarchy()) << hidden;
    }
    // Player 2's copy leads on as player 1's does.
    auto& next = *race.find("RaceUI/Player2UI/P1WonPanel/P1WonNextTrackButton").get<platform::Button>();
    ASSERT_TRUE(next.press());
    race.run(0.1f);
    EXPECT_EQ(race.scene().name(), "Track2");
}

// The result takes both seats' steer, pedals, nitro and pause away, so a finger on the panel finds
// none of them beneath it, in either half, and in a one-player race too.
TEST(RaceScreen, AResultHidesTheDrivingControlsAndAFingerOnThePanelHoldsNoneOfThem) {
    struct Case {
        const char* scene;
        std::vector<std::string> seats;
    };
    const Case cases[] = {{"Track1", {"P1", "P2"}}, {"Track1P1", {"P1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Race race(c.scene);
        race.start();
        const std::vector<std::string> controls = {"SteerLeft", "SteerRight", "Throttle", "Brake", "NitroButton", "PauseButton"};
        std::vector<Vec2> spots;  // where each control stood
        for (const std::string& seat : c.seats)
            for (const std::string& control : controls) {
                ASSERT_TRUE(race.find(seat + control).active_in_hierarchy()) << seat << control << " before the result";
                spots.push_back(race.pixel_of(seat + control));
            }
        race::LapChecker& laps = *race.find("LapChecker").get<race::LapChecker>();
        laps.laps = laps.TotalLaps + 1;
        race.run(0.02f);
        laps.lapsP2 = laps.TotalLaps + 1;
        race.run(0.02f);
        ASSERT_TRUE(race.find("P1WonPanel").active_self());
        for (const std::string& seat : c.seats)
            for (const std::string& control : controls)
                EXPECT_FALSE(race.find(seat + control).active_in_hierarchy()) << seat << control;

        // Fingers on every spot a control stood and on every button of the panel, in each half.
        std::vector<std::string> buttons;
        race.scene().for_each_object([&](SceneObject& o) {
            if (o.active_in_hierarchy() && o.get<platform::Button>() && o.name().rfind("P1Won", 0) == 0)
                buttons.push_back(o.path());
        });
        EXPECT_EQ(buttons.size(), 3 * c.seats.size()) << "Race again, Menu and Next track in each half";
        for (const std::string& b : buttons) spots.push_back(race.pixel_of(b));
        platform::RawInput& raw = race.engine.raw_input();
        for (std::size_t i = 0; i < spots.size(); ++i) {
            EXPECT_EQ(platform::touch_router(race.engine).control_at(spots[i]), nullptr) << "spot " << i;
            raw.touch_down(int(i) + 1, spots[i]);
        }
        race.run(0.1f);
        for (const char* axis : {"Vertical", "Horizontal", "Vertical1", "Horizontal1"})
            EXPECT_EQ(race.engine.input().axis(axis), 0.0f) << axis;
        EXPECT_FALSE(race.find("Player1PausePanel").active_self());
        for (std::size_t i = 0; i < spots.size(); ++i) raw.touch_up(int(i) + 1, spots[i]);
        race.run(0.1f);
    }
}

// A result, pause or options panel is an opaque panel: drawn on a backdrop (the windowed build
// draws one under every widget that takes the presses over it), after the count, the track's title,
// the gate hint and the nitro offer of its half, so none of them stands over it, and taking the
// offer's presses while it is up.
TEST(RaceScreen, PanelsStandOnTheirBackdropOverTheCountTheHintAndTheOffer) {
    struct Case {
        const char* scene;
        const char* seat;  // where the panels and what they lie over stand
        std::vector<std::string> panels;
    };
    const std::vector<std::string> results = {"P1WonPanel", "P2WonPanel", "P1OutPanel", "P2OutPanel"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), results.begin(), results.end());
        return more;
    };
    const Case cases[] = {
        {"Track1", "RaceUI/Player1UI/", with({"Player1PausePanel", "Player1OptionsPanel"})},
        {"Track1", "RaceUI/Player2UI/", with({"Player2PausePanel", "Player2OptionsPanel"})},
        {"Track1P1", "RaceUI/Player1UI/", with({"Player1PausePanel", "Player1OptionsPanel"})},
    };
    for (const Case& c : cases) {
        Race race(c.scene);
        bool results_seen = false;
        const auto widget = [&](const std::string& name) { return race.find(c.seat + name).get<platform::Widget>(); };
        const auto& offer = *race.find(c.seat + std::string("RewardedAdButton")).get<platform::Button>();
        for (const std::string& name : c.panels) {
            SCOPED_TRACE(std::string(c.scene) + " " + c.seat + name);
            const platform::Widget* panel = widget(name);
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(panel->blocks_presses);
            EXPECT_EQ(offer.covered_by(), nullptr) << "nothing over the offer before";
            // Player 2's copy of a result follows player 1's panel in and out of view.
            const bool copy = std::string_view(c.seat) == "RaceUI/Player2UI/" &&
                              std::find(results.begin(), results.end(), name) != results.end();
            SceneObject& shown = copy ? race.find("RaceUI/Player1UI/" + name) : panel->object();
            shown.set_active(true);
            race.engine.run_frame(0.02f);
            const platform::CanvasView* view = platform::find_canvas_view(race.frame(), *panel);
            ASSERT_NE(view, nullptr);
            const auto at = [&](const platform::Widget* w) {
                return std::find(view->widgets.begin(), view->widgets.end(), w) - view->widgets.begin();
            };
            const bool result = std::find(results.begin(), results.end(), name) != results.end();
            for (const char* beneath : {"CountText/CountdownLabel", "CountText/TrackTitle", "GateHint", "RewardedAdButton"}) {
                // A result ends the race: the hint, standing until gate 1, goes with it for good.
                if (std::string_view(beneath) == "GateHint" && !widget(beneath)->object().active_self()) {
                    EXPECT_TRUE(results_seen || result) << "the hint went without a result";
                    continue;
                }
                ASSERT_NE(at(widget(beneath)), std::ptrdiff_t(view->widgets.size())) << beneath << " is drawn";
                EXPECT_LT(at(widget(beneath)), at(panel)) << beneath;
            }
            results_seen = results_seen || result;
            EXPECT_EQ(offer.covered_by(), panel) << "the offer cannot be pressed through the panel";
            shown.set_active(false);
            race.engine.run_frame(0.02f);
        }
    }
}

// While the city's car pickers stand, the game is frozen behind them and nothing of the race is
// drawn or can be pressed: only the pickers and their older shop. Each of two players has the way
// into the shop and the shop itself in their own half, turned with it; once everyone has chosen,
// the race's HUD is back.
TEST(RaceScreen, TheCitysPickersStandAloneEachHalfWithItsOwnOlderShop) {
    struct Case {
        const char* scene;
        const char* overlay;
        std::vector<const char*> picks;
    };
    const Case cases[] = {
        {"FreePlayCity", "skinselectpanel", {"P1CamarosButton", "P1RedButton", "P2ToonCarsButton", "P2Car3Button"}},
        {"FreePlayCity 1", "SkinSelectionPanel", {"CamarosButton", "RedButton", "MediumButton"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Race race(c.scene);
        race.run(0.1f);
        SceneObject& overlay = race.find(c.overlay);
        const auto drawn_outside_the_pickers = [&] {
            std::vector<std::string> outside;
            for (const platform::CanvasView& view : race.frame().canvases)
                for (const platform::Widget* w : view.widgets) {
                    const SceneObject* o = &w->object();
                    while (o && o != &overlay && o->name() != "OldShopPanel") o = o->parent();
                    if (!o) outside.push_back(w->object().path());
                }
            return outside;
        };
        EXPECT_EQ(drawn_outside_the_pickers(), std::vector<std::string>{});
        for (const char* gone : {"P1PauseButton", "RewardedAdButton", "CountText", "GateHint", "P1LapLabel", "P1SpeedLabel"})
            EXPECT_FALSE(race.find(gone).active_in_hierarchy()) << gone;

        if (std::string_view(c.scene) == "FreePlayCity") {
            const struct {
                std::string half, other;
                CanvasRotation turn;
            } halves[] = {{"skinselectpanel/P1Half", "skinselectpanel/P2Half", CanvasRotation::UpsideDown},
                          {"skinselectpanel/P2Half", "skinselectpanel/P1Half", CanvasRotation::Upright}};
            for (const auto& h : halves) {
                SCOPED_TRACE(h.half);
                const platform::Canvas* canvas = race.find(h.half).get<platform::Canvas>();
                auto& opener = *race.find(h.half + "/OldShopButton").get<platform::Button>();
                SceneObject& shop = race.find(h.half + "/OldShopPanel");
                auto& back = *race.find(h.half + "/OldShopPanel/OldShopBackButton").get<platform::Button>();
                ASSERT_TRUE(opener.press());
                race.engine.run_frame(0.02f);
                ASSERT_TRUE(shop.active_in_hierarchy());
                const std::vector<const platform::Widget*> on_the_half = {&opener, shop.get<platform::Widget>(), &back};
                for (const platform::Widget* w : on_the_half) {
                    const platform::CanvasView* view = platform::find_canvas_view(race.frame(), *w);
                    ASSERT_NE(view, nullptr) << w->object().path();
                    EXPECT_EQ(view->canvas, canvas) << w->object().path();
                    EXPECT_EQ(view->transform.rotation, h.turn);
                }
                EXPECT_NE(opener.covered_by(), nullptr) << "the open shop covers its own way in";
                EXPECT_FALSE(race.find(h.other + "/OldShopPanel").active_self()) << "the other player's shop stays shut";
                ASSERT_TRUE(back.press());
                race.engine.run_frame(0.02f);
            }
        }

        for (const char* pick : c.picks) {
            ASSERT_TRUE(race.find(pick).get<platform::Button>()->press()) << pick;
            race.engine.run_frame(0.02f);
        }
        ASSERT_FALSE(overlay.active_self());
        race.engine.run_frame(0.02f);
        for (const char* back : {"P1PauseButton", "RewardedAdButton", "CountText", "P1SpeedLabel", "P1TrackMap"})
            EXPECT_TRUE(race.find(back).active_in_hierarchy()) << back;
        // Free roam counts no laps: nothing tells of them.
        for (const char* gone : {"GateHint", "P1LapLabel", "P1LapTimes"})
            EXPECT_FALSE(race.find(gone).active_in_hierarchy()) << gone;
        // The map shares no corner with the picture of the other car.
        if (SceneObject* picture = race.scene().find("BotCamera")) {
            const auto& camera = *picture->get<platform::Camera>();
            const auto& map = *race.find("P1TrackMap").get<platform::Widget>();
            EXPECT_TRUE(map.anchor_max.x <= camera.viewport_min.x || map.anchor_min.x >= camera.viewport_max.x ||
                        map.anchor_max.y <= camera.viewport_min.y || map.anchor_min.y >= camera.viewport_max.y);
        }
        EXPECT_NE(drawn_outside_the_pickers(), std::vector<std::string>{});
    }
}

// Each follow camera stands at its resting pose behind its car from the race's first drawn frame:
// frame by frame, its distance from the point behind and above the car and its turn away from
// facing the car stay small, in one-player and two-player races and in the city once the cars are
// picked (where the bot's small camera meets the bot the same way).
TEST(RaceScreen, EachCameraOpensAtRestBehindItsCar) {
    struct Case {
        const char* scene;
        std::vector<const char*> picks;  // the city's pickers, pressed before the race opens
        std::vector<std::pair<const char*, const char*>> cameras;  // camera, and the holder of its car
    };
    const Case cases[] = {
        {"Track1P1", {}, {{"PlayerCamera", "CarHolder"}}},
        {"Track2", {}, {{"Player1Camera", "CarHolder"}, {"Player2Camera", "CarHolderP2"}}},
        {"Track4P1", {}, {{"PlayerCamera", "CarHolder"}}},
        {"FreePlayCity", {"P1CamarosButton", "P1RedButton", "P2CamarosButton", "P2BlueButton"}, {{"Player1Camera", ""}, {"Player2Camera", ""}}},
        {"FreePlayCity 1", {"CamarosButton", "RedButton", "MediumButton"}, {{"PlayerCamera", ""}, {"BotCamera", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Race race(c.scene);
        for (const char* pick : c.picks) {
            ASSERT_TRUE(race.find(pick).get<platform::Button>()->press()) << pick;
            race.engine.run_frame(0.02f);
        }
        for (int frame = 0; frame < 40; ++frame) {
            for (const auto& [name, holder] : c.cameras) {
                SceneObject& camera = race.find(name);
                const CameraMotor& motor = *camera.get<CameraMotor>();
                ASSERT_NE(motor.objectToFollow, nullptr) << name << " frame " << frame;
                const SceneObject& car = *motor.objectToFollow;
                if (*holder) {
                    EXPECT_EQ(&car, &race.car(holder)) << name;
                }
                const Vec3 rest = car.transform_point(motor.offset);
                EXPECT_LT(glm::length(camera.position() - rest), 0.5f) << name << " frame " << frame;
                const float off_aim = glm::degrees(std::acos(std::clamp(
                    glm::dot(camera.forward(), glm::normalize(car.position() - camera.position())), -1.0f, 1.0f)));
                EXPECT_LT(off_aim, 3.0f) << name << " frame " << frame;
            }
            race.engine.run_frame(0.02f);
        }
    }
}

// Where a car stands in a camera's picture, in the coordinates of the canvas the camera draws
// into: the box round every vertex of its drawn meshes.
struct CanvasRect {
    Vec2 min{1e9f}, max{-1e9f};
    bool overlaps(Vec2 lo, Vec2 hi) const { return min.x < hi.x && max.x > lo.x && min.y < hi.y && max.y > lo.y; }
};

CanvasRect car_in_picture(const platform::Camera& camera, const SceneObject& car, Vec2 screen) {
    const platform::CanvasTransform canvas = camera.canvas_transform();
    const platform::Mat4 clip = camera.projection_matrix(camera.aspect(screen)) * camera.view_matrix();
    CanvasRect r;
    const std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        for (const auto* drawn : o.get_all<platform::MeshRenderer>())
            for (const platform::Vertex& v : drawn->mesh->vertices()) {
                const platform::Vec4 c = clip * platform::Vec4(o.transform_point(v.position), 1.0f);
                const Vec2 ndc01 = (Vec2(c.x, c.y) / c.w + 1.0f) * 0.5f;
                const Vec2 fraction = canvas.viewport_min + ndc01 * (canvas.viewport_max - canvas.viewport_min);
                const Vec2 p = canvas.from_screen_fraction(fraction);
                r.min = glm::min(r.min, p);
                r.max = glm::max(r.max, p);
            }
        for (const auto& child : o.children())
            if (child->active_self()) walk(*child);
    };
    walk(car);
    return r;
}

// What stands on the screen for long keeps off each player's own car: the gate hint, the laps,
// place and speed along the top and the room kept for lap times and a map of the track. The count
// and GO stand big over the car for the first seconds only.
TEST(RaceScreen, TheHintAndTheHudKeepClearOfEachPlayersOwnCar) {
    struct Case {
        const char* scene;
        std::vector<std::pair<const char*, const char*>> seats;  // camera, holder
        Vec2 screen;
    };
    const Case cases[] = {
        {"Track1P1", {{"PlayerCamera", "CarHolder"}}, {844, 390}},
        {"Track1P1", {{"PlayerCamera", "CarHolder"}}, {1280, 720}},
        {"Track2", {{"Player1Camera", "CarHolder"}, {"Player2Camera", "CarHolderP2"}}, {390, 844}},
        {"Track2", {{"Player1Camera", "CarHolder"}, {"Player2Camera", "CarHolderP2"}}, {720, 1280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " at " + std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        Race race(c.scene);
        platform::screen(race.engine).set_size(c.screen);
        race.run(0.5f);
        for (const auto& [camera_name, holder] : c.seats) {
            const auto& camera = *race.find(camera_name).get<platform::Camera>();
            const CanvasRect car = car_in_picture(camera, race.car(holder), c.screen);
            SCOPED_TRACE(camera_name);
            EXPECT_GT(car.max.x - car.min.x, 0.05f) << "the car is in the picture";
            EXPECT_TRUE(car.overlaps({0.45f, 0.45f}, {0.55f, 0.55f})) << "the car stands in the middle";
            const std::string seat = std::string_view(camera_name) == "Player2Camera" ? "RaceUI/Player2UI/" : "RaceUI/Player1UI/";
            const auto& hint = *race.find(seat + "GateHint").get<platform::Widget>();
            ASSERT_TRUE(hint.object().active_in_hierarchy());
            EXPECT_FALSE(car.overlaps(hint.anchor_min, hint.anchor_max)) << "the gate hint lies across the car";
            EXPECT_FALSE(car.overlaps({0.0f, 0.9f}, {1.0f, 1.0f})) << "the top row lies across the car";
            EXPECT_FALSE(car.overlaps(hud::lap_times_min, hud::lap_times_max));
            EXPECT_FALSE(car.overlaps(hud::track_map_min, hud::track_map_max));
        }
    }
}

// The count stands big in the middle of each half and ends with GO for a second; a two-player
// race's first player home reads "Finished: 1st" in their own half until the other is home.
TEST(RaceScreen, TheCountEndsWithGoAndTheFirstHomeIsToldSo) {
    Race race("Track1");
    const auto& label = *race.find("CountdownLabel").get<platform::Widget>();
    EXPECT_GE(label.anchor_max.y - label.anchor_min.y, 0.3f) << "a third of the half high";
    EXPECT_NEAR((label.anchor_min.x + label.anchor_max.x) / 2, 0.5f, 1e-4f);
    EXPECT_FALSE(race.find("RaceUI/Player1UI/GoText").active_self());
    race.start();
    for (const char* seat : {"RaceUI/Player1UI/GoText", "RaceUI/Player2UI/GoText"}) {
        const SceneObject& go = race.find(seat);
        EXPECT_TRUE(go.active_in_hierarchy()) << seat;
        EXPECT_EQ(go.get<platform::TextLabel>()->text, "GO!");
    }
    race.run(0.9f);
    EXPECT_TRUE(race.find("RaceUI/Player2UI/GoText").active_in_hierarchy());
    race.run(0.2f);
    EXPECT_FALSE(race.find("RaceUI/Player1UI/GoText").active_in_hierarchy());
    EXPECT_FALSE(race.find("RaceUI/Player2UI/GoText").active_in_hierarchy());

    race::LapChecker& laps = *race.find("LapChecker").get<race::LapChecker>();
    laps.lapsP2 = laps.TotalLaps + 1;  // player 2 home first
    race.run(0.1f);
    SceneObject& told = race.find("P2FinishedText");
    EXPECT_TRUE(told.active_in_hierarchy());
    EXPECT_EQ(told.get<platform::TextLabel>()->text, "Finished: 1st");
    EXPECT_EQ(platform::find_canvas_view(race.frame(), *told.get<platform::Widget>())->canvas,
              race.find("Player2Camera").get<platform::Camera>()->canvas());
    EXPECT_FALSE(race.find("P1FinishedText").active_in_hierarchy()) << "player 1 still races";
    EXPECT_TRUE(race.find("P1Throttle").active_in_hierarchy());
    laps.laps = laps.TotalLaps + 1;
    race.run(0.1f);
    EXPECT_TRUE(race.find("P2WonPanel").active_self());
    EXPECT_FALSE(told.active_in_hierarchy()) << "the result takes its place";
    for (const char* hint : {"RaceUI/Player1UI/GateHint", "RaceUI/Player2UI/GateHint"})
        EXPECT_FALSE(race.find(hint).active_in_hierarchy()) << hint << " shows through the result";
}

// Two players on the same car tell theirs apart: player 2's wears a second paint, plainly another
// colour, on the motorbike its frame and mudguard; on different cars each wears its own. A player's
// win says what it paid; the bot's does not.
TEST(RaceScreen, Player2sSameCarWearsASecondPaintAndAWinSaysWhatItPaid) {
    const auto paint_of = [](Race& race, const char* holder) {
        return platform::Vec3(race.car(holder).find("Body")->get<platform::MeshRenderer>()->material->main_color());
    };
    // A bike part's colour as drawn: its mesh's first vertex (the painted box) in its material.
    const auto part_paint = [](Race& race, const char* holder, const char* part) {
        const auto& shown = *race.car(holder).find(part)->get<platform::MeshRenderer>();
        return Vec3(shown.mesh->vertices().front().colour * shown.material->main_color());
    };
    for (int car = 0; car < int(car_catalogue().size()); ++car) {
        SCOPED_TRACE(car_catalogue()[std::size_t(car)].name);
        Race race("Track1", [car](platform::Engine& e) {
            e.store().set_int("SelectedCar", car);
            e.store().set_int("SelectedCarP2", car);
        });
        race.run(0.1f);
        if (car_catalogue()[std::size_t(car)].body == "bike") {
            for (const char* part : {"Frame", "RearMudGuard"})
                EXPECT_GT(glm::length(part_paint(race, "CarHolder", part) - part_paint(race, "CarHolderP2", part)), 0.45f)
                    << "player 2's " << part << " reads as another bike's";
            continue;
        }
        const Vec3 one = paint_of(race, "CarHolder"), two = paint_of(race, "CarHolderP2");
        EXPECT_EQ(one, car_catalogue()[std::size_t(car)].paint);
        EXPECT_GT(glm::length(one - two), 0.45f) << "player 2's paint reads as another car";
    }
    Race apart("Track1", [](platform::Engine& e) {
        e.store().set_int("SelectedCar", 2);
        e.store().set_int("SelectedCarP2", 5);
    });
    apart.run(0.1f);
    EXPECT_EQ(paint_of(apart, "CarHolderP2"), car_catalogue()[5].paint);

    Race one("Track1P1");
    one.run(0.1f);
    EXPECT_EQ(one.find("P1WonCoinsText").get<platform::TextLabel>()->text, "+10 coins");
    EXPECT_EQ(one.scene().find("P2WonCoinsText"), nullptr) << "the bot's win pays nothing";
    EXPECT_EQ(apart.find("RaceUI/Player2UI/P2WonPanel/P2WonCoinsText").get<platform::TextLabel>()->text, "+10 coins");
}

// Cars on the grid stand still until their controls appear, whatever drives their wheels and
// however the grid slopes: frame by frame through the count, every player's car keeps below a
// walking pace's tenth and moves less than a few centimetres once set down.
TEST(RaceScreen, GridCarsStandStillThroughTheCount) {
    std::vector<int> cars;
    for (int i = 0; i < int(car_catalogue().size()); ++i)
        if (car_catalogue()[std::size_t(i)].controller == "wheels") cars.push_back(i);
    ASSERT_FALSE(cars.empty());
    cars.push_back(0);  // and a car on the vehicle controller
    for (const char* track : {"Track2", "Track4", "Track2P1", "Track4P1", "Track1"}) {
        for (int car : cars) {
            SCOPED_TRACE(std::string(track) + ", " + car_catalogue()[std::size_t(car)].name);
            Race race(track, [car](platform::Engine& e) {
                e.store().set_int("SelectedCar", car);
                e.store().set_int("SelectedCarP2", car);
            });
            race.run(0.5f);  // set down on the grid
            std::vector<std::pair<SceneObject*, Vec3>> seats;
            for (const char* holder : {"CarHolder", "CarHolderP2"})
                if (race.scene().find(holder)) seats.push_back({&race.car(holder), race.car(holder).position()});
            float fastest = 0.0f, furthest = 0.0f;
            while (!race.find("Player1Horizontal").active_in_hierarchy()) {
                race.engine.run_frame(0.02f);
                for (const auto& [seat, from] : seats) {
                    fastest = std::max(fastest, std::abs(seat->get<platform::Drive>()->speed()));
                    furthest = std::max(furthest, glm::length(seat->position() - from));
                }
            }
            EXPECT_LT(fastest, 0.5f) << "km/h";
            EXPECT_LT(furthest, 0.05f) << "m";
        }
    }
}

// While the city's players pick their cars, each race camera already stands over the street behind
// its seat's place on the grid, a few metres above the ground, and not beneath it looking at its
// underside.
TEST(RaceScreen, TheCitysCamerasLookDownTheStreetWhileThePlayersPick) {
    for (const auto& [scene, cameras] : {std::pair<const char*, std::vector<const char*>>{"FreePlayCity 1", {"PlayerCamera"}},
                                         {"FreePlayCity", {"Player1Camera", "Player2Camera"}}}) {
        SCOPED_TRACE(scene);
        Race race(scene);
        race.run(0.2f);
        for (const char* name : cameras) {
            SCOPED_TRACE(name);
            const SceneObject& camera = race.find(name);
            EXPECT_EQ(camera.get<CameraMotor>()->objectToFollow, nullptr) << "still picking";
            const Vec3 at = camera.position();
            const auto below = race.scene().physics().ray_cast(at, at - Vec3(0.0f, 20.0f, 0.0f));
            ASSERT_TRUE(below.has_value()) << "ground under the camera";
            EXPECT_GT(at.y - below->point.y, 1.0f);
            EXPECT_LT(at.y - below->point.y, 6.0f);
            EXPECT_FALSE(race.scene().physics().ray_cast(at, at + Vec3(0.0f, 50.0f, 0.0f)).has_value()) << "nothing over it";
            EXPECT_LT(camera.forward().y, -0.1f) << "looking down at the street";
        }
    }
}

// Each of the four gates carries its number on the banner the cars come at, in strokes a driver
// reads; the line's gate is chequered and carries none.
TEST(RaceScreen, EachGateCarriesItsNumber) {
    Race race("Track1P1");
    race.run(0.1f);
    const auto strokes_of = [](const SceneObject& gate) {
        const platform::Mesh& mesh = *gate.get<platform::MeshRenderer>()->mesh;
        std::size_t dark = 0, facing = 0;
        for (const platform::Vertex& v : mesh.vertices())
            if (v.colour == gate_number_colour) {
                ++dark;
                facing += v.position.z < 0.0f;  // towards the cars coming at it
            }
        return std::pair{dark, facing};
    };
    const std::size_t box = platform::MeshBuilder().box(Vec3(0.0f), Vec3(1.0f), platform::Vec4(1.0f)).build("one box")->vertices().size();
    for (int g = 1; g <= 4; ++g) {
        SCOPED_TRACE(g);
        const auto [dark, facing] = strokes_of(race.find("Checkpoints/Checkpoint" + std::to_string(g)));
        const std::size_t segments = std::size_t(std::popcount(unsigned(gate_digit_strokes(g))));
        EXPECT_EQ(dark, 3 * segments * box) << "the digit's strokes, three times across the banner";
        EXPECT_EQ(facing, dark) << "every stroke on the face the cars meet";
    }
    EXPECT_EQ(strokes_of(race.find("Checkpoints/FinishLine")).first, 0u);
    EXPECT_EQ(std::popcount(unsigned(gate_digit_strokes(1))), 2);
    EXPECT_EQ(std::popcount(unsigned(gate_digit_strokes(8))), 7);
}

}  // namespace
}  // namespace splitrace::scenes
