// What "expect" and "until" check: the table of expectations, and for each the check of its value
// and its comparison with the game.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/script_tables.h"
#include "platform/button.h"
#include "platform/clock.h"
#include "platform/drive.h"
#include "platform/engine.h"
#include "platform/graphics_quality.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/text_label.h"
#include "platform/widget.h"

namespace splitrace::app {

using namespace script_detail;

namespace {

using Wrong = Mismatches;

// --- the checks of the expectations' values

std::string check_speeds(const json& v) {
    // The lambda follows the convention shared by the checks in this file: an empty string accepts
    // the value, other text says why the script is refused. compare_faster_than later calls
    // get<float> on the value without testing its kind, so that is settled here.
    return check_map(v, "seats", [](const json& x) {
        return is_finite_number(x) ? std::string() : "expected km/h, found " + x.dump();
    });
}

// Used for time_scale, whose comparison reads the value with get<double>; the JSON library throws
// there on a value that is not a number.
std::string check_number(const json& v) {
    return is_finite_number(v) ? "" : "expected a number, found " + v.dump();
}

// Expectations::keys takes a value that is not a string for an int, so it depends on this check
// for which kinds get through.
std::string check_store_keys(const json& v) { return check_map(v, "store keys", check_store_key_value); }

// label_differs reads the value with get<std::string>, which throws on another kind, so a number
// or null has to be refused at load.
std::string check_labels(const json& v) {
    return check_map(v, "labels", [](const json& x) {
        return x.is_string() ? std::string() : "expected the label's text, found " + x.dump();
    });
}

std::string check_log_line(const json& v) { return v.is_string() ? "" : "expected a log line, found " + v.dump(); }

std::string check_log_lines(const json& v) {
    // The test for an empty list is needed because all_of is true over no elements; without it an
    // empty log_order would be accepted and would check nothing.
    if (v.is_array() && !v.empty() && std::all_of(v.begin(), v.end(), [](const json& l) { return l.is_string(); })) return {};
    return "expected a list of log lines, found " + v.dump();
}

std::string check_orientation(const json& v) {
    // The kind is tested first, since get<std::string> throws on a value that is not a string. A
    // name that orientation_from_name does not know is refused here, instead of becoming a
    // comparison that cannot hold.
    if (v.is_string() && platform::orientation_from_name(v.get<std::string>())) return {};
    return "expected \"portrait\" or \"landscape-left\", found " + v.dump();
}

std::string check_quality(const json& v) {
    // The level is read back with get<int>, so it has to fit in 32 bits.
    return is_int32(v) ? "" : "expected a graphics quality level, found " + v.dump();
}

// active, pressable, covered and label name objects by name or path.
template <class Compare>
void each_object(platform::Scene& scene, std::string_view key, const json& v, Wrong& wrong, Compare&& compare) {
    // A name that is not found counts as a mismatch and the loop goes on, so one failing step
    // reports all its objects. `compare` gets an object that exists, and returns nullopt when it
    // agrees or the words for what was found.
    for (const auto& item : v.items()) {
        const std::string& object_name = item.key();
        const json& x = item.value();
        platform::SceneObject* object = scene.find(object_name);
        // The wording is passed on as a callable, so that nothing is put together for an object
        // that agrees. An until compares again after every frame, where building such strings
        // would be wasted work.
        const auto what = [&] { return std::string(key) + "." + object_name + " expected " + x.dump() + ", found "; };
        if (!object) {
            wrong.add([&] { return what() + "no such object in scene \"" + scene.name() + "\""; });
            continue;
        }
        if (std::optional<std::string> found = compare(*object, x)) wrong.add([&] { return what() + *found; });
    }
}

// --- the comparisons that read only the scene

void compare_faster_than(platform::Scene* scene, const json& v, Wrong& wrong) {
    // A seat's car: the active one of its tag that drives.
    for (const auto& item : v.items()) {
        // The key is the tag of a seat's car and the value the speed in km/h it must exceed.
        const std::string& tag = item.key();
        const json& x = item.value();
        const platform::Drive* car = nullptr;
        // The walk over the objects is not cut short, so the test of `car` is what keeps the first
        // match when several objects share the tag. An object whose Drive is disabled is passed
        // over and the search goes on.
        scene->for_each_object([&](platform::SceneObject& o) {
            if (car || o.tag() != tag || !o.active_in_hierarchy()) return;
            if (auto* c = o.get<platform::Drive>(); c && c->enabled()) car = c;
        });
        // This reads through `car`, so it may run only in the branch below where a car was found.
        const auto found = [&] {
            char text[64];
            // One decimal is for reading only; the comparison uses the unrounded speed. A car at
            // 99.96 against a bound of 100 fails and is printed as 100.0 km/h.
            std::snprintf(text, sizeof text, "%.1f km/h", car->speed());
            return std::string(text);
        };
        // No car at all is a mismatch. The speed test is a negated greater-than, so a speed equal
        // to the bound fails, and so does a NaN.
        if (!car)
            wrong.add([&] { return "faster_than." + tag + " expected a car, found none"; });
        else if (!(car->speed() > x.get<float>()))
            wrong.add([&] { return "faster_than." + tag + " expected above " + x.dump() + " km/h, found " + found(); });
    }
}

// Each key refers to a member of a component. The component is looked up, then its field by
// reflection, and a failure at either stage becomes a mismatch with its reason in `why`, after
// which the next key is tried.
void compare_fields(platform::Scene& scene, const json& v, Wrong& wrong) {
    for (const auto& item : v.items()) {
        const std::string& text = item.key();
        const json& x = item.value();
        // The result is dereferenced without a test, which relies on check_field_map having
        // refused a malformed reference when the script was loaded.
        const MemberRef ref = *parse_ref(text);
        std::string why;
        platform::Component* c = find_component(scene, ref, why);
        const platform::FieldInfo* field = c ? c->type_info().find_field(ref.member) : nullptr;
        // Every component can be read for its enabled flag, as the inspector shows it.
        if (c && !field && ref.member == "enabled") {
            // is_boolean comes first so that get<bool> is not called on another kind, where it
            // would throw. A script that writes 1 for an enabled component gets a mismatch,
            // expected 1, found true.
            if (!x.is_boolean() || c->enabled() != x.get<bool>())
                wrong.add([&] { return "fields." + text + " expected " + x.dump() + ", found " + (c->enabled() ? "true" : "false"); });
            // Going on to the next key matters here: `field` is null, and the code below would
            // report the class as having no such field.
            continue;
        }
        // When the component itself is missing, `why` already holds the reason from find_component
        // and must not be overwritten.
        if (c && !field) why = ref.class_name + " has no field " + ref.member;
        if (!field) {
            wrong.add([&] { return "fields." + text + " expected " + x.dump() + ", found " + why; });
            continue;
        }
        // Past the test above `field` is set, and it is set only when a component was found, so
        // both pointers can be used.
        const platform::FieldValue found = field->get(*c);
        if (!same_value(found, x)) wrong.add([&] { return "fields." + text + " expected " + x.dump() + ", found " + platform::describe_value(found); });
    }
}

// A number field between two bounds: a measurement that varies a little from build to build.
void compare_within(platform::Scene& scene, const json& v, Wrong& wrong) {
    // A key is a reference to a field and its value a pair, lowest first, with both bounds
    // included.
    for (const auto& item : v.items()) {
        const std::string& text = item.key();
        const json& range = item.value();
        const auto what = [&] { return "within." + text + " expected from " + range[0].dump() + " to " + range[1].dump() + ", found "; };
        std::string why;
        platform::Component* c = nullptr;
        // find_field hands back the component through `c` as well, which is needed below to read
        // the field's value.
        const platform::FieldInfo* field = find_field(scene, *parse_ref(text), c, why);
        if (!field) {
            wrong.add([&] { return what() + why; });
            continue;
        }
        const platform::FieldValue found = field->get(*c);
        // Float and int fields both widen to double without loss, and the bounds are read as
        // doubles. A float field set to 0.1 becomes about 0.1000000015, so it lies just above an
        // upper bound written as 0.1; bounds need a little room.
        double number = 0.0;
        if (const auto* f = std::get_if<float>(&found)) number = *f;
        else if (const auto* i = std::get_if<int>(&found)) number = *i;
        else {
            // A field of another kind, such as a string, has no place in a range, so its kind is
            // named in the mismatch.
            wrong.add([&] { return what() + "a field of kind " + std::string(platform::kind_name(platform::kind_of(found))); });
            continue;
        }
        // A NaN is in no range.
        if (!(number >= range[0].get<double>() && number <= range[1].get<double>()))
            wrong.add([&] { return what() + platform::describe_value(found); });
    }
}

// Takes the text of the object's TextLabel, and falls back on its Button only when there is no
// label. An object with neither is a mismatch, told apart from one whose text is empty by the
// optional.
std::optional<std::string> label_differs(platform::SceneObject& object, const json& x) {
    std::optional<std::string> text;
    if (auto* label = object.get<platform::TextLabel>()) text = label->text;
    else if (auto* button = object.get<platform::Button>()) text = button->text;
    if (!text) return "no label";
    // Dumping the text as JSON quotes and escapes it, so it reads in the same form as the expected
    // value printed beside it.
    if (*text != x.get<std::string>()) return json(*text).dump();
    return std::nullopt;
}

std::optional<std::string> active_differs(platform::SceneObject& object, const json& x) {
    if (object.active_in_hierarchy() == x.get<bool>()) return std::nullopt;
    return object.active_in_hierarchy() ? "true" : "false";
}

// An object without a button is a mismatch even when the script expects false: not pressable is
// something said of a button that exists.
std::optional<std::string> pressable_differs(platform::SceneObject& object, const json& x) {
    auto* button = object.get<platform::Button>();
    if (!button) return "no button";
    if (button->pressable == x.get<bool>()) return std::nullopt;
    return button->pressable ? "true" : "false";
}

// Whether a shown blocking panel (a lock, a sold mark) lies over the button and takes its presses.
std::optional<std::string> covered_differs(platform::SceneObject& object, const json& x) {
    auto* button = object.get<platform::Button>();
    if (!button) return "no button";
    const platform::Widget* cover = button->covered_by();
    // Only whether there is a cover is compared; which widget it is appears in the message alone,
    // by its path.
    if ((cover != nullptr) == x.get<bool>()) return std::nullopt;
    return cover ? "true (under \"" + cover->object().path() + "\")" : "false";
}

}  // namespace

// Each expectation's comparison, with the runner's access.
struct ScriptRunner::Expectations {
    using R = ScriptRunner;
    using Scene = platform::Scene;

    static void faster_than(const R&, Scene* scene, std::string_view, const json& v, Wrong& wrong) {
        compare_faster_than(scene, v, wrong);
    }

    // A string is compared with the scene's name and a number with its build index. The scene is
    // read from the engine, and with none open the expectation fails with its own message, which
    // is why the table does not mark it as needing a scene.
    static void scene(const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
        const platform::Scene* scene = r.engine_.scene();
        const bool same = scene && (v.is_string() ? scene->name() == v.get<std::string>() : scene->build_index() == v.get<int>());
        if (!same) wrong.add([&] { return "scene expected " + v.dump() + ", found " + describe_scene(scene); });
    }

    static void time_scale(const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
        const double found = r.engine_.clock().time_scale();
        // A difference of exactly float_tolerance still passes. The narrowing to float is for the
        // wording and has no part in the comparison.
        if (std::abs(found - v.get<double>()) > float_tolerance)
            wrong.add([&] { return "time_scale expected " + v.dump() + ", found " + platform::describe_value(static_cast<float>(found)); });
    }

    static void keys(const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
        for (const auto& item : v.items()) {
            const std::string& k = item.key();
            const json& x = item.value();
            // The kind of the expected value chooses how the store is read: 5 is compared with
            // get_int and "5" with get_string.
            if (x.is_string()) {
                const std::string found = r.engine_.store().get_string(k);
                if (found != x.get<std::string>()) wrong.add([&] { return "keys." + k + " expected " + x.dump() + ", found " + json(found).dump(); });
            } else {
                const int found = r.engine_.store().get_int(k);
                if (found != x.get<int>()) wrong.add([&] { return "keys." + k + " expected " + x.dump() + ", found " + std::to_string(found); });
            }
        }
    }

    // The reference to the scene is taken without a test because the table marks this entry as
    // needing one, and ScriptRunner::compare does not call such an entry while no scene is open.
    // The other functions here that use `in` depend on the same flag.
    static void fields(const R&, Scene* in, std::string_view, const json& v, Wrong& wrong) { compare_fields(*in, v, wrong); }

    static void within(const R&, Scene* in, std::string_view, const json& v, Wrong& wrong) { compare_within(*in, v, wrong); }

    static void label(const R&, Scene* in, std::string_view key, const json& v, Wrong& wrong) {
        each_object(*in, key, v, wrong, label_differs);
    }

    static void active(const R&, Scene* in, std::string_view key, const json& v, Wrong& wrong) {
        each_object(*in, key, v, wrong, active_differs);
    }

    static void pressable(const R&, Scene* in, std::string_view key, const json& v, Wrong& wrong) {
        each_object(*in, key, v, wrong, pressable_differs);
    }

    static void covered(const R&, Scene* in, std::string_view key, const json& v, Wrong& wrong) {
        each_object(*in, key, v, wrong, covered_differs);
    }

    static void log(const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
        // The set holds whole lines, so the expected text must equal a complete line. A line
        // logged at any time since the runner was made counts, not just since the last step.
        if (!r.log_lines_.contains(v.get<std::string>())) wrong.add([&] { return "log expected the line " + v.dump() + ", found no such line"; });
    }

    // Lines that were written in this order, others between them allowed.
    static void log_order(const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
        // The cursor moves only forward through the log, past each line found. With a log of A, B,
        // A, the list [A, A] passes on the first and third lines, while [B, B] finds the second
        // line, then nothing after it, and is reported as "only earlier".
        auto at = r.log_order_.begin();
        for (const json& line : v) {
            at = std::find(at, r.log_order_.end(), line.get<std::string>());
            if (at == r.log_order_.end()) {
                wrong.add([&] { return "log_order expected " + line.dump() + " after the lines before it, found it " +
                                (r.log_lines_.contains(line.get<std::string>()) ? "only earlier" : "nowhere"); });
                // The cursor is at the end now, so the lines that follow in the list could not be
                // found either and would only add noise.
                return;
            }
            // Stepping past the match makes a line listed twice need two entries in the log.
            ++at;
        }
    }

    static void orientation(const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
        const std::string found(platform::orientation_name(platform::screen(r.engine_).orientation()));
        if (found != v.get<std::string>()) wrong.add([&] { return "orientation expected " + v.dump() + ", found " + json(found).dump(); });
    }

    static void quality(const R& r, Scene*, std::string_view, const json& v, Wrong& wrong) {
        const int found = platform::graphics_quality(r.engine_).level();
        if (found != v.get<int>()) wrong.add([&] { return "quality expected " + v.dump() + ", found " + std::to_string(found); });
    }
};

// The expectations of "expect" and "until". To add one, add its entry here.
const std::vector<ExpectationKind>& ScriptRunner::expectation_table() {
    using E = Expectations;
    // The columns are the name, the check made at load, whether a scene must be open, and the
    // comparison. A comparison that dereferences its scene must have true in the third column. The
    // table is built once and lives until the program ends, so the pointers find_expectation gives
    // out stay valid.
    static const std::vector<ExpectationKind> table = {
        {"faster_than", check_speeds, true, E::faster_than},
        {"scene", check_scene_target, false, E::scene},
        {"time_scale", check_number, false, E::time_scale},
        {"keys", check_store_keys, false, E::keys},
        {"fields", check_field_map, true, E::fields},
        {"within", check_range_map, true, E::within},
        {"label", check_labels, true, E::label},
        {"active", check_flags, true, E::active},
        {"pressable", check_flags, true, E::pressable},
        {"covered", check_flags, true, E::covered},
        {"log", check_log_line, false, E::log},
        {"log_order", check_log_lines, false, E::log_order},
        {"orientation", check_orientation, false, E::orientation},
        {"quality", check_quality, false, E::quality},
    };
    return table;
}

}  // namespace splitrace::app
