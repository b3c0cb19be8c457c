/*
 * Opens the game's window through a window layer that is linked in, absent, or loaded at run time,
 * as the build's macros decide. In the loading build, open_window gets the module's path from
 * find_window_module, loads it, looks up its entry by name and calls it. Failures come back in the
 * OpenedWindow as words in `fault`. `module_fault` is set only when the layer itself is missing or
 * unusable, not when its entry ran and gave no window.
 */
#include "app/window_module.h"

#if defined(SPLITRACE_WINDOW_LINKED_IN)
// The browser build links the window layer in: its entry is called by name, with no loading.
extern "C" splitrace::window::GameWindow* splitrace_open_window_v2(splitrace::platform::Engine& engine,
                                                                const splitrace::window::WindowRequest& request,
                                                                std::string& why);
#elif !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <system_error>

namespace splitrace::app {

namespace fs = std::filesystem;

namespace {

// One line, whatever the dynamic loader said.
[[maybe_unused]] std::string one_line(const char* text) {
    // dlerror may return null, and a std::string must not be built from a null pointer.
    std::string line = text ? text : "unknown reason";
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

}  // namespace

#if defined(SPLITRACE_WINDOW_LINKED_IN) || defined(__EMSCRIPTEN__)

fs::path find_window_module(const fs::path&) { return {}; }

OpenedWindow open_window(platform::Engine& engine, const window::WindowRequest& request, const fs::path&) {
    OpenedWindow opened;
#if defined(SPLITRACE_WINDOW_LINKED_IN)
    std::string why;
    opened.window.reset(splitrace_open_window_v2(engine, request, why));
    if (!opened.window) opened.fault = why.empty() ? std::string("the window did not open") : why;
#else
    (void)engine;
    (void)request;
    opened.fault = "this build has no window layer: pass --headless";
    opened.module_fault = true;
#endif
    return opened;
}

#else

fs::path find_window_module(const fs::path& binary_dir) {
    // The installed directory is tried first, so its module wins when there is also one beside the
    // binary.
    for (const fs::path& dir : {binary_dir / SPLITRACE_INSTALLED_MODULE_DIR, binary_dir}) {
        // With an error code these calls do not throw: a directory that is missing or unreadable
        // counts as having no module.
        std::error_code ec;
        const fs::path file = dir / window::window_module_file;
        if (fs::is_regular_file(file, ec)) return fs::weakly_canonical(file, ec);
    }
    return {};
}

OpenedWindow open_window(platform::Engine& engine, const window::WindowRequest& request, const fs::path& binary_dir) {
    OpenedWindow opened;
    const fs::path module = find_window_module(binary_dir);
    if (module.empty()) {
        opened.fault = std::string("the window layer ") + window::window_module_file + " is not installed in " +
                       (binary_dir / SPLITRACE_INSTALLED_MODULE_DIR).lexically_normal().string() + " nor beside the game";
        opened.module_fault = true;
        return opened;
    }
    // Bound at once, so a module that does not fit this executable fails here, in one line, and
    // never half-way through a frame. Never closed: the engine keeps its service to the end.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message once read, so it is called once, straight after the failure.
        opened.fault = "cannot load the window layer: " + one_line(::dlerror());
        opened.module_fault = true;
        return opened;
    }
    // dlsym gives an untyped address, so nothing here checks the signature: OpenWindowEntry has to
    // match the function the module exports under this name.
    auto* entry = reinterpret_cast<window::OpenWindowEntry*>(::dlsym(handle, window::open_window_entry));
    if (!entry) {
        opened.fault = "the window layer " + module.string() + " is from another version of the game (no " +
                       window::open_window_entry + ")";
        opened.module_fault = true;
        return opened;
    }
    std::string why;
    opened.window.reset(entry(engine, request, why));
    // The entry may leave `why` empty, and a general fault then stands in, so a missing window
    // always comes with words.
    if (!opened.window) opened.fault = why.empty() ? std::string("the window did not open") : why;
    return opened;
}

#endif

}  // namespace splitrace::app
