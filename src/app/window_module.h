// The loader of the window module. The window layer (SDL, OpenGL, ImGui, sound, some sixty shared
// libraries) is a module the game loads only when it opens a window, so a headless run maps none of
// it; what the two sides share is window/game_window.h. The module binds to the engine layer inside
// the executable, which exports the game's symbols to it. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "window/game_window.h"

namespace splitrace::app {

struct OpenedWindow {
    std::unique_ptr<window::GameWindow> window;  // null when no window opened
    std::string fault;                   // one line: why not; empty when it opened
    // The module itself could not be found or loaded: the installed game is incomplete, as
    // opposed to a machine without a display, where running headless is the answer.
    bool module_fault = false;
};

// Where the module is looked for, first found wins: where the install puts it, relative to the
// binary (`../lib/splitrace/`, the library folder the build was configured with), else beside the
// binary (the build tree). Empty when neither holds it.
std::filesystem::path find_window_module(const std::filesystem::path& binary_dir);

// Loads the module found from `binary_dir` (kept loaded for the rest of the process: the engine
// holds its service to the end) and opens the window.
OpenedWindow open_window(platform::Engine& engine, const window::WindowRequest& request, const std::filesystem::path& binary_dir);

}  // namespace splitrace::app
