// The script runner against a small scene of its own: a scripted press fails where a player's
// press would do nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/game_process.h"
#include "app/script_runner.h"
#include "platform/button.h"
#include "support/headless_scene.h"

namespace splitrace::app {
namespace {

class ScriptRunnerTest : public ::testing::Test {
protected:
    // Runs the steps against `game`; the status, with the printed lines in `out`.
    int run(const std::string& steps) {
        std::filesystem::path file = testing::temp_path_for_test("runner");
        file += ".json";
        std::ofstream(file) << R"({"steps": )" << steps << "}";
        const LoadedScript loaded = load_script(file);
        std::filesystem::remove(file);
        EXPECT_EQ(loaded.error, "");
        ScriptRunner runner(game.engine(), 0.02f, [this](const std::string& line) { out += line + "\n"; });
        return runner.run(loaded.script, {});
    }
    testing::HeadlessScene game;
    std::string out;
};

TEST_F(ScriptRunnerTest, APressOfAButtonWiredToNothingFailsTheStep) {
    game.add_object("Wired").add<platform::Button>("Go").set_on_click([] {});
    game.add_object("Forgotten").add<platform::Button>("Go");
    game.run_frames(1);
    EXPECT_EQ(run(R"([{"press": "Wired"}, {"press": "Forgotten"}, {"frames": 1}])"), 1);
    EXPECT_EQ(out,
              "[1] {\"press\":\"Wired\"}: ok\n"
              "[2] {\"press\":\"Forgotten\"}: FAILED: expected \"Forgotten\" to take the press, found it refused\n"
              "1 passed, 1 failed\n");
}

}  // namespace
}  // namespace splitrace::app
