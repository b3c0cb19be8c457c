#include "app/script_runner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>

#include "platform/ad_service.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/graphics_quality.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/text_label.h"
#include "platform/toggle.h"
#include "vehicles/autopilot.h"

namespace splitrace::app {

using json = nlohmann::ordered_json;

namespace {

constexpr double float_tolerance = 1e-4;  // scripts write decimals; fields are 32-bit floats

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

std::string check_expectation(const json& e) {
    if (!e.is_object() || e.empty()) return "expected an object of expectations, found " + e.dump();
    for (const auto& [key, v] : e.items()) {
        std::string why;
        if (key == "scene") {
            if (!v.is_string() && !(is_int32(v) && v.get<int>() >= 0)) why = "expected a scene name or build index, found " + v.dump();
        } else if (key == "time_scale") {
            if (!is_finite_number(v)) why = "expected a number, found " + v.dump();
        } else if (key == "keys") {
            why = check_map(v, "store keys", [](const json& x) {
                return is_int32(x) || x.is_string() ? std::string() : "expected a whole number or a string, found " + x.dump();
            });
        } else if (key == "fields") {
            why = check_map(v, "fields", check_field_value);
            if (why.empty())
                for (const auto& [name, x] : v.items())
                    if (!parse_ref(name)) why = "\"" + name + "\" is not \"Class.field\" or \"Object:Class.field\"";
        } else if (key == "label") {
            why = check_map(v, "labels", [](const json& x) {
                return x.is_string() ? std::string() : "expected the label's text, found " + x.dump();
            });
        } else if (key == "active" || key == "pressable") {
            why = check_map(v, "objects", [](const json& x) {
                return x.is_boolean() ? std::string() : "expected true or false, found " + x.dump();
            });
        } else if (key == "log") {
            if (!v.is_string()) why = "expected a log line, found " + v.dump();
        } else if (key == "orientation") {
            if (!v.is_string() || !platform::orientation_from_name(v.get<std::string>()))
                why = "expected \"portrait\" or \"landscape-left\", found " + v.dump();
        } else if (key == "quality") {
            if (!is_int32(v)) why = "expected a graphics quality level, found " + v.dump();
        } else {
            why = "unknown expectation \"" + key + "\"";
        }
        if (!why.empty()) return key + ": " + why;
    }
    return {};
}

std::string check_step(ScriptStep& step, const json& raw) {
    const json& v = step.value;
    const std::string& name = step.name;
    for (const auto& [key, option] : raw.items()) {
        if (key == name || key == "comment") continue;
        if (key == "arg" && name == "call") {
            if (!option.is_string() && !is_int32(option)) return "\"arg\" is a string or a whole number, not " + option.dump();
            step.arg = option;
        } else if (key == "timeout" && name == "until") {
            if (!is_finite_number(option) || option.get<double>() <= 0.0)
                return "\"timeout\" is a number of seconds above 0, not " + option.dump();
            step.timeout = option.get<double>();
        } else {
            return "unknown option \"" + key + "\"";
        }
    }
    if (name == "keys") {
        return check_map(v, "store keys", [](const json& x) {
            return is_int32(x) || x.is_string() ? std::string() : "a key takes a whole number or a string, not " + x.dump();
        });
    }
    if (name == "scene") {
        if (v.is_string() || (is_int32(v) && v.get<int>() >= 0)) return {};
        return "expected a scene name or build index, found " + v.dump();
    }
    if (name == "call") return check_ref(v);
    if (name == "set") {
        if (std::string why = check_map(v, "fields", check_field_value); !why.empty()) return why;
        for (const auto& [field, x] : v.items())
            if (!parse_ref(field)) return "\"" + field + "\" is not \"Class.field\" or \"Object:Class.field\"";
        return {};
    }
    if (name == "press") {
        if (v.is_string() && !v.get<std::string>().empty()) return {};
        return "expected the name of a button's object, found " + v.dump();
    }
    if (name == "axes") {
        return check_map(v, "axes", [](const json& x) {
            return is_finite_number(x) && std::abs(x.get<double>()) <= 1.0 ? std::string()
                                                                           : "an axis takes a number from -1 to 1, not " + x.dump();
        });
    }
    if (name == "autopilot") {
        if (!v.is_array()) return "expected a list of seats, found " + v.dump();
        for (const json& seat : v)
            if (seat != "player1" && seat != "player2") return "a seat is \"player1\" or \"player2\", not " + seat.dump();
        return {};
    }
    if (name == "ads") {
        platform::AdNetworkSettings scratch;
        return platform::apply_ad_settings(scratch, v);
    }
    if (name == "run") {
        if (is_finite_number(v) && v.get<double>() >= 0.0) return {};
        return "expected seconds from 0 up, found " + v.dump();
    }
    if (name == "frames") {
        if (is_int32(v) && v.get<int>() >= 0) return {};
        return "expected a whole number of frames from 0 up, found " + v.dump();
    }
    if (name == "expect" || name == "until") return check_expectation(v);
    return "unknown step \"" + name + "\"";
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

LoadedScript load_script(const std::filesystem::path& file) {
    LoadedScript loaded;
    loaded.script.file = file;
    const auto fault = [&](const std::string& what) {
        loaded.error = "script " + file.string() + ": " + what;
        loaded.script.steps.clear();
        return loaded;
    };
    std::ifstream in(file);
    if (!in) return fault("cannot be read");
    json root;
    try {
        root = json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        return fault(std::string("not JSON: ") + e.what());
    }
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
        step.value = raw.begin().value();
        step.text = raw.dump();
        if (std::string why = check_step(step, raw); !why.empty()) return fault(where + " (" + step.name + "): " + why);
        loaded.script.steps.push_back(std::move(step));
    }
    return loaded;
}

ScriptRunner::ScriptRunner(platform::Engine& engine, float frame_time, std::ostream& out)
    : engine_(engine), frame_time_(frame_time), out_(out) {
    log_sink_ = engine_.log().add_sink([this](std::string_view line) { log_lines_.emplace(line); });
}

ScriptRunner::~ScriptRunner() {
    engine_.log().remove_sink(log_sink_);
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
        Outcome outcome;
        if (stopped_) {
            outcome = {false, "the run was interrupted"};
        } else if (engine_.quit_requested()) {
            outcome = {false, "the game has quit (status " + std::to_string(engine_.exit_code()) + ")"};
        } else {
            outcome = run_step(step);
        }
        out_ << "[" << number << "] " << step.text << ": " << (outcome.ok ? "ok" : "FAILED");
        if (!outcome.detail.empty()) out_ << (outcome.ok ? " " : ": ") << outcome.detail;
        out_ << std::endl;
        if (!outcome.ok) {
            ++failed;
            break;
        }
        ++passed;
    }
    out_ << passed << " passed, " << failed << " failed" << std::endl;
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
        std::vector<std::string> wrong = mismatches(step.value);
        const std::string elapsed = frames_text(i) + " (" + seconds_text(i * static_cast<double>(frame_time_)) + ")";
        if (wrong.empty()) return {true, "after " + elapsed};
        std::string found;
        for (const std::string& w : wrong) found += (found.empty() ? "" : "; ") + w;
        if (i >= limit) return {false, "timed out after " + elapsed + ": " + found};
        if (!frame()) {
            wrong = mismatches(step.value);
            if (wrong.empty()) return {true, "after " + frames_text(i + 1)};
            return {false, (stopped_ ? "interrupted" : "the game quit (status " + std::to_string(engine_.exit_code()) + ")") +
                               std::string(" after ") + elapsed + ": " + found};
        }
    }
}

ScriptRunner::Outcome ScriptRunner::run_step(const ScriptStep& step) {
    const json& v = step.value;
    const std::string& name = step.name;
    platform::Scene* scene = engine_.scene();

    if (name == "keys") {
        for (const auto& [key, value] : v.items()) {
            if (value.is_string())
                engine_.store().set_string(key, value.get<std::string>());
            else
                engine_.store().set_int(key, value.get<int>());
        }
        return {};
    }
    if (name == "scene") {
        auto* loader = engine_.service<platform::SceneLoader>();
        if (!loader) return {false, "the game has no scene loader"};
        const bool opened = v.is_string() ? loader->open(v.get<std::string>()) : loader->open(v.get<int>());
        if (!opened) return {true, "(the game could not open it; see the log)"};
        return {};
    }
    if (name == "expect") {
        std::vector<std::string> wrong = mismatches(v);
        if (wrong.empty()) return {};
        std::string found;
        for (const std::string& w : wrong) found += (found.empty() ? "" : "; ") + w;
        return {false, found};
    }
    if (name == "until") return until(step);
    if (name == "run") return run_frames(frames_for(v.get<double>()));
    if (name == "frames") return run_frames(v.get<int>());
    if (name == "axes") {
        for (const auto& [axis, value] : v.items()) engine_.input().hold_axis(axis, value.get<float>());
        return {};
    }
    if (name == "ads") {
        auto* ads = engine_.service<platform::AdService>();
        if (!ads) return {false, "the game has no ad service"};
        platform::AdNetworkSettings settings = ads->network();
        platform::apply_ad_settings(settings, v);
        ads->set_network(std::move(settings));
        return {};
    }
    if (name == "autopilot") {
        auto* pilot = engine_.service<vehicles::Autopilot>();
        if (!pilot) {
            pilot = &engine_.add_service(std::make_unique<vehicles::Autopilot>(engine_));
        }
        std::vector<std::string> seats;
        for (const json& seat : v) seats.push_back(seat.get<std::string>());
        pilot->set_seats(std::move(seats));
        return {};
    }

    if (!scene) return {false, "no scene is open"};
    if (name == "press") {
        const std::string object_name = v.get<std::string>();
        platform::SceneObject* object = scene->find(object_name);
        if (!object) return {false, "expected a button \"" + object_name + "\", found no such object in scene \"" + scene->name() + "\""};
        auto* button = object->get<platform::Button>();
        // A toggle is pressed as a tap flips it.
        if (auto* toggle = button ? nullptr : object->get<platform::Toggle>()) {
            bool pressed = false;
            engine_.run_between_frames([&] { pressed = toggle->press(); });
            if (!pressed) return {false, "expected \"" + object_name + "\" shown, found it inactive"};
            return {};
        }
        if (!button) return {false, "expected a button on \"" + object_name + "\", found none"};
        if (!object->active_in_hierarchy()) return {false, "expected \"" + object_name + "\" shown, found it inactive"};
        if (!button->pressable) return {false, "expected \"" + object_name + "\" pressable, found it not pressable"};
        bool pressed = false;
        engine_.run_between_frames([&] { pressed = button->press(); });
        if (!pressed) return {false, "expected \"" + object_name + "\" to take the press, found it refused"};
        return {};
    }
    if (name == "call") {
        const MemberRef ref = *parse_ref(v.get<std::string>());
        std::string why;
        platform::Component* c = find_component(*scene, ref, why);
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
        engine_.run_between_frames([&] { op->call(*c, arg); });
        return {};
    }
    if (name == "set") {
        for (const auto& [text, value] : v.items()) {
            const MemberRef ref = *parse_ref(text);
            std::string why;
            platform::Component* c = find_component(*scene, ref, why);
            if (!c) return {false, why};
            const platform::FieldInfo* field = c->type_info().find_field(ref.member);
            if (!field) return {false, ref.class_name + " has no field " + ref.member};
            std::optional<platform::FieldValue> converted = to_field_value(value, field->kind, *scene, why);
            if (!converted) return {false, text + ": " + why};
            if (!field->set(*c, *converted)) return {false, text + ": cannot hold " + value.dump()};
        }
        return {};
    }
    return {false, "unknown step"};  // load_script lets none through
}

std::vector<std::string> ScriptRunner::mismatches(const json& e) const {
    std::vector<std::string> wrong;
    platform::Scene* scene = engine_.scene();
    const auto no_scene = [&] { wrong.push_back("no scene is open"); };
    for (const auto& [key, v] : e.items()) {
        if (key == "scene") {
            const bool same = scene && (v.is_string() ? scene->name() == v.get<std::string>() : scene->build_index() == v.get<int>());
            if (!same) wrong.push_back("scene expected " + v.dump() + ", found " + describe_scene(scene));
        } else if (key == "time_scale") {
            const double found = engine_.clock().time_scale();
            if (std::abs(found - v.get<double>()) > float_tolerance)
                wrong.push_back("time_scale expected " + v.dump() + ", found " + platform::describe_value(static_cast<float>(found)));
        } else if (key == "keys") {
            for (const auto& [k, x] : v.items()) {
                if (x.is_string()) {
                    const std::string found = engine_.store().get_string(k);
                    if (found != x.get<std::string>()) wrong.push_back("keys." + k + " expected " + x.dump() + ", found " + json(found).dump());
                } else {
                    const int found = engine_.store().get_int(k);
                    if (found != x.get<int>()) wrong.push_back("keys." + k + " expected " + x.dump() + ", found " + std::to_string(found));
                }
            }
        } else if (key == "log") {
            if (!log_lines_.contains(v.get<std::string>())) wrong.push_back("log expected the line " + v.dump() + ", found no such line");
        } else if (key == "orientation") {
            const std::string found(platform::orientation_name(platform::screen(engine_).orientation()));
            if (found != v.get<std::string>()) wrong.push_back("orientation expected " + v.dump() + ", found " + json(found).dump());
        } else if (key == "quality") {
            const int found = platform::graphics_quality(engine_).level();
            if (found != v.get<int>()) wrong.push_back("quality expected " + v.dump() + ", found " + std::to_string(found));
        } else if (!scene) {
            no_scene();
        } else if (key == "fields") {
            for (const auto& [text, x] : v.items()) {
                const MemberRef ref = *parse_ref(text);
                std::string why;
                platform::Component* c = find_component(*scene, ref, why);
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
        } else {
            for (const auto& [object_name, x] : v.items()) {
                platform::SceneObject* object = scene->find(object_name);
                const std::string what = key + "." + object_name + " expected " + x.dump() + ", found ";
                if (!object) {
                    wrong.push_back(what + "no such object in scene \"" + scene->name() + "\"");
                    continue;
                }
                if (key == "active") {
                    if (object->active_in_hierarchy() != x.get<bool>())
                        wrong.push_back(what + (object->active_in_hierarchy() ? "true" : "false"));
                } else if (key == "pressable") {
                    auto* button = object->get<platform::Button>();
                    if (!button)
                        wrong.push_back(what + "no button");
                    else if (button->pressable != x.get<bool>())
                        wrong.push_back(what + (button->pressable ? "true" : "false"));
                } else if (key == "label") {
                    std::optional<std::string> text;
                    if (auto* label = object->get<platform::TextLabel>()) text = label->text;
                    else if (auto* button = object->get<platform::Button>()) text = button->text;
                    if (!text)
                        wrong.push_back(what + "no label");
                    else if (*text != x.get<std::string>())
                        wrong.push_back(what + json(*text).dump());
                }
            }
        }
    }
    return wrong;
}

}  // namespace splitrace::app
