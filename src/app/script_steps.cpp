// The script runner's steps: the table of them, and for each the check of its value and what it does.
#include <cmath>
#include <memory>

#include "app/script_tables.h"
#include "platform/ad_service.h"
#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/toggle.h"
#include "platform/widget.h"
#include "vehicles/autopilot.h"

namespace splitrace::app {

using namespace script_detail;

namespace {

// --- the checks of the steps' values, and of their options

std::string check_keys(const json& v) {
    // Steps::keys writes a string with set_string and everything else with set_int, so a fraction,
    // null or list has to be refused here.
    return check_map(v, "store keys", [](const json& x) {
        return is_int32(x) || x.is_string() ? std::string() : "a key takes a whole number or a string, not " + x.dump();
    });
}

std::string take_timeout(ScriptStep& step, const json& option) {
    // The finite test comes first because get<double> throws on a value that is not a number. Zero
    // is refused, unlike for "run", where 0 is a valid span.
    if (!is_finite_number(option) || option.get<double>() <= 0.0 || option.get<double>() > max_step_seconds)
        return "\"timeout\" is a number of seconds above 0, up to 1000000, not " + option.dump();
    // Replaces the default of 60 seconds that ScriptStep starts with.
    step.timeout = option.get<double>();
    return {};
}

// Both ends are allowed; a "run" of 0 seconds plays no frame and passes.
std::string check_seconds(const json& v) {
    if (is_finite_number(v) && v.get<double>() >= 0.0 && v.get<double>() <= max_step_seconds) return {};
    return "expected seconds from 0 to 1000000, found " + v.dump();
}

std::string check_frame_count(const json& v) {
    // is_int32 also guards the get<int> behind it, so a fraction or a huge count is refused
    // instead of being cut down.
    if (is_int32(v) && v.get<int>() >= 0) return {};
    return "expected a whole number of frames from 0 up, found " + v.dump();
}

std::string check_axes(const json& v) {
    // Both -1 and 1 are accepted. The finite test has to come before std::abs, as it keeps
    // get<double> from throwing on a string.
    return check_map(v, "axes", [](const json& x) {
        return is_finite_number(x) && std::abs(x.get<double>()) <= 1.0 ? std::string()
                                                                        : "an axis takes a number from -1 to 1, not " + x.dump();
    });
}

// Checks by doing: the value is applied to settings that are thrown away, and the complaint, if
// there is one, is returned. Steps::ads uses the same function, so check and step cannot come to
// disagree on what is valid.
std::string check_ads(const json& v) {
    platform::AdNetworkSettings scratch;
    return platform::apply_ad_settings(scratch, v);
}

// An empty list is accepted and reaches set_seats as no seats at all.
std::string check_seats(const json& v) {
    if (!v.is_array()) return "expected a list of seats, found " + v.dump();
    for (const json& seat : v)
        if (seat != "player1" && seat != "player2") return "a seat is \"player1\" or \"player2\", not " + seat.dump();
    return {};
}

// Only the form is checked, since no scene exists to search while the script loads; a name that
// matches nothing fails when the step runs.
std::string check_button_name(const json& v) {
    if (v.is_string() && !v.get<std::string>().empty()) return {};
    return "expected the name of a button's object, found " + v.dump();
}

// Whether the key exists is not known at this point; the key feeder says so when the step runs.
std::string check_key_name(const json& v) {
    if (v.is_string() && !v.get<std::string>().empty()) return {};
    return "expected a key's name, such as \"Escape\" or \"P\", found " + v.dump();
}

std::string take_arg(ScriptStep& step, const json& option) {
    // A null written in the script is refused here. A null `arg` in a loaded step therefore means
    // that the option was left out, and Steps::call depends on that.
    if (!option.is_string() && !is_int32(option)) return "\"arg\" is a string or a whole number, not " + option.dump();
    step.arg = option;
    return {};
}

// The path is not tried, so a folder that cannot be written to shows up only when the picture is
// taken.
std::string check_picture_file(const json& v) {
    if (v.is_string() && !v.get<std::string>().empty()) return {};
    return "expected the PNG file to write, found " + v.dump();
}

}  // namespace

// What each step does, with the runner's access.
struct ScriptRunner::Steps {
    using R = ScriptRunner;
    using S = ScriptStep;
    using Scene = platform::Scene;

    // Entries are written in the order of the script, and a refused one ends the step. The ones
    // before it stay written; nothing is rolled back.
    static Outcome keys(R& r, const S& step, Scene*) {
        for (const auto& [key, value] : step.value.items()) {
            // A write the store refused (a full disk) fails the step; the log has the store's words.
            const bool stored = value.is_string() ? r.engine_.store().set_string(key, value.get<std::string>())
                                                  : r.engine_.store().set_int(key, value.get<int>());
            if (!stored) return {false, "the store did not take key \"" + key + "\"; the log says why"};
        }
        return {};
    }

    static Outcome scene(R& r, const S& step, Scene*) {
        const json& v = step.value;
        auto* loader = r.engine_.service<platform::SceneLoader>();
        if (!loader) return {false, "the game has no scene loader"};
        // A string opens the scene by name and a number by build index, the same two forms the
        // "scene" expectation compares.
        const bool opened = v.is_string() ? loader->open(v.get<std::string>()) : loader->open(v.get<int>());
        // A scene that cannot be opened does not fail the step: it passes with a remark, and the
        // script can go on to check what the game did about it.
        if (!opened) return {true, "(the game could not open it; see the log)"};
        return {};
    }

    // Compares once, with no frame played, so it sees the game as the previous step left it. A
    // failure lists all that differs, not just the first entry.
    static Outcome expect(R& r, const S& step, Scene*) {
        const std::vector<std::string> wrong = r.mismatches(step.value);
        if (wrong.empty()) return {};
        return {false, joined(wrong)};
    }

    static Outcome until(R& r, const S& step, Scene*) { return r.until(step); }

    // The span becomes a whole number of frames first, so the game gets full frames of the fixed
    // length and no shorter one at the end.
    static Outcome run(R& r, const S& step, Scene*) { return r.run_frames(r.frames_for(step.value.get<double>())); }

    static Outcome frames(R& r, const S& step, Scene*) { return r.run_frames(step.value.get<int>()); }

    // No frame is played here; the game first meets the new axis values in a later step that plays
    // frames.
    static Outcome axes(R& r, const S& step, Scene*) {
        for (const auto& [axis, value] : step.value.items()) r.engine_.input().hold_axis(axis, value.get<float>());
        return {};
    }

    static Outcome ads(R& r, const S& step, Scene*) {
        auto* ads = r.engine_.service<platform::AdService>();
        if (!ads) return {false, "the game has no ad service"};
        // The changes are made to a copy of the current settings, which is then handed back whole,
        // so the service does not see them half applied.
        platform::AdNetworkSettings settings = ads->network();
        // The returned complaint is not looked at, because check_ads put the same value through
        // the same function when the script was loaded.
        platform::apply_ad_settings(settings, step.value);
        ads->set_network(std::move(settings));
        return {};
    }

    static Outcome autopilot(R& r, const S& step, Scene*) {
        auto* pilot = r.engine_.service<vehicles::Autopilot>();
        // A game without an autopilot service gets one the first time a script asks, so a run
        // whose script has no such step is played without it.
        if (!pilot) pilot = &r.engine_.add_service(std::make_unique<vehicles::Autopilot>(r.engine_));
        std::vector<std::string> seats;
        for (const json& seat : step.value) seats.push_back(seat.get<std::string>());
        // The step's whole list is passed at once: it names the seats to have, not seats to add to
        // an earlier list.
        pilot->set_seats(std::move(seats));
        return {};
    }

    // Refuses whatever a player's tap could not reach: a missing, hidden, unpressable or covered
    // button. Each case has its own message, and they are tested in that order, so the output says
    // which one stopped the press.
    static Outcome press(R& r, const S& step, Scene* in) {
        Scene& scene = *in;
        const std::string object_name = step.value.get<std::string>();
        platform::SceneObject* object = scene.find(object_name);
        if (!object)
            return {false, "expected a button \"" + object_name + "\", found no such object in scene \"" + scene.name() + "\""};
        auto* button = object->get<platform::Button>();
        // A toggle is pressed as a tap flips it.
        if (auto* toggle = button ? nullptr : object->get<platform::Toggle>()) {
            // Filled in by the lambda and read straight after, which relies on run_between_frames
            // having called it by the time it returns.
            bool pressed = false;
            r.engine_.run_between_frames([&] { pressed = toggle->press(); });
            if (!pressed) return {false, "expected \"" + object_name + "\" shown, found it inactive"};
            return {};
        }
        // Reached with no button only when there is no toggle either, since the toggle branch
        // returns in all cases. The lines below can then use `button` freely.
        if (!button) return {false, "expected a button on \"" + object_name + "\", found none"};
        if (!object->active_in_hierarchy()) return {false, "expected \"" + object_name + "\" shown, found it inactive"};
        if (!button->pressable) return {false, "expected \"" + object_name + "\" pressable, found it not pressable"};
        if (const platform::Widget* cover = button->covered_by())
            return {false, "expected \"" + object_name + "\" uncovered, found it under \"" + cover->object().path() + "\""};
        // Starts as false so that a press that did not happen counts as refused. The button itself
        // has the last word, even after the tests above have passed.
        bool pressed = false;
        r.engine_.run_between_frames([&] { pressed = button->press(); });
        if (!pressed) return {false, "expected \"" + object_name + "\" to take the press, found it refused"};
        return {};
    }

    // A missing object and an object without a button give the same message. Unlike a press, a
    // release is not tested for being shown or covered: a button may be hidden while it is held,
    // and release() tells whether it was held.
    static Outcome release(R& r, const S& step, Scene* in) {
        const std::string object_name = step.value.get<std::string>();
        platform::SceneObject* object = in->find(object_name);
        auto* button = object ? object->get<platform::Button>() : nullptr;
        if (!button) return {false, "expected a button on \"" + object_name + "\", found none"};
        bool released = false;
        r.engine_.run_between_frames([&] { released = button->release(); });
        if (!released) return {false, "expected \"" + object_name + "\" held, found it not held"};
        return {};
    }

    static Outcome touch(R& r, const S& step, Scene* in) {
        // Fingers as a device's event pump would bring them: they act in the next frame.
        const platform::Vec2 screen = platform::screen(r.engine_).size();
        // Fingers are handled in the order written. For one finger, [100, 200], then [150, 200],
        // then null in later steps gives a Down at 100, 200, a Move to 150, 200 and an Up at 150,
        // 200.
        for (const auto& [key, where] : step.value.items()) {
            // Dereferenced without a test; check_touches has to have refused a key that is not a
            // finger.
            const int finger = *finger_id(key);
            if (where.is_null()) {
                const auto down = r.fingers_down_.find(finger);
                if (down == r.fingers_down_.end()) return {false, "expected finger " + key + " down, found it up"};
                // An Up carries no place in the script, so the finger's last one is used. It must
                // be read before the erase, which makes the iterator invalid.
                r.feed_touch(finger, platform::TouchPhase::Up, down->second);
                r.fingers_down_.erase(down);
                continue;
            }
            platform::Vec2 at;
            if (where.is_array()) {
                // A pair is taken as screen pixels as it stands, and is not tested against the
                // screen's size.
                at = platform::Vec2(where[0].get<float>(), where[1].get<float>());
            } else {
                // A name is looked up anew in each step, so a widget that has moved is touched
                // where it is now.
                const std::string name = where.get<std::string>();
                platform::SceneObject* object = in->find(name);
                const platform::Widget* widget = object ? object->get<platform::Widget>() : nullptr;
                if (!widget) return {false, "expected a widget on \"" + name + "\", found none"};
                if (!object->active_in_hierarchy()) return {false, "expected \"" + name + "\" shown, found it inactive"};
                // The middle of the widget as its player sees it, through its canvas's turn.
                at = platform::canvas_transform_of(*widget).to_pixels((widget->anchor_min + widget->anchor_max) * 0.5f,
                                                                      screen);
            }
            // Whether the finger is already down decides between Move and Down, so this has to be
            // asked before the line below records it.
            r.feed_touch(finger, r.fingers_down_.contains(finger) ? platform::TouchPhase::Move : platform::TouchPhase::Down, at);
            r.fingers_down_[finger] = at;
        }
        return {};
    }

    static Outcome key(R& r, const S& step, Scene*) {
        // A press and its release, as a keyboard brings them: they act in the next frame.
        if (!r.key_feeder_) return {false, "a key needs a window: a headless run has no keyboard"};
        // The feeder's fault becomes the step's detail; an empty string means the key was pushed.
        if (std::string why = r.key_feeder_(step.value.get<std::string>()); !why.empty()) return {false, why};
        return {};
    }

    static Outcome call(R& r, const S& step, Scene* in) {
        Scene& scene = *in;
        // The reference was checked for its form at load; whether the component and the operation
        // exist can be told only now, with the scene open.
        const MemberRef ref = *parse_ref(step.value.get<std::string>());
        std::string why;
        platform::Component* c = find_component(scene, ref, why);
        if (!c) return {false, why};
        const platform::ArgKind kind = step.arg.is_string() ? platform::ArgKind::String
                                       : step.arg.is_null() ? platform::ArgKind::None
                                                            : platform::ArgKind::Int;
        // The kind is passed along for the lookup, yet the operation found may still take another
        // kind, so it is compared below. That lets the message tell a wrong argument apart from an
        // operation that does not exist.
        const platform::OperationInfo* op = c->type_info().find_operation(ref.member, kind);
        if (!op) return {false, ref.class_name + " has no operation " + ref.member};
        if (op->arg != kind) {
            return {false, ref.class_name + "." + ref.member + " takes " + std::string(platform::kind_name(op->arg)) +
                               " argument, found " + (step.arg.is_null() ? "none" : step.arg.dump())};
        }
        // Left as constructed when the operation takes no argument; the two lines below fill it
        // for the other kinds.
        platform::OperationArg arg;
        if (kind == platform::ArgKind::String) arg = step.arg.get<std::string>();
        if (kind == platform::ArgKind::Int) arg = step.arg.get<int>();
        // The call is made between frames, as a button press is, so the operation does not run in
        // the middle of a frame's updates.
        r.engine_.run_between_frames([&] { op->call(*c, arg); });
        return {};
    }

    static Outcome screenshot(R& r, const S& step, Scene*) {
        // The same line either way, so a windowed run prints what a headless one does.
        if (!r.screenshooter_) return {};
        // Reached only with a screenshooter set; then a picture that cannot be written does fail
        // the step.
        if (std::string why = r.screenshooter_(step.value.get<std::string>()); !why.empty()) return {false, why};
        return {};
    }

    // Fields are set one after another in the order written. A fault ends the step and leaves the
    // earlier fields at their new values.
    static Outcome set(R&, const S& step, Scene* in) {
        Scene& scene = *in;
        for (const auto& [text, value] : step.value.items()) {
            const MemberRef ref = *parse_ref(text);
            std::string why;
            platform::Component* c = find_component(scene, ref, why);
            if (!c) return {false, why};
            const platform::FieldInfo* field = c->type_info().find_field(ref.member);
            if (!field) return {false, ref.class_name + " has no field " + ref.member};
            // The field's own kind decides how the JSON value is read. The scene is passed along
            // for the conversion, and `why` holds the reason when it fails.
            std::optional<platform::FieldValue> converted = to_field_value(value, field->kind, scene, why);
            if (!converted) return {false, text + ": " + why};
            // A value of the right kind can still be refused by the field, and that fails the step
            // too.
            if (!field->set(*c, *converted)) return {false, text + ": cannot hold " + value.dump()};
        }
        return {};
    }
};

// The steps. To add one, add its entry here: its name, its options, the check of its value (the
// script is refused before anything runs when it fails) and what it does; the README's table of
// steps says what it is for.
const std::vector<StepKind>& ScriptRunner::step_table() {
    // The columns are the name, the options with the function that takes each, the check of the
    // value, whether a scene must be open, and the function to run. Steps that dereference their
    // scene need true in the fourth column. "expect" and "until" have false because
    // ScriptRunner::compare deals with a missing scene for each expectation by itself. Loaded
    // steps point into this table, so it must not change after it is built.
    static const std::vector<StepKind> table = {
        {"keys", {}, check_keys, false, Steps::keys},
        {"scene", {}, check_scene_target, false, Steps::scene},
        {"expect", {}, check_expectation, false, Steps::expect},
        {"until", {{"timeout", take_timeout}}, check_expectation, false, Steps::until},
        {"run", {}, check_seconds, false, Steps::run},
        {"frames", {}, check_frame_count, false, Steps::frames},
        {"axes", {}, check_axes, false, Steps::axes},
        {"ads", {}, check_ads, false, Steps::ads},
        {"autopilot", {}, check_seats, false, Steps::autopilot},
        {"press", {}, check_button_name, true, Steps::press},
        {"release", {}, check_button_name, true, Steps::release},
        {"touch", {}, check_touches, true, Steps::touch},
        {"key", {}, check_key_name, false, Steps::key},
        {"call", {{"arg", take_arg}}, check_ref, true, Steps::call},
        {"screenshot", {}, check_picture_file, false, Steps::screenshot},
        {"set", {}, check_set_map, true, Steps::set},
    };
    return table;
}

}  // namespace splitrace::app
