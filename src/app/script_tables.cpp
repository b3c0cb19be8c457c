// The checks and readings of the game that the script runner's steps and expectations share.
#include "app/script_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/component.h"
#include "platform/raw_input.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace splitrace::app::script_detail {

// The parser stores a whole number without a minus sign as unsigned, so the two storage kinds are
// compared apart. 2147483647 passes and 2147483648 does not; 3.0 fails at once, being stored as a
// float.
bool is_int32(const json& v) {
    if (!v.is_number_integer()) return false;
    // Compared as unsigned, because 18446744073709551615 read as a signed 64-bit number would come
    // out as -1 and pass.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    const auto i = v.get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}

// The type test comes first, since get<double> throws on a string or an object.
bool is_finite_number(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

std::string frames_text(long frames) { return std::to_string(frames) + (frames == 1 ? " frame" : " frames"); }

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// Splits at the first colon, then at the first dot after it: "Car:Wheel.radius" gives object
// "Car", class "Wheel" and member "radius". Without a colon the object stays empty, which
// find_component reads as "any object with that class". A second dot stays in the member.
std::optional<MemberRef> parse_ref(const std::string& text) {
    MemberRef ref;
    std::string rest = text;
    if (const auto colon = rest.find(':'); colon != std::string::npos) {
        ref.object = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
        // An empty object already means that none was named, so ":Wheel.radius" is refused rather
        // than taken for "Wheel.radius".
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

namespace {

// Looks only at the JSON type. Whether the value suits a particular field is settled in
// to_field_value, once the field's kind is known.
std::string check_field_value(const json& v) {
    if (v.is_null() || v.is_boolean() || v.is_string() || is_finite_number(v)) return {};
    return "a field value is a number, true/false, a string or null, not " + v.dump();
}

}  // namespace

// An empty object is a fault too. Stops at the first bad entry and puts its key before the fault;
// the keys themselves are left to the caller to check.
std::string check_map(const json& v, const char* what, const std::function<std::string(const json&)>& check_value) {
    if (!v.is_object() || v.empty()) return std::string("expected an object of ") + what + ", found " + v.dump();
    for (const auto& [key, value] : v.items()) {
        if (std::string why = check_value(value); !why.empty()) return key + ": " + why;
    }
    return {};
}

// A finger id as a touch step names it: a whole number, written as an object key.
std::optional<int> finger_id(const std::string& key) {
    // With nine characters at most, the largest id is 999999999, so stoi cannot overflow an int
    // and throws only when it finds no number.
    if (key.empty() || key.size() > 9) return std::nullopt;
    std::size_t used = 0;
    int id = 0;
    try {
        id = std::stoi(key, &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // stoi stops at the first character that is not a digit: "12ab" gives 12 with two characters
    // used out of four, and is refused here.
    if (used != key.size() || id == platform::RawInput::mouse_finger) return std::nullopt;
    return id;
}

// Runs twice over the map: check_map judges where each finger goes, then the loop judges the keys.
// A bad value is therefore reported before a bad key.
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

// "within" takes a number field to a range: {"Class.field": [low, high]}, ends included.
std::string check_range_map(const json& v) {
    if (!v.is_object() || v.empty()) return "expected an object of fields, found " + v.dump();
    for (const auto& [name, x] : v.items()) {
        if (!parse_ref(name)) return "\"" + name + "\" is not \"Class.field\" or \"Object:Class.field\"";
        // The order of these tests matters: the size is known before x[0] and x[1] are read, and
        // both are numbers before they are compared. [3, 3] passes and asks for exactly 3; [5, 2]
        // is refused.
        if (!x.is_array() || x.size() != 2 || !is_finite_number(x[0]) || !is_finite_number(x[1]) ||
            x[0].get<double>() > x[1].get<double>())
            return name + ": expected [low, high], two numbers, the low one first, found " + x.dump();
    }
    return {};
}

// Adds a limit on size to check_field_map: 1000000 passes and 1000001 does not. Strings, booleans
// and null have no size and go through.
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
    // is_int32 guards the get<int>, so a large number is refused instead of being narrowed into
    // some other index. Index 0 is good.
    if (v.is_string() || (is_int32(v) && v.get<int>() >= 0)) return {};
    return "expected a scene name or build index, found " + v.dump();
}

// --- reading the game

platform::Component* find_component(platform::Scene& scene, const MemberRef& ref, std::string& why) {
    // A named object must itself hold the class; there is no falling back to another object that
    // does. `why` is written only on failure.
    if (!ref.object.empty()) {
        platform::SceneObject* object = scene.find(ref.object);
        // The comma operator sets `why` first and then yields the null pointer that is returned.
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
    // When the component exists but lacks the field, `c` is left set while the result is null, so
    // success is told by the result and not by `c`.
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
    // A case that accepts the value returns it; one that refuses breaks out to the shared fault
    // below the switch.
    switch (kind) {
        case FieldKind::Int:
            if (is_int32(v)) return v.get<int>();
            break;
        case FieldKind::Float:
            // A whole number suits a float field, so 3 becomes 3.0, but an Int field refuses 3.0.
            if (is_finite_number(v)) return v.get<float>();
            break;
        case FieldKind::Bool:
            if (v.is_boolean()) return v.get<bool>();
            break;
        case FieldKind::String:
            if (v.is_string()) return v.get<std::string>();
            break;
        case FieldKind::Object:
            // The cast picks the variant's object pointer. A reference to nothing is thus a value,
            // distinct from nullopt, which means failure.
            if (v.is_null()) return static_cast<platform::SceneObject*>(nullptr);
            if (v.is_string()) {
                if (platform::SceneObject* o = scene.find(v.get<std::string>())) return o;
                why = "no object " + v.dump();
                // Returns here so that the general fault below does not replace the more exact
                // one.
                return std::nullopt;
            }
            break;
    }
    why = "an " + std::string(platform::kind_name(kind)) + " field cannot hold " + v.dump();
    return std::nullopt;
}

// Types must agree as well as values: an int field holding 3 does not match 3.0 or "3".
bool same_value(const platform::FieldValue& found, const json& expected) {
    if (const auto* i = std::get_if<int>(&found)) return is_int32(expected) && expected.get<int>() == *i;
    if (const auto* f = std::get_if<float>(&found)) {
        // The tolerance is absolute up to 1 and relative beyond it. An expected 0.5 allows a
        // difference of 0.0001, and an expected 200 allows 0.02, so 200.015 matches.
        return is_finite_number(expected) &&
               std::abs(static_cast<double>(*f) - expected.get<double>()) <= float_tolerance * std::max(1.0, std::abs(expected.get<double>()));
    }
    if (const auto* b = std::get_if<bool>(&found)) return expected.is_boolean() && expected.get<bool>() == *b;
    if (const auto* s = std::get_if<std::string>(&found)) return expected.is_string() && expected.get<std::string>() == *s;
    // Reached once the other four types are ruled out, and the result is used without a test. A
    // further type in FieldValue would need its own branch above.
    const auto* o = std::get_if<platform::SceneObject*>(&found);
    if (expected.is_null()) return *o == nullptr;
    return *o && expected.is_string() && (expected.get<std::string>() == (*o)->name() || expected.get<std::string>() == (*o)->path());
}

std::string describe_scene(const platform::Scene* scene) {
    if (!scene) return "no scene";
    return std::to_string(scene->build_index()) + " (\"" + scene->name() + "\")";
}

std::string check_expectation(const json& e) {
    if (!e.is_object() || e.empty()) return "expected an object of expectations, found " + e.dump();
    for (const auto& [key, v] : e.items()) {
        const ExpectationKind* kind = ScriptRunner::find_expectation(key);
        // An unknown key and a fault from the kind's own check take the same way out; an empty
        // string means the entry is good.
        const std::string why = kind ? kind->check(v) : "unknown expectation \"" + key + "\"";
        if (!why.empty()) return key + ": " + why;
    }
    return {};
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    // The separator depends on text already being there, so "a" and "b" give "a; b" and an empty
    // list gives an empty string.
    for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
    return text;
}

}  // namespace splitrace::app::script_detail
