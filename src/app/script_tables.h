// Inside the script runner: what an entry of its tables of steps and of expectations holds, and the
// checks and readings of the game that their entries share. Seen by the runner's own files only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/script_runner.h"
#include "platform/reflection.h"

namespace splitrace::platform {
class Component;
class Scene;
}  // namespace splitrace::platform

namespace splitrace::app {

// A step: the name its key has in a script, the options that may stand beside that key, how its
// value is checked before the script runs, and what it does. Steps marked as needing a scene fail
// when none is open.
struct StepOption {
    std::string_view name;
    // Checks the option's value and keeps it in the step; a fault, empty when good.
    std::string (*take)(ScriptStep& step, const nlohmann::ordered_json& value);
};

struct StepKind {
    std::string_view name;
    std::vector<StepOption> options;
    std::string (*check)(const nlohmann::ordered_json& value);
    bool needs_scene;
    StepOutcome (*run)(ScriptRunner& runner, const ScriptStep& step, platform::Scene* scene);
};

// What the comparisons find wrong: a line of words for each difference, or, while an `until`
// waits, only whether there is one. Putting a difference into words (numbers printed, values
// dumped) costs more than finding it, and an `until` finds one every frame it waits.
class Mismatches {
public:
    explicit Mismatches(bool in_words) : in_words_(in_words) {}
    // Notes a difference; `words()` gives its line, asked for only when lines are kept.
    template <class Words>
    void add(Words&& words) {
        found_ = true;
        if (in_words_) lines_.push_back(words());
    }
    bool any() const { return found_; }
    std::vector<std::string>& lines() { return lines_; }

private:
    bool in_words_;
    bool found_ = false;
    std::vector<std::string> lines_;
};

// What an expectation names: how its value is checked before the script runs, and how it is
// compared with the game, adding each difference to `wrong`.
struct ExpectationKind {
    std::string_view name;
    std::string (*check)(const nlohmann::ordered_json& value);
    bool needs_scene;
    void (*compare)(const ScriptRunner& runner, platform::Scene* scene, std::string_view key,
                    const nlohmann::ordered_json& value, Mismatches& wrong);
};

namespace script_detail {

using json = nlohmann::ordered_json;

inline constexpr double float_tolerance = 1e-4;  // scripts write decimals; fields are 32-bit floats

// Numbers a script may write into a field. A float field took 1e300 as infinity, and a lap count of
// INT_MAX overflowed at the next lap; a million is far past any tuning value or count a test needs,
// and far below where the game's own arithmetic on a field could overflow.
inline constexpr double settable_limit = 1e6;

// The longest a "run" or an "until" may take, in seconds of game time: eleven and a half days, far
// past any scenario, where 1e308 once ran for ever. At the shortest frame time it is a billion frames,
// within the count of frames a "frames" step takes.
inline constexpr double max_step_seconds = 1e6;

bool is_int32(const json& v);
bool is_finite_number(const json& v);
std::string frames_text(long frames);
std::string seconds_text(double seconds);
std::string joined(const std::vector<std::string>& lines);

// "Object:Class.member" names one object's component; "Class.member" the first of its class.
struct MemberRef {
    std::string object;
    std::string class_name;
    std::string member;
};
std::optional<MemberRef> parse_ref(const std::string& text);

// --- checking a script before it runs: each returns a fault, empty when the value is good.
std::string check_ref(const json& v);
std::string check_map(const json& v, const char* what, const std::function<std::string(const json&)>& check_value);
// A finger id as a touch step names it: a whole number, written as an object key.
std::optional<int> finger_id(const std::string& key);
std::string check_touches(const json& v);
std::string check_store_key_value(const json& x);
std::string check_field_map(const json& v);
// "within" takes a number field to a range: {"Class.field": [low, high]}, ends included.
std::string check_range_map(const json& v);
std::string check_set_map(const json& v);
std::string check_flags(const json& v);
std::string check_scene_target(const json& v);
std::string check_expectation(const json& e);

// --- reading the game
platform::Component* find_component(platform::Scene& scene, const MemberRef& ref, std::string& why);
// The field a reference names, with its component; null, and why, when the scene has none.
const platform::FieldInfo* find_field(platform::Scene& scene, const MemberRef& ref, platform::Component*& c,
                                      std::string& why);
// The JSON value as the field's kind holds it; null when it cannot be one.
std::optional<platform::FieldValue> to_field_value(const json& v, platform::FieldKind kind, platform::Scene& scene,
                                                   std::string& why);
bool same_value(const platform::FieldValue& found, const json& expected);
std::string describe_scene(const platform::Scene* scene);

}  // namespace script_detail

}  // namespace splitrace::app
