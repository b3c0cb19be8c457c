/*
 * Turns the argument list into an Options value or a one-line fault, and settles the ad network
 * settings and the data directory that depend on it. Parsing runs in two passes: each argument is
 * read and range-checked from left to right, then the finished set is checked for options that do
 * not go together. Ad values stay as text during the first pass and are checked in the second by
 * apply_ad_options, which start-up calls again on the real settings, so both uses share one set of
 * rules.
 */
#include "app/command_line.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace splitrace::app {

namespace {

// Seconds. Longer frames would only drop physics steps; far shorter ones (a denormal was once taken)
// make a script's timeout a count of frames no run would ever reach.
constexpr double min_frame_time = 0.001;
// Both ends are allowed. The usage text and the --frame-time message spell these bounds out, so
// change them together.
constexpr double max_frame_time = 1.0;

// Accepts digits only, to the very end of the text: "12" passes, while "12x", " 12" and a number
// too large for T fail. On "12x" value has already become 12, so callers must go by the result,
// not by value.
template <class T>
bool parse_whole(const std::string& text, T& value) {
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Only the form is checked here; sign and range are left to the callers. errno is cleared first
// because strtod sets it on a range error but never resets it. That catches "1e999", and isfinite
// catches "inf" and "nan", which strtod reads without complaint.
template <class T>
bool parse_seconds(const std::string& text, T& value) {
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // The empty test is needed: for "" strtod stops where it began, which is also the end of the
    // text, so the end test alone would let it through as 0.
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !std::isfinite(parsed)) return false;
    value = static_cast<T>(parsed);
    return true;
}

// The ad options and the network setting each one sets.
struct AdOption {
    const char* flag;
    const char* setting;
    bool is_flag;  // takes true/false rather than a number
};
// Parsing looks a row up by its flag, apply_ad_options by its setting, so both columns must stay
// free of duplicates.
constexpr AdOption ad_options[] = {
    {"--ad-fill", "fill", true},
    {"--ad-load-seconds", "load_seconds", false},
    {"--ad-seconds", "ad_seconds", false},
    {"--ad-watch-to-end", "watch_to_end", true},
};

// Options that each read well but not together; a one-line fault, empty when they go together.
std::string check_together(const Options& o) {
    // These test whether an option was given, not its value, so --frames 0 and --after 0 count
    // too.
    if (o.script && o.frames) return "--script and --frames cannot be combined: a script says how long it runs";
    if (o.screenshot_after && !o.screenshot) return "--after needs --screenshot FILE";
    if (o.screenshot && o.script) return "--screenshot cannot be combined with --script: a script takes its own pictures";
    if (o.screenshot && o.headless) return "--screenshot needs the window: it cannot be combined with --headless";
    // Check the ad values now, so that a bad one is a usage error like any other.
    platform::AdNetworkSettings scratch;
    return apply_ad_options(o, scratch);
}

}  // namespace

std::string usage() {
    return "usage: splitrace [options]\n"
           "  --headless            run without a window, sound or renderer\n"
           "  --no-vsync            windowed: draw frames flat out instead of at the display's rate\n"
           "  --screenshot FILE     windowed: write a PNG of the window once --after seconds have run,\n"
           "                        then exit\n"
           "  --after S             seconds of game time before --screenshot (default 0)\n"
           "  --window-size WxH     windowed: the landscape window's size; portrait turns it (default 1280x720)\n"
           "  --mute                windowed: no sound device\n"
           "  --assets DIR          the game's track files and configuration (default: beside the game)\n"
           "  --data-dir DIR        keep the settings store in DIR (default $XDG_DATA_HOME/splitrace,\n"
           "                        else ~/.local/share/splitrace)\n"
           "  --fresh               start with an empty settings store in the data directory\n"
           "  --seed N              seed of the game's random numbers (default 1)\n"
           "  --frame-time S        seconds of game time per frame of a headless run, a script or --frames,\n"
           "                        0.001 to 1 (default 0.02); a free windowed game runs on the real clock\n"
           "  --script FILE         run a scenario script, print one line per step, exit 0 when all pass\n"
           "  --frames N            run N frames, then exit\n"
           "  --ad-fill BOOL        simulated adverts load (true) or fail to load (false)\n"
           "  --ad-load-seconds S   seconds an advert takes to load\n"
           "  --ad-seconds S        seconds an advert shows\n"
           "  --ad-watch-to-end BOOL  the viewer watches rewarded adverts to the end\n"
           "  --help                show this and exit\n";
}

// The first fault ends the scan. A repeated option overwrites the earlier one, and --help does not
// stop the reading, so a bad argument after it is still a fault.
ParsedOptions parse_command_line(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    const auto fail = [&](std::string what) {
        parsed.error = std::move(what);
        return parsed;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i on to the value, so the loop does not read it again as an option. The next
        // argument is taken whatever it starts with, which lets "--after -1" reach the range
        // message.
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--no-vsync") {
            o.vsync = false;
        } else if (arg == "--mute") {
            o.sound = false;
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file");
            o.screenshot = v;
        } else if (arg == "--after") {
            double seconds = 0.0;
            if (!value(v)) return fail("--after needs a number of seconds");
            if (!parse_seconds(v, seconds) || seconds < 0.0) return fail("--after takes seconds from 0 up, not \"" + v + "\"");
            o.screenshot_after = seconds;
        } else if (arg == "--window-size") {
            if (!value(v)) return fail("--window-size needs WIDTHxHEIGHT");
            // Splits at the first x: "640x480" gives 640 and 480, while "640x480x2" leaves
            // "480x2", which parse_whole refuses.
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parse_whole(v.substr(0, x), w) || !parse_whole(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > 16384 || h > 16384)
                return fail("--window-size takes WIDTHxHEIGHT, each 64 to 16384, not \"" + v + "\"");
            o.window_width = w;
            o.window_height = h;
        } else if (arg == "--assets") {
            if (!value(v) || v.empty()) return fail("--assets needs a directory");
            o.assets = v;
        } else if (arg == "--fresh") {
            o.fresh = true;
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
            o.data_dir = v;
        } else if (arg == "--seed") {
            if (!value(v)) return fail("--seed needs a number");
            if (!parse_whole(v, o.seed)) return fail("--seed takes a whole number from 0 up, not \"" + v + "\"");
        } else if (arg == "--frame-time") {
            if (!value(v)) return fail("--frame-time needs a number of seconds");
            double seconds = 0.0;
            // The range is tested on the double, before the narrowing to float.
            if (!parse_seconds(v, seconds) || !(seconds >= min_frame_time && seconds <= max_frame_time))
                return fail("--frame-time takes seconds from 0.001 to 1, not \"" + v + "\"");
            o.frame_time = static_cast<float>(seconds);
        } else if (arg == "--script") {
            if (!value(v) || v.empty()) return fail("--script needs a file");
            o.script = v;
        } else if (arg == "--frames") {
            long frames = 0;
            if (!value(v)) return fail("--frames needs a number");
            // parse_whole refuses signs, so the count cannot be negative; 0 is accepted.
            if (!parse_whole(v, frames)) return fail("--frames takes a whole number from 0 up, not \"" + v + "\"");
            o.frames = frames;
        } else {
            const AdOption* ad = nullptr;
            for (const AdOption& option : ad_options)
                if (arg == option.flag) ad = &option;
            // The value is kept as text, so with "--ad-fill maybe --bogus" the unknown option is
            // the fault reported.
            if (!ad) return fail("unknown option \"" + arg + "\"");
            if (!value(v)) return fail(arg + " needs a value");
            o.ad_settings.emplace_back(ad->setting, v);
        }
    }
    // Waits for the end of the scan because options may come in any order.
    if (std::string why = check_together(o); !why.empty()) return fail(why);
    return parsed;
}

// Settings are handed on only after every value has passed, so a fault found in the loop leaves
// them untouched.
std::string apply_ad_options(const Options& options, platform::AdNetworkSettings& settings) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [setting, text] : options.ad_settings) {
        const AdOption* ad = nullptr;
        for (const AdOption& option : ad_options)
            if (setting == option.setting) ad = &option;
        // Relies on ad_settings holding only names from the table, as parse_command_line ensures;
        // another name would leave ad null.
        if (ad->is_flag) {
            if (text != "true" && text != "false")
                return std::string(ad->flag) + " takes true or false, not \"" + text + "\"";
            // A repeated setting replaces the earlier value, though each one must still be valid.
            values[setting] = text == "true";
        } else {
            double seconds = 0.0;
            if (!parse_seconds(text, seconds) || seconds < 0.0)
                return std::string(ad->flag) + " takes seconds from 0 up, not \"" + text + "\"";
            values[setting] = seconds;
        }
    }
    return platform::apply_ad_settings(settings, values);
}

std::filesystem::path resolve_data_dir(const Options& options) {
    // Used exactly as given, with no splitrace folder added, unlike the two fallbacks below.
    if (options.data_dir) return *options.data_dir;
    // Relative values are to be ignored, as the base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "splitrace";
    // An empty HOME counts as unset, since it would otherwise give a path relative to the working
    // directory.
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "splitrace";
    return {};
}

}  // namespace splitrace::app
