// The script runner against a small scene of its own: a scripted press fails where a player's
// press would do nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/game_process.h"
#include "app/script_runner.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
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

// The seats' keys are the window's: headless a key step has nothing to press, and says so.
TEST_F(ScriptRunnerTest, AKeyStepWithoutAWindowFailsSayingItNeedsOne) {
    EXPECT_EQ(run(R"([{"key": "Escape"}, {"frames": 1}])"), 1);
    EXPECT_EQ(out,
              "[1] {\"key\":\"Escape\"}: FAILED: a key needs a window: a headless run has no keyboard\n"
              "0 passed, 1 failed\n");
}

// A store that takes no write, as on a full disk.
class TakesNoWrite : public platform::SettingsStore {
public:
    std::unique_ptr<platform::SettingsStore> inner = platform::open_memory_settings_store();
    int get_int(std::string_view key, int fallback) const override { return inner->get_int(key, fallback); }
    bool set_int(std::string_view, int) override { return false; }
    std::string get_string(std::string_view key, std::string_view fallback) const override {
        return inner->get_string(key, fallback);
    }
    bool set_string(std::string_view, std::string_view) override { return false; }
    bool has_key(std::string_view key) const override { return inner->has_key(key); }
    std::optional<int> add_int(std::string_view, int, int) override { return std::nullopt; }
};

// A run on a full disk once reported every key written.
TEST(ScriptRunnerKeys, AKeyTheStoreDoesNotTakeFailsTheStep) {
    platform::Engine engine(std::make_unique<TakesNoWrite>());
    engine.log().set_echo(false);
    std::filesystem::path file = testing::temp_path_for_test("runner");
    file += ".json";
    std::ofstream(file) << R"({"steps": [{"keys": {"Coins": 5}}, {"frames": 1}]})";
    const LoadedScript loaded = load_script(file);
    std::filesystem::remove(file);
    ASSERT_EQ(loaded.error, "");
    std::string out;
    ScriptRunner runner(engine, 0.02f, [&out](const std::string& line) { out += line + "\n"; });
    EXPECT_EQ(runner.run(loaded.script, {}), 1);
    EXPECT_EQ(out,
              "[1] {\"keys\":{\"Coins\":5}}: FAILED: the store did not take key \"Coins\"; the log says why\n"
              "0 passed, 1 failed\n");
}

}  // namespace
}  // namespace splitrace::app
