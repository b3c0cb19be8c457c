// The windowed game as a player sees and hears it, run as a program: pictures of each screen under
// Xvfb with Mesa's software renderer, two fingers on both halves driving two cars, the same race
// result with and without the window, and the sound recorded by SDL's disk audio driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

extern char** environ;

namespace splitrace {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

class WindowedGameTest : public ::testing::Test {
protected:
    struct Run {
        int status = -1;
        std::string out;
        std::string err;
    };

    void SetUp() override {
        const char* dir = std::getenv("SPLITRACE_TEST_BINARY_DIR");
        ASSERT_NE(dir, nullptr) << "run through CTest, which says where the game is built";
        program_ = fs::path(dir) / "splitrace";
        source_ = fs::path(SPLITRACE_TEST_SOURCE_DIR);
        work_ = fs::temp_directory_path() / ("splitrace-windowed-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(work_);
    }

    // The script with WORK standing for this test's folder.
    fs::path script(const std::string& name, std::string text) {
        for (std::size_t at; (at = text.find("WORK")) != std::string::npos;) text.replace(at, 4, work_.string());
        std::ofstream(work_ / name) << text;
        return work_ / name;
    }

    // Runs the game with `env` added to this process's environment.
    Run run(std::vector<std::string> args, const std::vector<std::string>& env, const std::string& tag) {
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
        env_text.insert(env_text.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const fs::path out = work_ / (tag + ".out"), err = work_ / (tag + ".err");
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0) << "cannot start " << args[0];
        Run r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_file(out);
        r.err = read_file(err);
        return r;
    }
    std::vector<std::string> game(const fs::path& script_file, const std::string& data, std::vector<std::string> more = {}) {
        std::vector<std::string> args{program_.string(), "--data-dir", (work_ / data).string(), "--fresh", "--script",
                                      script_file.string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // Off screen: the same pictures as under an X server, without one.
    static std::vector<std::string> offscreen() { return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}; }

    fs::path program_;
    fs::path source_;
    fs::path work_;
};

TEST_F(WindowedGameTest, UnderXvfbEachScreenIsDrawnAndDiffersFromTheOneBefore) {
    std::string text = read_file(source_ / "windowed" / "pictures.json");
    for (std::size_t at; (at = text.find("PICTURES")) != std::string::npos;) text.replace(at, 8, "WORK");
    const fs::path file = script("pictures.json", text);
    std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 1920x1920x24"};
    for (const std::string& a : game(file, "data", {"--no-vsync"})) args.push_back(a);
    const Run r = run(args, {"SDL_AUDIODRIVER=dummy"}, "pictures");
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
        if (pictures.size() > 1) EXPECT_GT(difference(p, pictures[pictures.size() - 2]), 4.0) << "same as the one before";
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

TEST_F(WindowedGameTest, TwoFingersOnBothHalvesDriveBothCarsAtOnce) {
    // Player 2's throttle in the lower half, player 1's in the turned upper half, held together.
    const fs::path file = script("fingers.json", R"({"steps": [
        {"keys": {"Graphics": 0}},
        {"until": {"scene": 1}, "timeout": 5},
        {"keys": {"PlayerCount": "2", "SelectedCar": 3, "SelectedCarP2": 14}},
        {"scene": "Track1"},
        {"until": {"active": {"Player1Vertical": true, "Player2Vertical": true}}, "timeout": 5},
        {"touch": [{"finger": 7, "down": [0.865, 0.135]}, {"finger": 8, "down": [0.135, 0.865]}]},
        {"run": 3},
        {"expect": {"faster_than": {"player1": 20, "player2": 20}}},
        {"screenshot": "WORK/fingers.png"},
        {"touch": [{"finger": 7, "up": [0.865, 0.135]}, {"finger": 8, "up": [0.135, 0.865]}]},
        {"run": 0.5}
    ]})");
    const Run windowed = run(game(file, "windowed", {"--no-vsync"}), offscreen(), "windowed");
    EXPECT_EQ(windowed.status, 0) << windowed.out << windowed.err;
    EXPECT_TRUE(fs::exists(work_ / "fingers.png"));
    // Headless the same fingers go straight into the game: the same run, line for line.
    const Run headless = run(game(file, "headless", {"--headless"}), {}, "headless");
    EXPECT_EQ(headless.status, 0) << headless.out;
    EXPECT_EQ(headless.out, windowed.out);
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
    const Run headless = run(game(file, "headless", {"--headless", "--seed", "7"}), {}, "headless");
    const Run windowed = run(game(file, "windowed", {"--no-vsync", "--seed", "7"}), offscreen(), "windowed");
    // Whichever player won, both runs saw it at the same frame.
    EXPECT_NE(headless.out.find("passed"), std::string::npos) << headless.out;
    EXPECT_EQ(windowed.out, headless.out);
    EXPECT_EQ(windowed.status, headless.status);
}

// --- the sound

std::vector<float> read_samples(const fs::path& file) {
    const std::string bytes = read_file(file);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

constexpr int rate = 44100;

// The strength of one frequency over a stretch of samples (Goertzel), normalised to the stretch.
double tone(const std::vector<float>& s, std::size_t from, std::size_t count, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / rate, k = 2.0 * std::cos(w);
    double a = 0.0, b = 0.0;
    for (std::size_t i = from; i < from + count && i < s.size(); ++i) {
        const double c = s[i] + k * a - b;
        b = a;
        a = c;
    }
    return std::sqrt(std::max(0.0, a * a + b * b - k * a * b)) / double(count);
}

// The fundamental of a stretch by autocorrelation, 25 to 400 Hz; the shortest lag near the best
// keeps it from an octave below.
double pitch(const std::vector<float>& s, std::size_t from, std::size_t count) {
    const int shortest = rate / 400, longest = rate / 25;
    std::vector<double> r(std::size_t(longest) + 1);
    for (int lag = shortest; lag <= longest; ++lag) {
        double sum = 0.0;
        for (std::size_t i = from; i + std::size_t(lag) < from + count && i + std::size_t(lag) < s.size(); ++i)
            sum += double(s[i]) * s[i + std::size_t(lag)];
        r[std::size_t(lag)] = sum;
    }
    // Peaks only: noise (the tyres) piles up at the shortest lags without making one.
    const auto peak = [&](int lag) { return r[std::size_t(lag)] >= r[std::size_t(lag) - 1] && r[std::size_t(lag)] >= r[std::size_t(lag) + 1]; };
    double best = 0.0;
    for (int lag = shortest + 1; lag < longest; ++lag)
        if (peak(lag)) best = std::max(best, r[std::size_t(lag)]);
    for (int lag = shortest + 1; lag < longest; ++lag)
        if (peak(lag) && r[std::size_t(lag)] > 0.85 * best && best > 0.0) return double(rate) / lag;
    return 0.0;
}

TEST_F(WindowedGameTest, TheDiskAudioDriverHearsTheCountdownTheEngineRevAndNoMusicWhileMuted) {
    // A one-player race at its real pace, so the sound keeps time with the game: the countdown,
    // then full throttle in first gears. The race's music setting is its options toggle.
    const std::string race = R"(
        {"keys": {"Graphics": 0}},
        {"until": {"scene": 1}, "timeout": 5},
        {"keys": {"PlayerCount": "1", "SelectedCar": 3}},
        {"call": "TrackSelectorP1.Track1"},
        {"until": {"scene": "Track1P1"}, "timeout": 10},
        MUTE
        {"until": {"active": {"Player1Vertical": true}}, "timeout": 5},
        {"axes": {"Vertical": 1}},
        {"run": 4})";
    const std::string mute = R"({"press": "P1PauseButton"}, {"press": "P1OptionsButton"}, {"press": "P1MusicToggle"},
        {"press": "P1OptionsBackButton"}, {"press": "P1ResumeButton"},)";
    std::string muted_text = race, playing_text = race;
    muted_text.replace(muted_text.find("MUTE"), 4, mute);
    playing_text.replace(playing_text.find("MUTE"), 4, "");
    const fs::path muted_script = script("muted.json", "{\"steps\": [" + muted_text + "]}");
    const fs::path playing_script = script("playing.json", "{\"steps\": [" + playing_text + "]}");
    const auto record = [&](const fs::path& file, const std::string& tag) {
        const Run r = run(game(file, tag), {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk",
                                            "SDL_DISKAUDIOFILE=" + (work_ / (tag + ".raw")).string()}, tag);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return read_samples(work_ / (tag + ".raw"));
    };
    const std::vector<float> muted = record(muted_script, "muted");
    const std::vector<float> playing = record(playing_script, "playing");
    ASSERT_GT(muted.size(), std::size_t(rate) * 5);

    const std::size_t window = rate / 50;  // 20 ms
    // The beeps: runs of windows loud at 880 Hz; the go: 1760 Hz after them.
    std::vector<double> beeps;
    double go = -1.0;
    bool in_beep = false;
    for (std::size_t at = 0; at + window < muted.size(); at += window) {
        const bool beep = tone(muted, at, window, 880.0) > 0.02;
        if (beep && !in_beep) beeps.push_back(double(at) / rate);
        in_beep = beep;
        if (go < 0.0 && !beeps.empty() && tone(muted, at, window, 1760.0) > 0.02) go = double(at) / rate;
    }
    // A second of game time apart; the software renderer may hold a frame past its time now and
    // then, so the sound's clock runs a little ahead of the game's.
    ASSERT_EQ(beeps.size(), 3u) << "three beeps";
    for (double gap : {beeps[1] - beeps[0], beeps[2] - beeps[1], go - beeps[2]}) EXPECT_NEAR(gap, 1.15, 0.3);
    ASSERT_GT(go, beeps[2]);

    // The engine: idling through the countdown, its note rising once the throttle opens.
    const auto pitch_at = [&](double seconds) { return pitch(muted, std::size_t(seconds * rate), rate / 10); };
    const double idle = pitch_at(beeps[1] + 0.3);
    const double early = pitch_at(go + 1.5), later = pitch_at(go + 3.0);
    std::cout << "engine note: " << idle << " Hz idling, " << early << " Hz and " << later << " Hz on the throttle\n";
    EXPECT_NEAR(idle, 30.0, 6.0) << "900 rpm, two firings a turn";
    EXPECT_GT(early, idle * 1.3) << early << " Hz after " << idle << " Hz";
    EXPECT_GT(later, early) << later << " Hz after " << early << " Hz";

    // The music's lead notes: there after the go when it plays, silent when muted.
    const auto music = [&](const std::vector<float>& s, double from) {
        double strongest = 0.0;
        for (double t = from; t < from + 2.0; t += 0.1)
            for (double hz : {1046.5, 1318.5, 1568.0})
                strongest = std::max(strongest, tone(s, std::size_t(t * rate), rate / 10, hz));
        return strongest;
    };
    EXPECT_LT(music(muted, go + 0.3), 0.002);
    // The unmuted run keeps nearly the same time; its go is found the same way.
    double playing_go = -1.0;
    for (std::size_t at = 0; at + window < playing.size() && playing_go < 0.0; at += window)
        if (tone(playing, at, window, 1760.0) > 0.02) playing_go = double(at) / rate;
    ASSERT_GT(playing_go, 0.0);
    EXPECT_GT(music(playing, playing_go + 0.3), 0.01);
}

}  // namespace
}  // namespace splitrace
