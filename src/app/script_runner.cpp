/*
 * Reads a JSON scenario into a checked list of steps, then plays it against the engine frame by
 * frame and reports a line for each step it reaches. Loading resolves each step's name to a table
 * entry and runs that entry's checks, so the playing code can use names and values without testing
 * them again. While playing, control goes from run to the entry's function, which may come back
 * into run_frames, until or mismatches. Frames are played in one place, frame(), which also
 * notices a quit or a stop request. The log lines that expectations look at are gathered by a sink
 * for as long as the runner lives.
 */
#include "app/script_runner.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/script_tables.h"
#include "platform/engine.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/text_file.h"

namespace splitrace::app {

using namespace script_detail;

namespace {

// A script of a few hundred thousand steps (a soak of key writes) is a few megabytes.
constexpr std::uintmax_t max_script_bytes = 16 << 20;

// Looks at the options first and the step's own value last. With an unknown step name no option
// can be known, so {"foo": 1, "bar": 2} is refused for "bar" before "foo" is looked at.
std::string check_step(ScriptStep& step, const json& raw) {
    for (const auto& [key, option] : raw.items()) {
        if (key == step.name || key == "comment") continue;
        const StepOption* known = nullptr;
        if (step.kind)
            for (const StepOption& o : step.kind->options)
                if (o.name == key) known = &o;
        if (!known) return "unknown option \"" + key + "\"";
        // `take` does two jobs: it checks the option and stores it in the step.
        if (std::string why = known->take(step, option); !why.empty()) return why;
    }
    if (!step.kind) return "unknown step \"" + step.name + "\"";
    return step.kind->check(step.value);
}

}  // namespace

// Stops at the first fault and then returns no steps, so a script is either complete or empty with
// `error` set.
LoadedScript load_script(const std::filesystem::path& file) {
    LoadedScript loaded;
    loaded.script.file = file;
    const auto fault = [&](const std::string& what) {
        // Names of keys and steps come from the file and may hold a line break; the error stays one line.
        loaded.error = platform::one_line("script " + file.string() + ": " + what);
        loaded.script.steps.clear();
        return loaded;
    };
    const platform::ReadText read = platform::read_text_file(file, max_script_bytes);
    if (!read.text) return fault(read.fault);
    json root;
    if (std::string why = platform::parse_json(*read.text, root); !why.empty()) return fault(why);
    if (!root.is_object()) return fault("expected an object {\"steps\": [...]}");
    for (const auto& [key, value] : root.items())
        if (key != "steps" && key != "comment") return fault("unknown key \"" + key + "\"");
    if (!root.contains("steps") || !root["steps"].is_array()) return fault("expected a list under \"steps\"");
    // Counted from 1, as run() numbers its lines, so a step has the same number in a load error
    // and in the output.
    int number = 0;
    for (const json& raw : root["steps"]) {
        ++number;
        const std::string where = "step " + std::to_string(number);
        // An empty object has to be refused before begin() is read below, as it has no first key.
        if (!raw.is_object() || raw.empty()) return fault(where + ": expected an object naming the step, found " + raw.dump());
        ScriptStep step;
        // The ordered JSON type keeps keys as written, so the first one names the step and the
        // rest are options. A "comment" therefore has to come after the step's key; put first, it
        // would be taken for the step.
        step.name = raw.begin().key();
        step.kind = ScriptRunner::find_step(step.name);
        step.value = raw.begin().value();
        step.text = raw.dump();
        if (std::string why = check_step(step, raw); !why.empty()) return fault(where + " (" + step.name + "): " + why);
        loaded.script.steps.push_back(std::move(step));
    }
    return loaded;
}

ScriptRunner::ScriptRunner(platform::Engine& engine, float frame_time, LineSink out)
    : engine_(engine), frame_time_(frame_time), out_(std::move(out)) {
    // Lines logged before this point are not seen. Each line is kept twice: in the set for a quick
    // "log" lookup, and in the list, repeats included, for "log_order".
    log_sink_ = engine_.log().add_sink([this](std::string_view line) {
        log_lines_.emplace(line);
        log_order_.emplace_back(line);
    });
}

ScriptRunner::~ScriptRunner() {
    // The sink holds a pointer to this runner, so it must be gone before the runner is; the engine
    // has to outlive the runner for this call.
    engine_.log().remove_sink(log_sink_);
}

void ScriptRunner::feed_touch(int finger, platform::TouchPhase phase, platform::Vec2 pixels) {
    // A feeder replaces the raw input altogether, so a touch is not delivered twice.
    if (touch_feeder_) return touch_feeder_(finger, phase, pixels);
    platform::RawInput& raw = engine_.raw_input();
    switch (phase) {
        case platform::TouchPhase::Down: raw.touch_down(finger, pixels); break;
        case platform::TouchPhase::Move: raw.touch_move(finger, pixels); break;
        case platform::TouchPhase::Up: raw.touch_up(finger, pixels); break;
    }
}

long ScriptRunner::frames_for(double seconds) const {
    // A span too long to count in frames is as good as endless; lround would wrap it negative.
    const double frames = std::round(seconds / static_cast<double>(frame_time_));
    // The rounding absorbs the error of a float frame time: 1 second at 0.02 gives about 50.000001
    // and so 50 frames. The negated comparison also sends a NaN to the upper limit, where a cast
    // to long would be undefined.
    if (!(frames < static_cast<double>(std::numeric_limits<long>::max()))) return std::numeric_limits<long>::max();
    return static_cast<long>(frames);
}

bool ScriptRunner::frame() {
    if (engine_.quit_requested() || stopped_) return false;
    engine_.run_frame(frame_time_);
    ++frames_;
    // Asked after the frame has been played and counted, so the frame during which the stop came
    // is part of frames_run().
    if (stop_ && stop_()) stopped_ = true;
    return !stopped_ && !engine_.quit_requested();
}

int ScriptRunner::run(const Script& script, const std::function<bool()>& stop) {
    // Kept in a member because frame() asks it too, deep inside a step. stopped_ is not reset
    // here, so after an interruption a further run fails at its first step.
    stop_ = stop;
    int passed = 0;
    int failed = 0;
    int number = 0;
    for (const ScriptStep& step : script.steps) {
        ++number;
        // Between steps as well as after frames: a long run of steps that play no frame (thousands of
        // key writes) must still end soon after the signal.
        if (!stopped_ && stop_ && stop_()) stopped_ = true;
        Outcome outcome;
        if (stopped_) {
            outcome = {false, "the run was interrupted"};
        } else if (engine_.quit_requested()) {
            outcome = {false, "the game has quit (status " + std::to_string(engine_.exit_code()) + ")"};
        } else if (!step.kind) {
            outcome = {false, "unknown step"};  // load_script lets none through
        } else if (platform::Scene* scene = engine_.scene(); step.kind->needs_scene && !scene) {
            outcome = {false, "no scene is open"};
        } else {
            // `scene` comes from the condition above and may be null for an entry that does not
            // need one.
            outcome = step.kind->run(*this, step, scene);
        }
        std::string line = "[" + std::to_string(number) + "] " + step.text + ": " + (outcome.ok ? "ok" : "FAILED");
        if (!outcome.detail.empty()) line += (outcome.ok ? " " : ": ") + outcome.detail;
        out_(platform::one_line(line));  // a detail may quote a name or a message with a line break
        if (!outcome.ok) {
            ++failed;
            // Ending here means `failed` is at most 1 and later steps are counted nowhere: if the
            // third of five steps fails, the tally is "2 passed, 1 failed" and the result is 1.
            break;
        }
        ++passed;
    }
    out_(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    return failed == 0 ? 0 : 1;
}

// The message counts i + 1 because the frame that ended the run was played. A count of 0 plays
// nothing and passes.
ScriptRunner::Outcome ScriptRunner::run_frames(long count) {
    for (long i = 0; i < count; ++i) {
        if (!frame()) {
            return {false, stopped_ ? "interrupted after " + frames_text(i + 1)
                                    : "the game quit (status " + std::to_string(engine_.exit_code()) + ") after " +
                                          frames_text(i + 1)};
        }
    }
    return {true, "(" + frames_text(count) + ")"};
}

ScriptRunner::Outcome ScriptRunner::until(const ScriptStep& step) {
    const long limit = frames_for(step.timeout);
    // The expectation is compared before the first frame, so one that already holds passes without
    // playing any. At the limit it is compared once more before giving up: a timeout of 1 second
    // at 0.02 plays up to 50 frames and compares 51 times.
    for (long i = 0;; ++i) {
        // The elapsed time and what is wrong put in words only for the line that prints them.
        const auto elapsed = [&] { return frames_text(i) + " (" + seconds_text(i * static_cast<double>(frame_time_)) + ")"; };
        if (matches(step.value)) return {true, "after " + elapsed()};
        if (i >= limit) return {false, "timed out after " + elapsed() + ": " + joined(mismatches(step.value))};
        if (!frame()) {
            // The frame that ended the game or the run may also have brought about what was waited
            // for, and that still counts as a pass.
            if (matches(step.value)) return {true, "after " + frames_text(i + 1)};
            return {false, (stopped_ ? "interrupted" : "the game quit (status " + std::to_string(engine_.exit_code()) + ")") +
                               std::string(" after ") + elapsed() + ": " + joined(mismatches(step.value))};
        }
    }
}

// Goes through all the entries even after one differs, so that an expect can report everything
// wrong at once.
void ScriptRunner::compare(const json& e, Mismatches& wrong) const {
    platform::Scene* scene = engine_.scene();
    for (const auto& [key, v] : e.items()) {
        const ExpectationKind* kind = find_expectation(key);  // load_script checked every name
        if (kind->needs_scene && !scene) {
            wrong.add([] { return std::string("no scene is open"); });
            continue;
        }
        kind->compare(*this, scene, key, v, wrong);
    }
}

std::vector<std::string> ScriptRunner::mismatches(const json& e) const {
    Mismatches wrong(true);
    compare(e, wrong);
    return std::move(wrong.lines());
}

// The cheap form, which until uses every frame; the full wording from mismatches() is asked for
// only when the step fails.
bool ScriptRunner::matches(const json& e) const {
    Mismatches wrong(false);
    compare(e, wrong);
    return !wrong.any();
}

// Gives a pointer into the static table, so a loaded step can keep it in `kind` for as long as it
// likes.
const StepKind* ScriptRunner::find_step(std::string_view name) {
    for (const StepKind& kind : step_table())
        if (kind.name == name) return &kind;
    return nullptr;
}

const ExpectationKind* ScriptRunner::find_expectation(std::string_view name) {
    for (const ExpectationKind& kind : expectation_table())
        if (kind.name == name) return &kind;
    return nullptr;
}

}  // namespace splitrace::app
