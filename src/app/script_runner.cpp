#include "app/script_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/ad_service.h"
#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/engine.h"
#include "platform/graphics_quality.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/text_file.h"
#include "platform/screen.h"
#include "platform/text_label.h"
#include "platform/toggle.h"
#include "platform/drive.h"
#include "platform/widget.h"
#include "vehicles/autopilot.h"

namespace splitrace::app {

using json = nlohmann::ordered_json;

namespace {

constexpr double float_tolerance = 1e-4;  // scripts write decimals; fields are 32-bit floats

// A script of a few hundred thousand steps (a soak of key writes) is a few megabytes.
constexpr std::uintmax_t max_script_bytes = 16 << 20;

bool is_int32(const json& v) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    const auto i = v.get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}

bool is_finite_number(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

std::string frames_text(long frames) { return std::to_string(frames) + (frames == 1 ? " frame" : " frames"); }

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// "Object:Class.member" names one object's component; "Class.member" the first of its class.
struct MemberRef {
    std::string object;
    std::string class_name;
    std::string member;
};

std::optional<MemberRef> parse_ref(const std::string& text) {
    MemberRef ref;
    std::string rest = text;
    if (const auto colon = rest.find(':'); colon != std::string::npos) {
        ref.object = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
        if (ref.object.empty()) return std::nullopt;
    }
    const auto dot = rest.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) return std::nullopt;
    ref.class_name = rest.substr(0, dot);
    ref.member = rest.substr(dot + 1);
    return ref;
}

// --- checking a script before it runs: each returns a fault, empty when the value is good.

std::string check_ref(const json& v) {
    if (!v.is_string() || !parse_ref(v.get<std::string>()))
        return "expected \"Class.name\" or \"Object:Class.name\", found " + v.dump();
    return {};
}

std::string check_field_value(const json& v) {
    if (v.is_null() || v.is_boolean() || v.is_string() || is_finite_number(v)) return {};
    return "a field value is a number, true/false, a string or null, not " + v.dump();
}

std::string check_map(const json& v, const char* what, const std::function<std::string(const json&)>& check_value) {
    if (!v.is_object() || v.empty()) return std::string("expected an object of ") + what + ", found " + v.dump();
    for (const auto& [key, value] : v.items()) {
        if (std::string why = check_value(value); !why.empty()) return key + ": " + why;
    }
    return {};
}

// A finger id as a touch step names it: a whole number, written as an object key.
std::optional<int> finger_id(const std::string& key) {
    if (key.empty() || key.size() > 9) return std::nullopt;
    std::size_t used = 0;
    int id = 0;
    try {
        id = std::stoi(key, &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (used != key.size() || id == platform::RawInput::mouse_finger) return std::nullopt;
    return id;
}

std::string check_touches(const json& v) {
    if (std::string why = check_map(v, "fingers", [](const json& x) -> std::string {
            if (x.is_null() || (x.is_string() && !x.get<std::string>().empty())) return {};
            if (x.is_array() && x.size() == 2 && is_finite_number(x[0]) && is_finite_number(x[1])) return {};
            return "a finger goes on a widget's object by name, on [x, y] pixels, or lifts with null, not " + x.dump();
        });
        !why.empty())
        return why;
    for (const auto& [key, x] : v.items())
        if (!finger_id(key)) return "\"" + key + "\" is not a finger: fingers are whole numbers other than -1";
    return {};
}

std::string check_store_key_value(const json& x) {
    return is_int32(x) || x.is_string() ? std::string() : "expected a whole number or a string, found " + x.dump();
}

std::string check_field_map(const json& v) {
    if (std::string why = check_map(v, "fields", check_field_value); !why.empty()) return why;
    for (const auto& [name, x] : v.items())
        if (!parse_ref(name)) return "\"" + name + "\" is not \"Class.field\" or \"Object:Class.field\"";
    return {};
}

// Numbers a script may write into a field. A float field took 1e300 as infinity, and a lap count of
// INT_MAX overflowed at the next lap; a million is far past any tuning value or count a test needs,
// and far below where the game's own arithmetic on a field could overflow.
constexpr double settable_limit = 1e6;

// The longest a "run" or an "until" may take, in seconds of game time: eleven and a half days, far
// past any scenario, where 1e308 once ran for ever. At the shortest frame time it is a billion frames,
// within the count of frames a "frames" step takes.
constexpr double max_step_seconds = 1e6;

// "within" takes a number field to a range: {"Class.field": [low, high]}, ends included.
std::string check_range_map(const json& v) {
    if (!v.is_object() || v.empty()) return "expected an object of fields, found " + v.dump();
    for (const auto& [name, x] : v.items()) {
        if (!parse_ref(name)) return "\"" + name + "\" is not \"Class.field\" or \"Object:Class.field\"";
        if (!x.is_array() || x.size() != 2 || !is_finite_number(x[0]) || !is_finite_number(x[1]) ||
            x[0].get<double>() > x[1].get<double>())
            return name + ": expected [low, high], two numbers, the low one first, found " + x.dump();
    }
    return {};
}

std::string check_set_map(const json& v) {
    if (std::string why = check_field_map(v); !why.empty()) return why;
    for (const auto& [name, x] : v.items())
        if (x.is_number() && !(std::abs(x.get<double>()) <= settable_limit))
            return name + ": a script sets numbers from -1000000 to 1000000, not " + x.dump();
    return {};
}

std::string check_flags(const json& v) {
    return check_map(v, "objects", [](const json& x) {
        return x.is_boolean() ? std::string() : "expected true or false, found " + x.dump();
    });
}

std::string check_scene_target(const json& v) {
    if (v.is_string() || (is_int32(v) && v.get<int>() >= 0)) return {};
    return "expected a scene name or build index, found " + v.dump();
}

// --- reading the game

platform::Component* find_component(platform::Scene& scene, const MemberRef& ref, std::string& why) {
    if (!ref.object.empty()) {
        platform::SceneObject* object = scene.find(ref.object);
        if (!object) return why = "no object \"" + ref.object + "\" in scene \"" + scene.name() + "\"", nullptr;
        platform::Component* c = object->get(ref.class_name);
        if (!c) why = "object \"" + ref.object + "\" has no " + ref.class_name;
        return c;
    }
    platform::Component* c = scene.find_component(ref.class_name);
    if (!c) why = "no " + ref.class_name + " in scene \"" + scene.name() + "\"";
    return c;
}

// The field a reference names, with its component; null, and why, when the scene has none.
const platform::FieldInfo* find_field(platform::Scene& scene, const MemberRef& ref, platform::Component*& c,
                                      std::string& why) {
    c = find_component(scene, ref, why);
    if (!c) return nullptr;
    const platform::FieldInfo* field = c->type_info().find_field(ref.member);
    if (!field) why = ref.class_name + " has no field " + ref.member;
    return field;
}

// The JSON value as the field's kind holds it; null when it cannot be one.
std::optional<platform::FieldValue> to_field_value(const json& v, platform::FieldKind kind, platform::Scene& scene,
                                                   std::string& why) {
    using platform::FieldKind;
    switch (kind) {
        case FieldKind::Int:
            if (is_int32(v)) return v.get<int>();
            break;
        case FieldKind::Float:
            if (is_finite_number(v)) return v.get<float>();
            break;
        case FieldKind::Bool:
            if (v.is_boolean()) return v.get<bool>();
            break;
        case FieldKind::String:
            if (v.is_string()) return v.get<std::string>();
            break;
        case FieldKind::Object:
            if (v.is_null()) return static_cast<platform::SceneObject*>(nullptr);
            if (v.is_string()) {
                if (platform::SceneObject* o = scene.find(v.get<std::string>())) return o;
                why = "no object " + v.dump();
                return std::nullopt;
            }
            break;
    }
    why = "an " + std::string(platform::kind_name(kind)) + " field cannot hold " + v.dump();
    return std::nullopt;
}

bool same_value(const platform::FieldValue& found, const json& expected) {
    if (const auto* i = std::get_if<int>(&found)) return is_int32(expected) && expected.get<int>() == *i;
    if (const auto* f = std::get_if<float>(&found)) {
        return is_finite_number(expected) &&
               std::abs(static_cast<double>(*f) - expected.get<double>()) <= float_tolerance * std::max(1.0, std::abs(expected.get<double>()));
    }
    if (const auto* b = std::get_if<bool>(&found)) return expected.is_boolean() && expected.get<bool>() == *b;
    if (const auto* s = std::get_if<std::string>(&found)) return expected.is_string() && expected.get<std::string>() == *s;
    const auto* o = std::get_if<platform::SceneObject*>(&found);
    if (expected.is_null()) return *o == nullptr;
    return *o && expected.is_string() && (expected.get<std::string>() == (*o)->name() || expected.get<std::string>() == (*o)->path());
}

std::string describe_scene(const platform::Scene* scene) {
    if (!scene) return "no scene";
    return std::to_string(scene->build_index()) + " (\"" + scene->name() + "\")";
}

}  // namespace

// A step: the name its key has in a script, the options that may stand beside that key, how its
// value is checked before the script runs, and what it does. Steps marked as needing a scene fail
// when none is open.
struct StepOption {
    std::string_view name;
    // Checks the option's value and keeps it in the step; a fault, empty when good.
    std::string (*take)(ScriptStep& step, const json& value);
};

struct StepKind {
    std::string_view name;
    std::vector<StepOption> options;
    std::string (*check)(const json& value);
    bool needs_scene;
    StepOutcome (*run)(ScriptRunner& runner, const ScriptStep& step, platform::Scene* scene);
};

// What an expectation names: how its value is checked before the script runs, and how it is
// compared with the game, adding one line per difference to `wrong`.
struct ExpectationKind {
    std::string_view name;
    std::string (*check)(const json& value);
    bool needs_scene;
    void (*compare)(const ScriptRunner& runner, platform::Scene* scene, std::string_view key, const json& value,
                    std::vector<std::string>& wrong);
};

namespace {

std::string check_expectation(const json& e) {
    if (!e.is_object() || e.empty()) return "expected an object of expectations, found " + e.dump();
    for (const auto& [key, v] : e.items()) {
        const ExpectationKind* kind = ScriptRunner::find_expectation(key);
        const std::string why = kind ? kind->check(v) : "unknown expectation \"" + key + "\"";
        if (!why.empty()) return key + ": " + why;
    }
    return {};
}

std::string check_step(ScriptStep& step, const json& raw) {
    for (const auto& [key, option] : raw.items()) {
        if (key == step.name || key == "comment") continue;
        const StepOption* known = nullptr;
        if (step.kind)
            for (const StepOption& o : step.kind->options)
                if (o.name == key) known = &o;
        if (!known) return "unknown option \"" + key + "\"";
        if (std::string why = known->take(step, option); !why.empty()) return why;
    }
    if (!step.kind) return "unknown step \"" + step.name + "\"";
    return step.kind->check(step.value);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
    return text;
}

}  // namespace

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
    int number = 0;
    for (const json& raw : root["steps"]) {
        ++number;
        const std::string where = "step " + std::to_string(number);
        if (!raw.is_object() || raw.empty()) return fault(where + ": expected an object naming the step, found " + raw.dump());
        ScriptStep step;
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
    log_sink_ = engine_.log().add_sink([this](std::string_view line) {
        log_lines_.emplace(line);
        log_order_.emplace_back(line);
    });
}

ScriptRunner::~ScriptRunner() {
    engine_.log().remove_sink(log_sink_);
}

void ScriptRunner::feed_touch(int finger, platform::TouchPhase phase, platform::Vec2 pixels) {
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
    if (!(frames < static_cast<double>(std::numeric_limits<long>::max()))) return std::numeric_limits<long>::max();
    return static_cast<long>(frames);
}

bool ScriptRunner::frame() {
    if (engine_.quit_requested() || stopped_) return false;
    engine_.run_frame(frame_time_);
    ++frames_;
    if (stop_ && stop_()) stopped_ = true;
    return !stopped_ && !engine_.quit_requested();
}

int ScriptRunner::run(const Script& script, const std::function<bool()>& stop) {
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
            outcome = step.kind->run(*this, step, scene);
        }
        std::string line = "[" + std::to_string(number) + "] " + step.text + ": " + (outcome.ok ? "ok" : "FAILED");
        if (!outcome.detail.empty()) line += (outcome.ok ? " " : ": ") + outcome.detail;
        out_(platform::one_line(line));  // a detail may quote a name or a message with a line break
        if (!outcome.ok) {
            ++failed;
            break;
        }
        ++passed;
    }
    out_(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    return failed == 0 ? 0 : 1;
}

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
    for (long i = 0;; ++i) {
        const std::vector<std::string> wrong = mismatches(step.value);
        // The elapsed time and what is wrong put in words only for the line that prints them.
        const auto elapsed = [&] { return frames_text(i) + " (" + seconds_text(i * static_cast<double>(frame_time_)) + ")"; };
        if (wrong.empty()) return {true, "after " + elapsed()};
        if (i >= limit) return {false, "timed out after " + elapsed() + ": " + joined(wrong)};
        if (!frame()) {
            if (mismatches(step.value).empty()) return {true, "after " + frames_text(i + 1)};
            return {false, (stopped_ ? "interrupted" : "the game quit (status " + std::to_string(engine_.exit_code()) + ")") +
                               std::string(" after ") + elapsed() + ": " + joined(wrong)};
        }
    }
}

std::vector<std::string> ScriptRunner::mismatches(const json& e) const {
    std::vector<std::string> wrong;
    platform::Scene* scene = engine_.scene();
    for (const auto& [key, v] : e.items()) {
        const ExpectationKind* kind = find_expectation(key);  // load_script checked every name
        if (kind->needs_scene && !scene) {
            wrong.push_back("no scene is open");
            continue;
        }
        kind->compare(*this, scene, key, v, wrong);
    }
    return wrong;
}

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

// The steps. To add one, add its entry here: its name, its options, the check of its value (the
// script is refused before anything runs when it fails) and what it does; the README's table of
// steps says what it is for.
const std::vector<StepKind>& ScriptRunner::step_table() {
    using R = ScriptRunner;
    using S = ScriptStep;
    using Scene = platform::Scene;
    static const std::vector<StepKind> table = {
        {"keys", {},
         [](const json& v) {
             return check_map(v, "store keys", [](const json& x) {
                 return is_int32(x) || x.is_string() ? std::string() : "a key takes a whole number or a string, not " + x.dump();
             });
         },
         false,
         [](R& r, const S& step, Scene*) -> Outcome {
             for (const auto& [key, value] : step.value.items()) {
                 // A write the store refused (a full disk) fails the step; the log has the store's words.
                 const bool stored = value.is_string() ? r.engine_.store().set_string(key, value.get<std::string>())
                                                       : r.engine_.store().set_int(key, value.get<int>());
                 if (!stored) return {false, "the store did not take key \"" + key + "\"; the log says why"};
             }
             return {};
         }},
        {"scene", {}, check_scene_target, false,
         [](R& r, const S& step, Scene*) -> Outcome {
             const json& v = step.value;
             auto* loader = r.engine_.service<platform::SceneLoader>();
             if (!loader) return {false, "the game has no scene loader"};
             const bool opened = v.is_string() ? loader->open(v.get<std::string>()) : loader->open(v.get<int>());
             if (!opened) return {true, "(the game could not open it; see the log)"};
             return {};
         }},
        {"expect", {}, check_expectation, false,
         [](R& r, const S& step, Scene*) -> Outcome {
             const std::vector<std::string> wrong = r.mismatches(step.value);
             if (wrong.empty()) return {};
             return {false, joined(wrong)};
         }},
        {"until",
         {{"timeout",
           [](S& step, const json& option) -> std::string {
               if (!is_finite_number(option) || option.get<double>() <= 0.0 || option.get<double>() > max_step_seconds)
                   return "\"timeout\" is a number of seconds above 0, up to 1000000, not " + option.dump();
               step.timeout = option.get<double>();
               return {};
           }}},
         check_expectation, false, [](R& r, const S& step, Scene*) { return r.until(step); }},
        {"run", {},
         [](const json& v) -> std::string {
             if (is_finite_number(v) && v.get<double>() >= 0.0 && v.get<double>() <= max_step_seconds) return {};
             return "expected seconds from 0 to 1000000, found " + v.dump();
         },
         false, [](R& r, const S& step, Scene*) { return r.run_frames(r.frames_for(step.value.get<double>())); }},
        {"frames", {},
         [](const json& v) -> std::string {
             if (is_int32(v) && v.get<int>() >= 0) return {};
             return "expected a whole number of frames from 0 up, found " + v.dump();
         },
         false, [](R& r, const S& step, Scene*) { return r.run_frames(step.value.get<int>()); }},
        {"axes", {},
         [](const json& v) {
             return check_map(v, "axes", [](const json& x) {
                 return is_finite_number(x) && std::abs(x.get<double>()) <= 1.0
                            ? std::string()
                            : "an axis takes a number from -1 to 1, not " + x.dump();
             });
         },
         false,
         [](R& r, const S& step, Scene*) -> Outcome {
             for (const auto& [axis, value] : step.value.items()) r.engine_.input().hold_axis(axis, value.get<float>());
             return {};
         }},
        {"ads", {},
         [](const json& v) {
             platform::AdNetworkSettings scratch;
             return platform::apply_ad_settings(scratch, v);
         },
         false,
         [](R& r, const S& step, Scene*) -> Outcome {
             auto* ads = r.engine_.service<platform::AdService>();
             if (!ads) return {false, "the game has no ad service"};
             platform::AdNetworkSettings settings = ads->network();
             platform::apply_ad_settings(settings, step.value);
             ads->set_network(std::move(settings));
             return {};
         }},
        {"autopilot", {},
         [](const json& v) -> std::string {
             if (!v.is_array()) return "expected a list of seats, found " + v.dump();
             for (const json& seat : v)
                 if (seat != "player1" && seat != "player2") return "a seat is \"player1\" or \"player2\", not " + seat.dump();
             return {};
         },
         false,
         [](R& r, const S& step, Scene*) -> Outcome {
             auto* pilot = r.engine_.service<vehicles::Autopilot>();
             if (!pilot) pilot = &r.engine_.add_service(std::make_unique<vehicles::Autopilot>(r.engine_));
             std::vector<std::string> seats;
             for (const json& seat : step.value) seats.push_back(seat.get<std::string>());
             pilot->set_seats(std::move(seats));
             return {};
         }},
        {"press", {},
         [](const json& v) -> std::string {
             if (v.is_string() && !v.get<std::string>().empty()) return {};
             return "expected the name of a button's object, found " + v.dump();
         },
         true,
         [](R& r, const S& step, Scene* in) -> Outcome {
             Scene& scene = *in;
             const std::string object_name = step.value.get<std::string>();
             platform::SceneObject* object = scene.find(object_name);
             if (!object)
                 return {false, "expected a button \"" + object_name + "\", found no such object in scene \"" + scene.name() + "\""};
             auto* button = object->get<platform::Button>();
             // A toggle is pressed as a tap flips it.
             if (auto* toggle = button ? nullptr : object->get<platform::Toggle>()) {
                 bool pressed = false;
                 r.engine_.run_between_frames([&] { pressed = toggle->press(); });
                 if (!pressed) return {false, "expected \"" + object_name + "\" shown, found it inactive"};
                 return {};
             }
             if (!button) return {false, "expected a button on \"" + object_name + "\", found none"};
             if (!object->active_in_hierarchy()) return {false, "expected \"" + object_name + "\" shown, found it inactive"};
             if (!button->pressable) return {false, "expected \"" + object_name + "\" pressable, found it not pressable"};
             if (const platform::Widget* cover = button->covered_by())
                 return {false, "expected \"" + object_name + "\" uncovered, found it under \"" + cover->object().path() + "\""};
             bool pressed = false;
             r.engine_.run_between_frames([&] { pressed = button->press(); });
             if (!pressed) return {false, "expected \"" + object_name + "\" to take the press, found it refused"};
             return {};
         }},
        {"release", {},
         [](const json& v) -> std::string {
             if (v.is_string() && !v.get<std::string>().empty()) return {};
             return "expected the name of a button's object, found " + v.dump();
         },
         true,
         [](R& r, const S& step, Scene* in) -> Outcome {
             const std::string object_name = step.value.get<std::string>();
             platform::SceneObject* object = in->find(object_name);
             auto* button = object ? object->get<platform::Button>() : nullptr;
             if (!button) return {false, "expected a button on \"" + object_name + "\", found none"};
             bool released = false;
             r.engine_.run_between_frames([&] { released = button->release(); });
             if (!released) return {false, "expected \"" + object_name + "\" held, found it not held"};
             return {};
         }},
        {"touch", {}, check_touches, true,
         [](R& r, const S& step, Scene* in) -> Outcome {
             // Fingers as a device's event pump would bring them: they act in the next frame.
             const platform::Vec2 screen = platform::screen(r.engine_).size();
             for (const auto& [key, where] : step.value.items()) {
                 const int finger = *finger_id(key);
                 if (where.is_null()) {
                     const auto down = r.fingers_down_.find(finger);
                     if (down == r.fingers_down_.end()) return {false, "expected finger " + key + " down, found it up"};
                     r.feed_touch(finger, platform::TouchPhase::Up, down->second);
                     r.fingers_down_.erase(down);
                     continue;
                 }
                 platform::Vec2 at;
                 if (where.is_array()) {
                     at = platform::Vec2(where[0].get<float>(), where[1].get<float>());
                 } else {
                     const std::string name = where.get<std::string>();
                     platform::SceneObject* object = in->find(name);
                     const platform::Widget* widget = object ? object->get<platform::Widget>() : nullptr;
                     if (!widget) return {false, "expected a widget on \"" + name + "\", found none"};
                     if (!object->active_in_hierarchy()) return {false, "expected \"" + name + "\" shown, found it inactive"};
                     // The middle of the widget as its player sees it, through its canvas's turn.
                     at = platform::canvas_transform_of(*widget).to_pixels((widget->anchor_min + widget->anchor_max) * 0.5f,
                                                                           screen);
                 }
                 r.feed_touch(finger, r.fingers_down_.contains(finger) ? platform::TouchPhase::Move : platform::TouchPhase::Down, at);
                 r.fingers_down_[finger] = at;
             }
             return {};
         }},
        {"key", {},
         [](const json& v) -> std::string {
             if (v.is_string() && !v.get<std::string>().empty()) return {};
             return "expected a key's name, such as \"Escape\" or \"P\", found " + v.dump();
         },
         false,
         [](R& r, const S& step, Scene*) -> Outcome {
             // A press and its release, as a keyboard brings them: they act in the next frame.
             if (!r.key_feeder_) return {false, "a key needs a window: a headless run has no keyboard"};
             if (std::string why = r.key_feeder_(step.value.get<std::string>()); !why.empty()) return {false, why};
             return {};
         }},
        {"call",
         {{"arg",
           [](S& step, const json& option) -> std::string {
               if (!option.is_string() && !is_int32(option)) return "\"arg\" is a string or a whole number, not " + option.dump();
               step.arg = option;
               return {};
           }}},
         check_ref, true,
         [](R& r, const S& step, Scene* in) -> Outcome {
             Scene& scene = *in;
             const MemberRef ref = *parse_ref(step.value.get<std::string>());
             std::string why;
             platform::Component* c = find_component(scene, ref, why);
             if (!c) return {false, why};
             const platform::ArgKind kind = step.arg.is_string() ? platform::ArgKind::String
                                            : step.arg.is_null() ? platform::ArgKind::None
                                                                 : platform::ArgKind::Int;
             const platform::OperationInfo* op = c->type_info().find_operation(ref.member, kind);
             if (!op) return {false, ref.class_name + " has no operation " + ref.member};
             if (op->arg != kind) {
                 return {false, ref.class_name + "." + ref.member + " takes " + std::string(platform::kind_name(op->arg)) +
                                    " argument, found " + (step.arg.is_null() ? "none" : step.arg.dump())};
             }
             platform::OperationArg arg;
             if (kind == platform::ArgKind::String) arg = step.arg.get<std::string>();
             if (kind == platform::ArgKind::Int) arg = step.arg.get<int>();
             r.engine_.run_between_frames([&] { op->call(*c, arg); });
             return {};
         }},
        {"screenshot", {},
         [](const json& v) -> std::string {
             if (v.is_string() && !v.get<std::string>().empty()) return {};
             return "expected the PNG file to write, found " + v.dump();
         },
         false,
         [](R& r, const S& step, Scene*) -> Outcome {
             // The same line either way, so a windowed run prints what a headless one does.
             if (!r.screenshooter_) return {};
             if (std::string why = r.screenshooter_(step.value.get<std::string>()); !why.empty()) return {false, why};
             return {};
         }},
        {"set", {}, check_set_map, true,
         [](R&, const S& step, Scene* in) -> Outcome {
             Scene& scene = *in;
             for (const auto& [text, value] : step.value.items()) {
                 const MemberRef ref = *parse_ref(text);
                 std::string why;
                 platform::Component* c = find_component(scene, ref, why);
                 if (!c) return {false, why};
                 const platform::FieldInfo* field = c->type_info().find_field(ref.member);
                 if (!field) return {false, ref.class_name + " has no field " + ref.member};
                 std::optional<platform::FieldValue> converted = to_field_value(value, field->kind, scene, why);
                 if (!converted) return {false, text + ": " + why};
                 if (!field->set(*c, *converted)) return {false, text + ": cannot hold " + value.dump()};
             }
             return {};
         }},
    };
    return table;
}

// The expectations of "expect" and "until". To add one, add its entry here.
const std::vector<ExpectationKind>& ScriptRunner::expectation_table() {
    using R = ScriptRunner;
    using Scene = platform::Scene;
    using Wrong = std::vector<std::string>;
    // active, pressable, covered and label name objects by name or path.
    static constexpr auto each_object = [](Scene& scene, std::string_view key, const json& v, Wrong& wrong,
                                           auto&& compare) {
        for (const auto& [object_name, x] : v.items()) {
            platform::SceneObject* object = scene.find(object_name);
            const std::string what = std::string(key) + "." + object_name + " expected " + x.dump() + ", found ";
            if (!object) {
                wrong.push_back(what + "no such object in scene \"" + scene.name() + "\"");
                continue;
            }
            if (std::optional<std::string> found = compare(*object, x)) wrong.push_back(what + *found);
        }
    };
    static const std::vector<ExpectationKind> table = {
        {"faster_than",
         [](const json& v) {
             return check_map(v, "seats", [](const json& x) {
                 return is_finite_number(x) ? std::string() : "expected km/h, found " + x.dump();
             });
         },
         true,
         [](const R&, Scene* scene, std::string_view, const json& v, Wrong& wrong) {
             // A seat's car: the active one of its tag that drives.
             for (const auto& [seat, x] : v.items()) {
                 const std::string tag = seat;  // a name the lambda below may capture
                 const platform::Drive* car = nullptr;
                 scene->for_each_object([&](platform::SceneObject& o) {
                     if (car || o.tag() != tag || !o.active_in_hierarchy()) return;
                     if (auto* c = o.get<platform::Drive>(); c && c->enabled()) car = c;
                 });
                 char found[64];
                 std::snprintf(found, sizeof found, "%.1f km/h", car ? car->speed() : 0.0f);
                 if (!car)
                     wrong.push_back("faster_than." + tag + " expected a car, found none");
                 else if (!(car->speed() > x.get<float>()))
                     wrong.push_back("faster_than." + tag + " expected above " + x.dump() + " km/h, found " + found);
             }
         }},
        {"scene", check_scene_target, false,
         [](const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
             const platform::Scene* scene = r.engine_.scene();
             const bool same = scene && (v.is_string() ? scene->name() == v.get<std::string>() : scene->build_index() == v.get<int>());
             if (!same) wrong.push_back("scene expected " + v.dump() + ", found " + describe_scene(scene));
         }},
        {"time_scale",
         [](const json& v) -> std::string { return is_finite_number(v) ? "" : "expected a number, found " + v.dump(); },
         false,
         [](const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
             const double found = r.engine_.clock().time_scale();
             if (std::abs(found - v.get<double>()) > float_tolerance)
                 wrong.push_back("time_scale expected " + v.dump() + ", found " + platform::describe_value(static_cast<float>(found)));
         }},
        {"keys", [](const json& v) { return check_map(v, "store keys", check_store_key_value); }, false,
         [](const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
             for (const auto& [k, x] : v.items()) {
                 if (x.is_string()) {
                     const std::string found = r.engine_.store().get_string(k);
                     if (found != x.get<std::string>()) wrong.push_back("keys." + k + " expected " + x.dump() + ", found " + json(found).dump());
                 } else {
                     const int found = r.engine_.store().get_int(k);
                     if (found != x.get<int>()) wrong.push_back("keys." + k + " expected " + x.dump() + ", found " + std::to_string(found));
                 }
             }
         }},
        {"fields", check_field_map, true,
         [](const R&, Scene* in, std::string_view, const json& v, Wrong& wrong) {
             Scene& scene = *in;
             for (const auto& [text, x] : v.items()) {
                 const MemberRef ref = *parse_ref(text);
                 std::string why;
                 platform::Component* c = find_component(scene, ref, why);
                 const platform::FieldInfo* field = c ? c->type_info().find_field(ref.member) : nullptr;
                 // Every component can be read for its enabled flag, as the inspector shows it.
                 if (c && !field && ref.member == "enabled") {
                     if (!x.is_boolean() || c->enabled() != x.get<bool>())
                         wrong.push_back("fields." + text + " expected " + x.dump() + ", found " + (c->enabled() ? "true" : "false"));
                     continue;
                 }
                 if (c && !field) why = ref.class_name + " has no field " + ref.member;
                 if (!field) {
                     wrong.push_back("fields." + text + " expected " + x.dump() + ", found " + why);
                     continue;
                 }
                 const platform::FieldValue found = field->get(*c);
                 if (!same_value(found, x)) wrong.push_back("fields." + text + " expected " + x.dump() + ", found " + platform::describe_value(found));
             }
         }},
        // A number field between two bounds: a measurement that varies a little from build to build.
        {"within", check_range_map, true,
         [](const R&, Scene* in, std::string_view, const json& v, Wrong& wrong) {
             for (const auto& [text, range] : v.items()) {
                 const std::string what = "within." + text + " expected from " + range[0].dump() + " to " + range[1].dump() + ", found ";
                 std::string why;
                 platform::Component* c = nullptr;
                 const platform::FieldInfo* field = find_field(*in, *parse_ref(text), c, why);
                 if (!field) {
                     wrong.push_back(what + why);
                     continue;
                 }
                 const platform::FieldValue found = field->get(*c);
                 double number = 0.0;
                 if (const auto* f = std::get_if<float>(&found)) number = *f;
                 else if (const auto* i = std::get_if<int>(&found)) number = *i;
                 else {
                     wrong.push_back(what + "a field of kind " + std::string(platform::kind_name(platform::kind_of(found))));
                     continue;
                 }
                 // A NaN is in no range.
                 if (!(number >= range[0].get<double>() && number <= range[1].get<double>()))
                     wrong.push_back(what + platform::describe_value(found));
             }
         }},
        {"label",
         [](const json& v) {
             return check_map(v, "labels", [](const json& x) {
                 return x.is_string() ? std::string() : "expected the label's text, found " + x.dump();
             });
         },
         true,
         [](const R&, Scene* in, std::string_view key, const json& v, Wrong& wrong) {
             Scene& scene = *in;
             each_object(scene, key, v, wrong, [](platform::SceneObject& object, const json& x) -> std::optional<std::string> {
                 std::optional<std::string> text;
                 if (auto* label = object.get<platform::TextLabel>()) text = label->text;
                 else if (auto* button = object.get<platform::Button>()) text = button->text;
                 if (!text) return "no label";
                 if (*text != x.get<std::string>()) return json(*text).dump();
                 return std::nullopt;
             });
         }},
        {"active", check_flags, true,
         [](const R&, Scene* in, std::string_view key, const json& v, Wrong& wrong) {
             Scene& scene = *in;
             each_object(scene, key, v, wrong, [](platform::SceneObject& object, const json& x) -> std::optional<std::string> {
                 if (object.active_in_hierarchy() == x.get<bool>()) return std::nullopt;
                 return object.active_in_hierarchy() ? "true" : "false";
             });
         }},
        {"pressable", check_flags, true,
         [](const R&, Scene* in, std::string_view key, const json& v, Wrong& wrong) {
             Scene& scene = *in;
             each_object(scene, key, v, wrong, [](platform::SceneObject& object, const json& x) -> std::optional<std::string> {
                 auto* button = object.get<platform::Button>();
                 if (!button) return "no button";
                 if (button->pressable == x.get<bool>()) return std::nullopt;
                 return button->pressable ? "true" : "false";
             });
         }},
        // Whether a shown blocking panel (a lock, a sold mark) lies over the button and takes its presses.
        {"covered", check_flags, true,
         [](const R&, Scene* in, std::string_view key, const json& v, Wrong& wrong) {
             Scene& scene = *in;
             each_object(scene, key, v, wrong, [](platform::SceneObject& object, const json& x) -> std::optional<std::string> {
                 auto* button = object.get<platform::Button>();
                 if (!button) return "no button";
                 const platform::Widget* cover = button->covered_by();
                 if ((cover != nullptr) == x.get<bool>()) return std::nullopt;
                 return cover ? "true (under \"" + cover->object().path() + "\")" : "false";
             });
         }},
        {"log", [](const json& v) -> std::string { return v.is_string() ? "" : "expected a log line, found " + v.dump(); }, false,
         [](const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
             if (!r.log_lines_.contains(v.get<std::string>())) wrong.push_back("log expected the line " + v.dump() + ", found no such line");
         }},
        // Lines that were written in this order, others between them allowed.
        {"log_order",
         [](const json& v) -> std::string {
             if (v.is_array() && !v.empty() && std::all_of(v.begin(), v.end(), [](const json& l) { return l.is_string(); })) return {};
             return "expected a list of log lines, found " + v.dump();
         },
         false,
         [](const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
             auto at = r.log_order_.begin();
             for (const json& line : v) {
                 at = std::find(at, r.log_order_.end(), line.get<std::string>());
                 if (at == r.log_order_.end()) {
                     wrong.push_back("log_order expected " + line.dump() + " after the lines before it, found it " +
                                     (r.log_lines_.contains(line.get<std::string>()) ? "only earlier" : "nowhere"));
                     return;
                 }
                 ++at;
             }
         }},
        {"orientation",
         [](const json& v) -> std::string {
             if (v.is_string() && platform::orientation_from_name(v.get<std::string>())) return {};
             return "expected \"portrait\" or \"landscape-left\", found " + v.dump();
         },
         false,
         [](const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
             const std::string found(platform::orientation_name(platform::screen(r.engine_).orientation()));
             if (found != v.get<std::string>()) wrong.push_back("orientation expected " + v.dump() + ", found " + json(found).dump());
         }},
        {"quality",
         [](const json& v) -> std::string { return is_int32(v) ? "" : "expected a graphics quality level, found " + v.dump(); },
         false,
         [](const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
             const int found = platform::graphics_quality(r.engine_).level();
             if (found != v.get<int>()) wrong.push_back("quality expected " + v.dump() + ", found " + std::to_string(found));
         }},
    };
    return table;
}

}  // namespace splitrace::app
