// Scenario scripts: a JSON object {"steps": [...]} of steps run in order against the headless game,
// from the first frame of boot. Each step prints one line; the first that fails prints what it
// expected and what it found and ends the run. A script is read and checked whole before anything
// runs, so a bad step is a one-line error naming it and nothing has been played. The output depends
// only on the script, the seed and the frame time: the same run prints the same bytes.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/raw_input.h"

namespace splitrace::platform {
class Engine;
}

namespace splitrace::app {

// One entry of the table of steps in script_steps.cpp: its name, its options, how its value is
// checked before the script runs and how it runs. A new step is one entry there.
struct StepKind;
// The same for what an "expect" or "until" step checks ("scene", "fields", ...), in
// script_expectations.cpp.
struct ExpectationKind;
class Mismatches;

struct ScriptStep {
    std::string name;              // "keys", "until", ...: the step's first key
    const StepKind* kind = nullptr;
    nlohmann::ordered_json value;  // what the first key holds
    nlohmann::ordered_json arg;    // the "arg" option of a call, null when absent
    double timeout = 60.0;         // the "timeout" option of an until, s of frames
    std::string text;              // the step as written, on one line
};

struct Script {
    std::filesystem::path file;
    std::vector<ScriptStep> steps;
};

struct LoadedScript {
    Script script;
    std::string error;  // one line naming the file and the step; empty when the script is good
};

LoadedScript load_script(const std::filesystem::path& file);

struct StepOutcome {
    bool ok = true;
    std::string detail;
};

class ScriptRunner {
public:
    // Receives each printed line, without its line break, as soon as it is complete: one a step,
    // then the tally. Nothing else goes to it.
    using LineSink = std::function<void(const std::string& line)>;
    ScriptRunner(platform::Engine& engine, float frame_time, LineSink out);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the steps in order, stopping at the first that fails or when `stop` says so (checked
    // after every frame). 0 when every step passed, 1 otherwise.
    int run(const Script& script, const std::function<bool()>& stop);

    long frames_run() const { return frames_; }

    // Takes the "screenshot" step's picture; a one-line fault, empty when written. Without one (no
    // window) the step writes nothing and says so.
    using Screenshooter = std::function<std::string(const std::filesystem::path&)>;
    void set_screenshooter(Screenshooter take) { screenshooter_ = std::move(take); }
    // Delivers the "touch" step's finger events, in screen pixels. Headless they go straight into
    // the raw input; the window pushes them through its event queue, as a touch screen would.
    using TouchFeeder = std::function<void(int finger, platform::TouchPhase phase, platform::Vec2 pixels)>;
    void set_touch_feeder(TouchFeeder feed) { touch_feeder_ = std::move(feed); }
    // Delivers the "key" step's key, by SDL's name, through the window's event queue; a one-line
    // fault, empty when pushed. Headless there is none: the seats' keys are the window's.
    using KeyFeeder = std::function<std::string(const std::string& name)>;
    void set_key_feeder(KeyFeeder feed) { key_feeder_ = std::move(feed); }
    bool stopped() const { return stopped_; }

    // The table's entry for a step's name; null for a name no step has.
    static const StepKind* find_step(std::string_view name);
    static const ExpectationKind* find_expectation(std::string_view name);

private:
    using Outcome = StepOutcome;

    // The tables of steps and of expectations; their entries run with the runner's access.
    struct Steps;
    struct Expectations;
    static const std::vector<StepKind>& step_table();
    static const std::vector<ExpectationKind>& expectation_table();

    Outcome until(const ScriptStep& step);
    Outcome run_frames(long count);
    // One frame; false when the game has quit or the run was stopped.
    bool frame();
    // What differs from the expectation, a line each; or only whether anything does.
    std::vector<std::string> mismatches(const nlohmann::ordered_json& expectation) const;
    bool matches(const nlohmann::ordered_json& expectation) const;
    void compare(const nlohmann::ordered_json& expectation, Mismatches& wrong) const;
    long frames_for(double seconds) const;

    platform::Engine& engine_;
    float frame_time_;
    LineSink out_;
    std::function<bool()> stop_;
    long frames_ = 0;
    bool stopped_ = false;
    int log_sink_ = 0;
    std::unordered_set<std::string> log_lines_;
    std::vector<std::string> log_order_;  // every line since the script began, as written
    Screenshooter screenshooter_;
    TouchFeeder touch_feeder_;
    KeyFeeder key_feeder_;
    void feed_touch(int finger, platform::TouchPhase phase, platform::Vec2 pixels);
    std::map<int, platform::Vec2> fingers_down_;  // by the touch steps, where each is
};

}  // namespace splitrace::app
