// The windowed game as a player sees it, run as a program: pictures of each screen under Xvfb with
// Mesa's software renderer, two fingers on both halves driving two cars, and the same race result
// with and without the window.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "windowed/windowed_run.h"

namespace splitrace {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using WindowedGameTest = testing::WindowedRunTest;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Screen fractions, (0,0) top left, as the picture's rows run.
    const unsigned char* at(float x, float y) const {
        const int px = std::clamp(int(x * float(width)), 0, width - 1), py = std::clamp(int(y * float(height)), 0, height - 1);
        return &rgb[(std::size_t(py) * std::size_t(width) + std::size_t(px)) * 3];
    }
};

Picture load_picture(const fs::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return p;
    p.rgb.assign(data, data + std::size_t(p.width) * std::size_t(p.height) * 3);
    stbi_image_free(data);
    return p;
}

// How many of 4096 coarse colours the picture uses: a blank or one-colour frame uses one or two.
int colours_used(const Picture& p) {
    std::vector<bool> seen(4096);
    for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        seen[(p.rgb[i] >> 4) << 8 | (p.rgb[i + 1] >> 4) << 4 | p.rgb[i + 2] >> 4] = true;
    return int(std::count(seen.begin(), seen.end(), true));
}

// Mean absolute difference per channel, 0 to 255; pictures of other sizes count as all different.
double difference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return 255.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

// The game's button blue, a little see-through over the scene; the sky is far lighter.
bool button_blue(const unsigned char* c) { return c[0] < 70 && c[1] < 130 && c[2] > 140; }
// Sky: light blue.
bool sky(const unsigned char* c) { return c[2] > 170 && c[2] > c[0] + 40 && c[0] > 80; }

// The share of sky in a band of rows (fractions from the top) across the picture.
double sky_share(const Picture& p, float top, float bottom) {
    int hits = 0, all = 0;
    for (float y = top; y < bottom; y += 0.01f)
        for (float x = 0.05f; x < 0.95f; x += 0.01f, ++all) hits += sky(p.at(x, y));
    return all ? double(hits) / all : 0.0;
}

TEST_F(WindowedGameTest, UnderXvfbEachScreenIsDrawnAndDiffersFromTheOneBefore) {
    std::string text = read_file(source_ / "windowed" / "pictures.json");
    for (std::size_t at; (at = text.find("PICTURES")) != std::string::npos;) text.replace(at, 8, "WORK");
    const fs::path file = script("pictures.json", text);
    std::vector<std::string> args{"-a", "-s", "-screen 0 1920x1920x24", program_.string()};
    // A window of a quarter of the usual pixels, which the software renderer fills four times as
    // fast: the layout follows the window, and the checks read the pictures in fractions of it.
    // The race-end advert lasts a second, not five: the picture is of its first frames.
    for (const std::string& a : game(file, "data", {"--no-vsync", "--window-size", "640x360", "--ad-seconds", "1"}))
        args.push_back(a);
    const Run r = finish(start_program("xvfb-run", args, {"SDL_AUDIODRIVER=dummy"}, "pictures"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find(" ms a frame (median), "), std::string::npos) << r.err;

    const char* const names[] = {"1-loading", "2-menu", "3-carousel", "4-race-one-player", "5-race-two-players", "6-advert",
                                 "7-result"};
    std::vector<Picture> pictures;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        pictures.push_back(load_picture(work_ / (std::string(name) + ".png")));
        const Picture& p = pictures.back();
        ASSERT_GT(p.width, 0) << "no picture";
        EXPECT_GT(colours_used(p), 12) << "blank";
        if (pictures.size() > 1) {
            EXPECT_GT(difference(p, pictures[pictures.size() - 2]), 4.0) << "same as the one before";
        }
    }
    // The menu stands upright, a one-player race lies wide.
    EXPECT_GT(pictures[1].height, pictures[1].width);
    const Picture& one = pictures[3];
    EXPECT_GT(one.width, one.height);
    EXPECT_TRUE(button_blue(one.at(0.94f, 0.06f))) << "the pause button, top right";
    EXPECT_TRUE(button_blue(one.at(0.86f, 0.72f))) << "the throttle, bottom right";
    EXPECT_GT(sky_share(one, 0.02f, 0.15f), 0.3) << "sky above";
    EXPECT_LT(sky_share(one, 0.85f, 0.98f), 0.05) << "road below";

    // Two players: the lower half upright, the upper half rolled over, its HUD with it.
    const Picture& two = pictures[4];
    // (Beside the buttons' captions, which are white.)
    EXPECT_TRUE(button_blue(two.at(0.915f, 0.53f))) << "player 2's pause button, top right of the lower half";
    EXPECT_TRUE(button_blue(two.at(0.085f, 0.47f))) << "player 1's pause button, turned to the upper half's bottom left";
    EXPECT_TRUE(button_blue(two.at(0.10f, 0.135f))) << "player 1's throttle, turned to the top left";
    EXPECT_FALSE(button_blue(two.at(0.90f, 0.365f))) << "nothing where an unturned throttle would be";
    EXPECT_GT(sky_share(two, 0.52f, 0.60f), sky_share(two, 0.90f, 0.98f) + 0.2) << "lower half: sky at its top";
    EXPECT_GT(sky_share(two, 0.40f, 0.48f), sky_share(two, 0.02f, 0.10f) + 0.2) << "upper half: sky at its bottom";
}

TEST_F(WindowedGameTest, TheCommandLineTakesAPictureAfterSomeSecondsThenExits) {
    const fs::path picture = work_ / "menu.png";
    // The run that cannot write its picture (a file stands where its folder would) plays beside the
    // one that can, on a store of its own.
    write("not-a-folder", "a file\n");
    const Started started = start({"--data-dir", data_dir(), "--fresh", "--no-vsync", "--screenshot", picture.string(),
                                   "--after", "1.5"},
                                  offscreen(), "picture");
    const Run bad = run({"--data-dir", data_dir("bad-data"), "--no-vsync", "--screenshot",
                         (work_ / "not-a-folder" / "inside-a-file.png").string()},
                        offscreen(), "bad");
    const Run r = finish(started);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("splitrace: wrote " + picture.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" ms a frame (median), "), std::string::npos) << r.err;
    const Picture menu = load_picture(picture);
    EXPECT_GT(menu.height, menu.width) << "the menu stands upright";
    EXPECT_GT(colours_used(menu), 12);
    // An unwritable picture is a fault, not a success.
    EXPECT_EQ(bad.status, 1) << bad.err;
    EXPECT_NE(bad.err.find("cannot write the picture"), std::string::npos) << bad.err;
}

TEST_F(WindowedGameTest, WithVsyncAScriptedRunShowsItsFramesAtTheFrameTimesPace) {
    // As a player would see them: a frame time (20 ms) from one shown frame to the next, where the
    // same run with --no-vsync draws flat out. The schedule only ever moves later, so the run lasts
    // at least 29 frame times however busy the machine; a late frame may be followed by quick ones
    // that catch up, so the median interval proves nothing on a loaded machine.
    const fs::path file = script("paced.json", R"({"steps": [{"frames": 30}]})");
    const Run r = run(game(file, "data", {"--window-size", "160x90"}), offscreen(), "paced");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string lead = "s of game time in ";
    const std::size_t at = r.err.find(lead);
    ASSERT_NE(at, std::string::npos) << r.err;
    const double wall = std::stod(r.err.substr(at + lead.size()));
    EXPECT_GE(wall, 29 * 0.02) << r.err;
}

TEST_F(WindowedGameTest, TwoFingersOnBothHalvesDriveBothCarsAtOnce) {
    // Player 2's throttle in the lower half, player 1's in the turned upper half, held together.
    const fs::path file = script("fingers.json", R"({"steps": [
        {"keys": {"Graphics": 0}},
        {"until": {"scene": 1}, "timeout": 5},
        {"keys": {"PlayerCount": "2", "SelectedCar": 3, "SelectedCarP2": 14}},
        {"scene": "Track1"},
        {"until": {"active": {"Player1Vertical": true, "Player2Vertical": true}}, "timeout": 5},
        {"touch": {"7": "P2Throttle", "8": "P1Throttle"}},
        {"run": 3},
        {"expect": {"faster_than": {"player1": 20, "player2": 20}}},
        {"screenshot": "WORK/fingers.png"},
        {"touch": {"7": null, "8": null}},
        {"run": 0.5}
    ]})");
    // A small window: fingers land on the widgets wherever the layout puts them.
    const Started started = start(game(file, "windowed", {"--no-vsync", "--window-size", "320x180"}), offscreen(), "windowed");
    // Headless the same fingers go straight into the game: the same run, line for line.
    const Run headless = run(game(file, "headless", {"--headless"}), {}, "headless");
    const Run windowed = finish(started);
    EXPECT_EQ(windowed.status, 0) << windowed.out << windowed.err;
    EXPECT_TRUE(fs::exists(work_ / "fingers.png"));
    EXPECT_EQ(headless.status, 0) << headless.out;
    EXPECT_EQ(headless.out, windowed.out);
}

TEST_F(WindowedGameTest, AFingerOnPlayerOnesTurnedResultPanelPressesItsButton) {
    // The result stands in both halves; player 1's is turned with their half, so the finger's point
    // is turned back before the panel's buttons see it. The driving controls are gone, so the
    // finger holds none of them: it presses "Race again", and a fresh race opens.
    const fs::path file = script("result.json", R"({"steps": [
        {"ads": {"fill": false}},
        {"keys": {"Graphics": 0}},
        {"until": {"scene": 1}, "timeout": 5},
        {"keys": {"PlayerCount": "2", "SelectedCar": 3, "SelectedCarP2": 14}},
        {"scene": "Track1"},
        {"until": {"active": {"CountText": false}}, "timeout": 5},
        {"set": {"LapChecker.laps": 4}},
        {"frames": 1},
        {"set": {"LapChecker.lapsP2": 4}},
        {"frames": 1},
        {"run": 1, "comment": "the panels glide into place"},
        {"expect": {"time_scale": 0, "active": {"RaceUI/Player1UI/P1WonPanel": true, "P1Throttle": false, "P1PauseButton": false}}},
        {"touch": {"1": "RaceUI/Player1UI/P1WonPanel/P1WonRestartButton"}},
        {"frames": 2},
        {"touch": {"1": null}},
        {"frames": 2},
        {"expect": {"scene": "Track1", "time_scale": 1, "active": {"P1WonPanel": false}, "fields": {"LapChecker.laps": 1}}}
    ]})");
    const Run r = run(game(file, "data", {"--no-vsync", "--window-size", "320x180"}), offscreen(), "result");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// A seat's pause key, pressed and let go, then a frame for what it does.
std::string key(const std::string& name) { return R"({"key": ")" + name + R"("}, {"frames": 1},)"; }

// Seat `seat` ("1", "2") pauses with its key and resumes with it again, from its pause panel and
// from its options panel; `others` are expected of the other seat's panel all along.
std::string pause_key_steps(const std::string& name, const std::string& seat, const std::string& others = "") {
    const std::string pause = "\"Player" + seat + "PausePanel\"", options = "\"Player" + seat + "OptionsPanel\"";
    const auto expect = [&](int scale, bool paused, bool in_options) {
        return R"({"expect": {"time_scale": )" + std::to_string(scale) + R"(, "active": {)" + pause + ": " +
               (paused ? "true" : "false") + ", " + options + ": " + (in_options ? "true" : "false") + others + "}}},";
    };
    return key(name) + expect(0, true, false) + key(name) + expect(1, false, false) + key(name) +
           R"({"press": "P)" + seat + R"(OptionsButton"},)" + expect(0, false, true) + key(name) + expect(1, false, false);
}

TEST_F(WindowedGameTest, ASeatsPauseKeyPausesTheRaceAndAgainResumesItFromEitherPanel) {
    const std::string boot = R"({"steps": [
        {"keys": {"Graphics": 0}},
        {"until": {"scene": 1}, "timeout": 5},)";
    const std::string racing = R"(
        {"until": {"active": {"Player1Vertical": true}}, "timeout": 5},)";
    // One player: Escape.
    const std::string one = boot + R"({"keys": {"PlayerCount": "1", "SelectedCar": 3}}, {"scene": "Track1P1"},)" + racing +
                            pause_key_steps("Escape", "1") + R"({"frames": 1}]})";
    // Two players: each seat's key pauses and resumes its own half, the other's panel staying hidden.
    const std::string two = boot + R"({"keys": {"PlayerCount": "2", "SelectedCar": 3, "SelectedCarP2": 14}}, {"scene": "Track1"},)" +
                            racing + pause_key_steps("Escape", "1", R"(, "Player2PausePanel": false)") +
                            pause_key_steps("P", "2", R"(, "Player1PausePanel": false)") + R"({"frames": 1}]})";
    const Started started = start(game(script("two.json", two), "two", {"--no-vsync", "--window-size", "320x180"}),
                                  offscreen(), "two");
    const Run single = run(game(script("one.json", one), "one", {"--no-vsync", "--window-size", "320x180"}), offscreen(), "one");
    const Run both = finish(started);
    EXPECT_EQ(both.status, 0) << both.out << both.err;
    EXPECT_EQ(single.status, 0) << single.out << single.err;
}

// A finger's tap, as a player's: down for a frame, lifted, then two frames for what the press shows.
// `where` is a widget's name or "[x, y]" pixels.
std::string tap(const std::string& where) {
    const std::string at = where.starts_with("[") ? where : "\"" + where + "\"";
    return R"({"touch": {"1": )" + at + R"(}}, {"frames": 1}, {"touch": {"1": null}}, {"frames": 2},)";
}

TEST_F(WindowedGameTest, FingersOnTheCitysCarPickersPickTheCars) {
    // The pickers lie over the race's HUD, whose canvases cover the same halves (and the older
    // shop's button stands on the full-screen one over both): each finger must reach the picker's
    // button under it, in player 1's turned half too. Two players come from the menu by fingers
    // alone; one player opens the city directly and runs beside them.
    std::string two = R"({"steps": [
        {"keys": {"Graphics": 0}},
        {"until": {"scene": 1}, "timeout": 5},
        {"keys": {"Coins": 10}},
        {"run": 0.5},)" +
                      tap("PlayButton") + tap("TwoPlayersButton") + tap("P1SelectButton") + tap("P2SelectButton") +
                      tap("BuyButtonP2") + tap("CityMap") + R"(
        {"until": {"scene": "FreePlayCity"}, "timeout": 10},
        {"frames": 2},
        {"expect": {"time_scale": 0, "active": {"WhichCarPanel": true, "WhichCarPanelP2": true}}},
        {"screenshot": "WORK/pickers.png"},)" +
                      tap("P1CamarosButton") + R"({"expect": {"active": {"WhichCarPanel": false, "CamaroPanel": true}}},)" +
                      tap("P2ToonCarsButton") + R"({"expect": {"active": {"WhichCarPanelP2": false, "ToonShaderCarsPanelP2": true}}},)" +
                      tap("P1BlueButton") + R"({"expect": {"time_scale": 0, "active": {"P1carblue": true, "P1ReadyText": true}}},)" +
                      // Player 1's own "Older cars shop", in their turned half along the middle of the tall
                      // 180x320 window: the tap is turned back with that half's canvas before it meets it.
                      tap("[108, 152]") + R"({"expect": {"active": {"OldShopPanel": true}}},)" + tap("OldShopBackButton") +
                      R"({"expect": {"active": {"OldShopPanel": false}}},)" + tap("P2Car3Button") + R"(
        {"expect": {"time_scale": 1, "active": {"skinselectpanel": false, "P1carblue": true, "Car3P2": true}}}
    ]})";
    std::string one = R"({"steps": [
        {"keys": {"Graphics": 0}},
        {"until": {"scene": 1}, "timeout": 5},
        {"scene": "FreePlayCity 1"},
        {"frames": 2},)" +
                      tap("CamarosButton") + R"({"expect": {"active": {"WhichCar": false, "CamarosPanel": true}}},)" +
                      tap("YellowButton") + R"({"expect": {"time_scale": 0, "active": {"Yellow": true, "CarSelectedText": true}}},)" +
                      tap("HardButton") + R"(
        {"expect": {"time_scale": 1, "active": {"SkinSelectionPanel": false, "Yellow": true, "HardCar": true}}}
    ]})";
    const Started started = start(game(script("two.json", two), "two", {"--no-vsync", "--window-size", "320x180"}),
                                  offscreen(), "two");
    const Run single = run(game(script("one.json", one), "one", {"--no-vsync", "--window-size", "320x180"}), offscreen(), "one");
    const Run both = finish(started);
    EXPECT_EQ(both.status, 0) << both.out << both.err;
    EXPECT_EQ(single.status, 0) << single.out << single.err;
    EXPECT_TRUE(fs::exists(work_ / "pickers.png"));
}

TEST_F(WindowedGameTest, HeadlessAndWindowedRunsOfOneScriptAndSeedReachTheSameResult) {
    const fs::path file = script("race.json", R"({"steps": [
        {"keys": {"Graphics": 0}},
        {"until": {"scene": 1}, "timeout": 5},
        {"keys": {"PlayerCount": "2", "SelectedCar": 5, "SelectedCarP2": 9}},
        {"call": "TrackSelector.Track2"},
        {"until": {"scene": "Track2"}, "timeout": 10},
        {"set": {"LapChecker.TotalLaps": 1}},
        {"autopilot": ["player1", "player2"]},
        {"until": {"time_scale": 0}, "timeout": 300},
        {"expect": {"fields": {"LapChecker.Player1Won": true}}}
    ]})");
    // Nothing here reads a picture, so the window is a small one: the software renderer then spends
    // its time on the scene's vertices, still drawn every frame, rather than on filling pixels.
    const Started started = start(game(file, "windowed", {"--no-vsync", "--seed", "7", "--window-size", "160x90"}),
                                  offscreen(), "windowed");
    const Run headless = run(game(file, "headless", {"--headless", "--seed", "7"}), {}, "headless");
    const Run windowed = finish(started);
    // Whichever player won, both runs saw it at the same frame.
    EXPECT_NE(headless.out.find("passed"), std::string::npos) << headless.out;
    EXPECT_EQ(windowed.out, headless.out);
    EXPECT_EQ(windowed.status, headless.status);
}

}  // namespace
}  // namespace splitrace
