// The executable as a player or a CI job runs it: command-line faults, the data directory, scenario
// scripts that pass, fail or cannot run, repeatable output, and a clean stop on a signal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>

#include "app/game_process.h"
#include "platform/settings_store.h"

namespace splitrace::app {
namespace {

namespace fs = std::filesystem;

using splitrace::testing::read_file;

// Without a line break, find returns npos and substr gives the whole text, so an empty text stays
// empty. The break itself is left out, which lets callers compare with a plain string.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Adds one helper for scripts to the base's process helpers. Tests that chain several runs rely on
// data_dir() naming the same folder throughout a test, so what one process saved is there for the
// next.
class ProgramTest : public splitrace::testing::GameProcessTest {
protected:
    ProgramTest() : GameProcessTest("program-test") {}

    // Runs the script headless on the store in data_dir(), kept from the test's earlier runs.
    Run run_script(const std::string& script, std::vector<std::string> more = {}) {
        // Each call uses the name script.json. Only the data folder is meant to carry anything
        // from one call to the next.
        std::vector<std::string> args{"--headless", "--data-dir", data_dir(), "--script", write("script.json", script).string()};
        // Extra options such as --fresh or --seed go last, after the complete --script pair, so
        // they cannot be taken for the value of another option.
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }
};

TEST_F(ProgramTest, ABadCommandLineIsOneLineThenTheUsageAndStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        // The whole first line of the error output, compared for equality and not as a prefix.
        const char* line;
    };
    const Case cases[] = {
        {{"--bogus"}, "splitrace: unknown option \"--bogus\""},
        {{"--seed", "-1"}, "splitrace: --seed takes a whole number from 0 up, not \"-1\""},
        {{"--seed", "12x"}, "splitrace: --seed takes a whole number from 0 up, not \"12x\""},
        // A value with a line break once split the fault in two.
        {{"--seed", "1\n2"}, "splitrace: --seed takes a whole number from 0 up, not \"1 2\""},
        {{"--bogus\noption"}, "splitrace: unknown option \"--bogus option\""},
        {{"--frame-time", "0"}, "splitrace: --frame-time takes seconds from 0.001 to 1, not \"0\""},
        {{"--frame-time", "nan"}, "splitrace: --frame-time takes seconds from 0.001 to 1, not \"nan\""},
        // A denormal once passed, and a script's timeout then ran for LONG_MAX frames.
        {{"--frame-time", "1e-40"}, "splitrace: --frame-time takes seconds from 0.001 to 1, not \"1e-40\""},
        {{"--frame-time", "0.0009"}, "splitrace: --frame-time takes seconds from 0.001 to 1, not \"0.0009\""},
        {{"--frame-time", "1.5"}, "splitrace: --frame-time takes seconds from 0.001 to 1, not \"1.5\""},
        {{"--frames", "ten"}, "splitrace: --frames takes a whole number from 0 up, not \"ten\""},
        {{"--headless", "--data-dir"}, "splitrace: --data-dir needs a directory"},
        {{"--ad-fill", "maybe"}, "splitrace: --ad-fill takes true or false, not \"maybe\""},
        {{"--script", "a.json", "--frames", "3"},
         "splitrace: --script and --frames cannot be combined: a script says how long it runs"},
        {{"--after", "2"}, "splitrace: --after needs --screenshot FILE"},
        {{"--screenshot", "a.png", "--after", "-1"}, "splitrace: --after takes seconds from 0 up, not \"-1\""},
        {{"--screenshot", "a.png", "--headless"},
         "splitrace: --screenshot needs the window: it cannot be combined with --headless"},
        {{"--window-size", "1280"}, "splitrace: --window-size takes WIDTHxHEIGHT, each 64 to 16384, not \"1280\""},
    };
    // The first line is cut at the first line break, so a break echoed from an argument would show
    // here: "1\n2" printed raw would leave a line ending in not "1, which is not the expected
    // text. The usage is searched for with a break before it, so it has to start a line of its own
    // below the fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Run r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(first_line(r.err), c.line);
        EXPECT_NE(r.err.find("\nusage: splitrace"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    // Usage that was asked for is a success: it goes to standard output with status 0, where a
    // fault sends it to standard error with status 2.
    const Run help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(first_line(help.out), "usage: splitrace [options]");
}

TEST_F(ProgramTest, RunsItsFramesAndWithNoDisplaySaysSoAndRunsHeadless) {
    const Run headless = run({"--headless", "--data-dir", data_dir(), "--frames", "20"});
    EXPECT_EQ(headless.status, 0);
    EXPECT_EQ(headless.out, "");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    // The display variables are cleared in the test process itself, so the picture run further
    // down goes without them too. One frame is enough, and it makes the run end by itself.
    const Run windowless = run({"--data-dir", data_dir(), "--frames", "1"});
    EXPECT_EQ(windowless.status, 0);
    // rfind with position 0 can only match at the start, so this is a starts-with test. The reason
    // inside the brackets is not compared; the next check picks up again at the closing bracket.
    EXPECT_EQ(first_line(windowless.err).rfind("splitrace: no display (", 0), 0u) << windowless.err;
    EXPECT_NE(first_line(windowless.err).find("); running headless"), std::string::npos) << windowless.err;
    // A picture cannot be taken headless: a clear fault, not an empty success.
    const Run picture = run({"--data-dir", data_dir(), "--screenshot", (work_ / "x.png").string()});
    // Status 1, not 2: the options are well formed and the run fails only when it finds no window
    // to draw in.
    EXPECT_EQ(picture.status, 1);
    EXPECT_NE(first_line(picture.err).find("cannot take a picture"), std::string::npos) << picture.err;
    EXPECT_FALSE(fs::exists(work_ / "x.png"));
}

// The window layer is a module loaded only for a window: a headless run must not pay for SDL,
// OpenGL, X, Wayland, ImGui or the sound servers' libraries, which once cost it 5 MiB and
// milliseconds of every start.
TEST_F(ProgramTest, AHeadlessRunMapsNoneOfTheWindowsLibraries) {
    // With neither --frames nor --script the game goes on until it is signalled, which leaves time
    // to look at its memory map.
    const Started game = start({"--headless", "--data-dir", data_dir()});
    // The store is opened in main, after the loader has mapped everything the binary needs.
    const fs::path store = platform::settings_file(data_dir());
    // Waits up to 1000 times 10 ms, about 10 seconds, for the store's file to appear, and goes on
    // as soon as it does.
    for (int i = 0; i < 1000 && !fs::exists(store); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The map has to be read before the signal is sent: once the process has ended, /proc no
    // longer lists its mappings.
    const std::string maps = read_file("/proc/" + std::to_string(game.pid) + "/maps");
    kill(game.pid, SIGTERM);
    const Run r = finish(game);
    EXPECT_EQ(r.status, 0) << r.err;
    // Guards the checks below, since an empty map or that of another process would hold none of
    // the libraries either. The kernel lists resolved paths, hence canonical.
    ASSERT_NE(maps.find(fs::canonical(program_).string()), std::string::npos) << "not the game's own map:\n" << maps;
    // These are searched for as parts of names, so a version suffix does not matter, and libGL
    // covers libGLX and libGLdispatch as well.
    for (const char* library : {"splitrace-window", "libSDL2", "libGL", "libEGL", "libepoxy", "libX11", "libxcb",
                                "libwayland", "libimgui", "libasound", "libpulse", "libdbus", "libdrm"}) {
        SCOPED_TRACE(library);
        EXPECT_EQ(maps.find(library), std::string::npos);
    }
}

TEST_F(ProgramTest, AnAssetsFolderWithoutTracksStopsAtStartUp) {
    fs::create_directories(work_ / "empty");
    // The data folder does not exist yet at this point. A start that opened the store before
    // looking at the assets would create it, and the last check on this run would fail.
    const Run r = run({"--headless", "--data-dir", data_dir(), "--assets", (work_ / "empty").string(), "--frames", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(first_line(r.err), "splitrace: no game assets in " + (work_ / "empty").string() +
                                     " (a tracks folder is missing); pass --assets DIR");
    EXPECT_FALSE(fs::exists(data_dir()));  // nothing was touched
    // The whole error output is compared here, not just its first line: the break in the folder's
    // name must come out as a space, and nothing may follow the one line.
    const Run split = run({"--headless", "--data-dir", data_dir(), "--assets", "no\nwhere", "--frames", "1"});
    EXPECT_EQ(split.err, "splitrace: no game assets in no where (a tracks folder is missing); pass --assets DIR\n");
}

TEST_F(ProgramTest, ADataDirectoryThatCannotBeWrittenStopsAtStartUp) {
    // A path below a regular file cannot be created by any user. Taking away write permission
    // would not do, as root can write regardless.
    const fs::path file = write("not-a-directory", "x");
    const Run r = run({"--headless", "--data-dir", (file / "splitrace").string(), "--frames", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(first_line(r.err).rfind("splitrace: cannot write the settings store in ", 0), 0u) << r.err;
    EXPECT_EQ(read_file(file), "x");
}

TEST_F(ProgramTest, FreshStartsFromAnEmptyStoreAndOtherwiseTheStoreIsKept) {
    // Each run is a process of its own, so the values the second one finds can only have come from
    // the store on disk.
    EXPECT_EQ(run_script(R"({"steps": [{"keys": {"Coins": 5, "PlayerCount": "2"}}]})").status, 0);
    const Run kept = run_script(R"({"steps": [{"expect": {"keys": {"Coins": 5, "PlayerCount": "2"}}}]})");
    EXPECT_EQ(kept.status, 0) << kept.out;
    // Keys that are not in the store read as 0 and as an empty string, which is how the script can
    // tell that both are gone.
    const Run fresh = run_script(R"({"steps": [{"expect": {"keys": {"Coins": 0, "PlayerCount": ""}}}]})", {"--fresh"});
    EXPECT_EQ(fresh.status, 0) << fresh.out;
}

// Each copy would keep its own picture of the store: B buys car 1, then A, still showing 100 coins,
// buys it again. The second copy is refused before it touches the folder, --fresh included.
TEST_F(ProgramTest, ASecondCopyOnTheSameDataFolderIsRefusedAndTouchesNothing) {
    // The first step puts 100 coins in the store, the second waits for the menu, and the last asks
    // for 100000 seconds of play to keep this copy busy until it is signalled.
    const Started first = start({"--headless", "--data-dir", data_dir(), "--script",
                                 write("first.json", R"({"steps": [{"keys": {"Coins": 100}}, {"until": {"scene": 1}, "timeout": 5},
                                     {"run": 100000}]})").string()},
                                {}, "first");
    // Once it has its store and its menu.
    while (read_file(first.out).find("[2] ") == std::string::npos) {
        // With WNOHANG, waitpid returns 0 while the child is still running. Any other result ends
        // the test here, where the loop would otherwise wait for output that will not come.
        ASSERT_EQ(::waitpid(first.pid, nullptr, WNOHANG), 0) << "the first copy ended: " << read_file(first.err);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The car costs 50, so the script passes only on a store that holds exactly 100 coins: 100 -
    // 50 = 50. It therefore also proves, in the last run, that the first copy's coins were kept.
    const std::string buy = write("buy.json", R"({"steps": [{"until": {"scene": 1}, "timeout": 5},
        {"call": "NewShopManager.Car1Buy"}, {"expect": {"keys": {"Coins": 50, "car1": "true"}}}]})").string();
    // The --fresh round matters because emptying the store is itself a change: were it done before
    // the refusal, the coins would read 0 afterwards.
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "--fresh" : "as it is");
        std::vector<std::string> args{"--headless", "--data-dir", data_dir(), "--script", buy};
        if (fresh) args.push_back("--fresh");
        const Run second = run(args, {}, "second");
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.out, "");
        EXPECT_EQ(second.err, "splitrace: another copy of the game is using the data folder " + data_dir() + "; close it first\n");
    }
    ::kill(first.pid, SIGTERM);
    // Waits for the first copy to end, so that it no longer has the folder when the test opens the
    // store itself.
    finish(first);
    {
        // The block ends the life of this store before the next copy starts, so the test process
        // is not itself the one using the folder.
        platform::OpenedStore opened = platform::open_settings_store(data_dir());
        ASSERT_NE(opened.store, nullptr) << opened.message;
        // A purchase by the second copy would leave 50 here and car1 as "true"; an emptied store
        // would give 0.
        EXPECT_EQ(opened.store->get_int("Coins"), 100) << "the second copy changed nothing";
        EXPECT_EQ(opened.store->get_string("car1"), "");
    }
    // Once the first copy has gone, the folder is free.
    const Run after = run({"--headless", "--data-dir", data_dir(), "--script", buy}, {}, "after");
    EXPECT_EQ(after.status, 0) << after.out << after.err;
}

TEST_F(ProgramTest, TheMusicSwitchedOffInARaceStaysOffAfterARestartOfTheGame) {
    // Starts from an empty store, so the mute found at the end comes from the toggle pressed in
    // this race and not from an earlier setting.
    const Run race = run_script(R"({"steps": [
        {"until": {"scene": 1}, "timeout": 5},
        {"keys": {"PlayerCount": "1"}},
        {"call": "TrackSelectorP1.Track3"},
        {"until": {"scene": "Track3P1"}, "timeout": 10},
        {"press": "P1PauseButton"}, {"press": "P1OptionsButton"}, {"press": "P1MusicToggle"},
        {"frames": 1},
        {"expect": {"fields": {"Music:AudioSource.mute": true}}}
    ]})", {"--fresh"});
    // Fatal, because the second run has something to show only if this one got as far as muting
    // the music.
    ASSERT_EQ(race.status, 0) << race.out;
    // Runs without --fresh, so the saved key is all that links the two processes. It checks the
    // menu first and then a race on track 1, not track 3 where the switch was made, to show that
    // the setting belongs to no single track.
    const Run again = run_script(R"({"steps": [
        {"until": {"scene": 1}, "timeout": 5},
        {"frames": 1},
        {"expect": {"keys": {"Music": "Muted"}, "fields": {"MenuMusic:AudioSource.mute": true, "MusicToggle:Toggle.isOn": false}}},
        {"keys": {"PlayerCount": "1"}},
        {"call": "TrackSelectorP1.Track1"},
        {"until": {"scene": "Track1P1"}, "timeout": 10},
        {"frames": 1},
        {"expect": {"fields": {"Music:AudioSource.mute": true, "P1MusicToggle:Toggle.isOn": false}}}
    ]})");
    EXPECT_EQ(again.status, 0) << again.out;
}

TEST_F(ProgramTest, AScriptThatCannotRunIsOneLineNamingTheStepAndNothingPlays) {
    struct Case {
        const char* script;
        // Searched for anywhere in the line, despite the name: the script's path comes before it,
        // and after "not valid JSON: " the parser's own words may follow.
        const char* line_ends_with;
    };
    // Steps are counted from 1. In the first case step 1 is valid and only step 2 is wrong, yet no
    // output is expected: the whole script is checked before any of it is played.
    const Case cases[] = {
        {R"({"steps": [{"frames": 2}, {"jump": 3}]})", ": step 2 (jump): unknown step \"jump\""},
        {R"({"steps": [{"frames": "many"}]})", ": step 1 (frames): expected a whole number of frames from 0 up, found \"many\""},
        {R"({"steps": [{"until": {"scene": 1}, "timeout": 0}]})", ": step 1 (until): \"timeout\" is a number of seconds above 0, up to 1000000, not 0"},
        // Spans that never ended.
        {R"({"steps": [{"until": {"scene": 1}, "timeout": 1e308}]})",
         ": step 1 (until): \"timeout\" is a number of seconds above 0, up to 1000000, not 1e+308"},
        {R"({"steps": [{"run": 1e308}]})", ": step 1 (run): expected seconds from 0 to 1000000, found 1e+308"},
        {R"({"steps": [{"expect": {"colour": "red"}}]})", ": step 1 (expect): colour: unknown expectation \"colour\""},
        {R"({"steps": [{"call": "NoDot"}]})", ": step 1 (call): expected \"Class.name\" or \"Object:Class.name\", found \"NoDot\""},
        {R"({"steps": [{"press": "Play", "arg": 1}]})", ": step 1 (press): unknown option \"arg\""},
        {R"({"steps": [{"ads": {"fill": 1}}]})", ": step 1 (ads): bad value for ad network setting \"fill\": 1"},
        {R"({"steps": [{"axes": {"Vertical": 2}}]})", ": step 1 (axes): Vertical: an axis takes a number from -1 to 1, not 2"},
        {R"({"steps": [{"keys": {"Coins": 1.5}}]})", ": step 1 (keys): Coins: a key takes a whole number or a string, not 1.5"},
        {R"({"steps": [{"touch": {"x": "P1Throttle"}}]})", ": step 1 (touch): \"x\" is not a finger: fingers are whole numbers other than -1"},
        {R"({"steps": [{"touch": {"-1": [1, 2]}}]})", ": step 1 (touch): \"-1\" is not a finger: fingers are whole numbers other than -1"},
        {R"({"steps": [{"touch": {"1": [1]}}]})",
         ": step 1 (touch): 1: a finger goes on a widget's object by name, on [x, y] pixels, or lifts with null, not [1]"},

        {R"({"steps": [])", ": not valid JSON: "},
        {R"({"steps": [{"frames": 1e400}]})", ": not valid JSON: number overflow parsing '1e400'"},
        {"{\"steps\": [{\"jump\\nhigh\": 3}]}", ": step 1 (jump high): unknown step \"jump high\""},
        // Values that overflowed a float to infinity, a lap count at the next lap, a car's physics to NaN.
        {R"({"steps": [{"set": {"CarControlller.maxMotorTorque": 1e300}}]})",
         ": step 1 (set): CarControlller.maxMotorTorque: a script sets numbers from -1000000 to 1000000, not 1e+300"},
        {R"({"steps": [{"set": {"LapChecker.laps": 2147483647}}]})",
         ": step 1 (set): LapChecker.laps: a script sets numbers from -1000000 to 1000000, not 2147483647"},
        {R"({"steps": [{"set": {"WheelCollider.corneringStiffness": -3.4e38}}]})",
         ": step 1 (set): WheelCollider.corneringStiffness: a script sets numbers from -1000000 to 1000000, not -3.4e+38"},
        {R"({"stages": []})", ": unknown key \"stages\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Run r = run_script(c.script);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        const std::string line = first_line(r.err);
        EXPECT_EQ(line.rfind("splitrace: script ", 0), 0u) << line;
        EXPECT_NE(line.find(c.line_ends_with), std::string::npos) << line;
        // The first line break must be the last character, so there is exactly one line. On empty
        // output both sides would be npos and agree; the prefix check above is what rules that
        // out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    // A file that is not there is reported in the same way as a bad script, with status 2, and its
    // path is named.
    const Run missing = run({"--headless", "--data-dir", data_dir(), "--script", (work_ / "none.json").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(first_line(missing.err), "splitrace: script " + (work_ / "none.json").string() + ": cannot be read");
}

// Files that crashed the game (a step quoting 80,000 nested brackets overflowed the stack), aborted
// it (/dev/zero, read until memory ran out) or stalled it for ever (a named pipe).
TEST_F(ProgramTest, AScriptFileThatIsNoScriptIsOneLineWhatEverItHolds) {
    // The brackets are balanced, so the value is well-formed JSON and only its depth is at fault.
    const std::string deep = R"({"steps": [{"frames": )" + std::string(80000, '[') + std::string(80000, ']') + "}]}";
    // Nothing writes to this pipe. A plain open for reading would wait for a writer, so the kind
    // of file has to be found out first.
    ASSERT_EQ(::mkfifo((work_ / "pipe.json").c_str(), 0644), 0);
    struct Case {
        std::string file;
        std::string line;
    };
    // 16 << 20 is 16777216, so the last file is one byte over the limit. It holds only spaces,
    // which is not valid JSON either; the expected message shows that the size is judged before
    // the content.
    const Case cases[] = {
        {write("deep.json", deep).string(), "not valid JSON: nested more than 64 levels deep at line 1"},
        {"/dev/zero", "is a device, not a regular file"},
        {(work_ / "pipe.json").string(), "is a named pipe, not a regular file"},
        {write("huge.json", std::string((16 << 20) + 1, ' ')).string(), "holds 16777217 bytes, more than the 16777216 it may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Run r = run({"--headless", "--data-dir", data_dir(), "--script", c.file});
        EXPECT_EQ(r.status, 2);
        // Compared in full, final line break included, so no second line can slip in after the
        // fault.
        EXPECT_EQ(r.err, "splitrace: script " + c.file + ": " + c.line + "\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ProgramTest, AFailedStepPrintsWhatItExpectedAndWhatItFoundThenStops) {
    // Step 1 passes, step 2 names an object that does not exist and so cannot be met, and step 3
    // is there to show that nothing runs after a failure.
    const Run r = run_script(R"({"steps": [
        {"expect": {"scene": 0}},
        {"until": {"scene": 1, "label": {"NoSuchThing": "x"}}, "timeout": 0.1},
        {"frames": 1}
    ]})");
    EXPECT_EQ(r.status, 1);
    // The timeout of 0.1 s is 5 frames of 0.02 s. Both unmet conditions are listed, each with what
    // was found. Step 3 has no line and is not counted: the totals add up to 2, not 3.
    const std::string expected =
        "[1] {\"expect\":{\"scene\":0}}: ok\n"
        "[2] {\"until\":{\"scene\":1,\"label\":{\"NoSuchThing\":\"x\"}},\"timeout\":0.1}: FAILED: timed out after 5 frames "
        "(0.10 s): scene expected 1, found 0 (\"Loading\"); label.NoSuchThing expected \"x\", found no such object in "
        "scene \"Loading\"\n"
        "1 passed, 1 failed\n";
    EXPECT_EQ(r.out, expected);
}

TEST_F(ProgramTest, ATimeoutAtItsBoundStillWaits) {
    // The largest timeout accepted. At 0.02 s a frame it allows 50,000,000 frames, and that count
    // must not turn into a wait that is over at once. The step ends when scene 1 arrives, long
    // before the bound.
    const Run r = run_script(R"({"steps": [{"until": {"scene": 1}, "timeout": 1000000}]})");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\n1 passed, 0 failed\n"), std::string::npos) << r.out;
}

TEST_F(ProgramTest, TheSameScriptAndSeedPrintTheSameBytes) {
    const std::string script = R"({"steps": [
        {"until": {"scene": 1}, "timeout": 5},
        {"keys": {"PlayerCount": "1"}},
        {"call": "TrackSelectorP1.Track2"},
        {"until": {"scene": "Track2P1"}, "timeout": 10},
        {"axes": {"Vertical": 1}},
        {"run": 6},
        {"expect": {"scene": "Track2P1", "time_scale": 1}}
    ]})";
    // Both runs need --fresh as well as the seed: otherwise the second would start from the store
    // the first left behind, and the two would not begin alike.
    const Run first = run_script(script, {"--fresh", "--seed", "7"});
    const Run second = run_script(script, {"--fresh", "--seed", "7"});
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(first.out, second.out);
    // One pass for each of the seven steps. Without this, two runs that failed in the same way
    // would also print equal output.
    EXPECT_NE(first.out.find("\n7 passed, 0 failed\n"), std::string::npos) << first.out;
}

// Steps that play no frame once ran on for over a minute after the signal.
TEST_F(ProgramTest, ASignalStopsAScriptBetweenStepsThatPlayNoFrames) {
    std::string script = R"({"steps": [)";
    // A step that only sets a key plays no frame, so a stop looked for only at the end of a frame
    // would go unnoticed through all of them. The large number leaves plenty still to do when the
    // signal arrives.
    for (int i = 0; i < 200000; ++i) script += (i ? "," : "") + std::string(R"({"keys": {"Coins": )") + std::to_string(i) + "}}";
    script += "]}";
    const Started game = start({"--headless", "--data-dir", data_dir(), "--script", write("keys.json", script).string()});
    // Signalled once the steps are under way.
    for (int i = 0; i < 1000 && read_file(game.out).find("[1] ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(game.pid, SIGTERM);
    const Run r = finish(game);
    // An interrupted script counts as a failure, unlike the game without a script in the next
    // test, which ends with status 0 on the same signal.
    EXPECT_EQ(r.status, 1) << r.err;
    // The step at which the run stopped is reported as failed. If that is missing, only the last
    // 300 characters are shown, since the output can hold a line for each of thousands of steps.
    EXPECT_NE(r.out.find(": FAILED: the run was interrupted\n"), std::string::npos)
        << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
    EXPECT_EQ(r.out.find("200000 passed"), std::string::npos) << "every step ran";
    EXPECT_NE(r.err.find("splitrace: interrupted; the script did not finish"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, ASignalStopsTheGameCleanlyAtTheEndOfAFrame) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const Started game = start({"--headless", "--data-dir", data_dir()});
        // Gives the game time to start and set up its signal handling. Until then the default
        // action of either signal would kill the process, and it would not exit with a status of
        // its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(game.pid, signal);
        const Run r = finish(game);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

}  // namespace
}  // namespace splitrace::app
