// The executable's command line. Parsing never exits: it gives the options, or the one-line fault
// that main prints before the usage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_service.h"

namespace splitrace::app {

struct Options {
    bool help = false;
    bool headless = false;
    std::optional<std::filesystem::path> data_dir;
    std::uint64_t seed = 1;
    float frame_time = 0.02f;  // s of game time per frame, headless
    std::optional<std::filesystem::path> script;
    bool fresh = false;
    std::optional<long> frames;
    // The window: vsync (off: frames run flat out), a picture after some seconds of game time, its
    // landscape size (portrait turns it).
    bool vsync = true;
    std::optional<std::filesystem::path> screenshot;
    std::optional<double> screenshot_after;
    int window_width = 1280;
    int window_height = 720;
    bool sound = true;
    // Where the track files and configuration are; empty: beside the binary.
    std::optional<std::filesystem::path> assets;
    // Ad network settings given on the command line, applied over the configuration file's.
    std::vector<std::pair<std::string, std::string>> ad_settings;
};

struct ParsedOptions {
    Options options;
    std::string error;  // one line; empty when the command line was good
};

ParsedOptions parse_command_line(const std::vector<std::string>& args);

std::string usage();

// --data-dir, else $XDG_DATA_HOME/splitrace, else ~/.local/share/splitrace. Empty when none can be
// found (no HOME).
std::filesystem::path resolve_data_dir(const Options& options);

// Applies the command line's ad settings to `settings`; a one-line fault, empty when all were good.
std::string apply_ad_options(const Options& options, platform::AdNetworkSettings& settings);

}  // namespace splitrace::app
