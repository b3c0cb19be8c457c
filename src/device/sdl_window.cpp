#include "device/sdl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "device/page_view.h"
#include "device/quiet_stderr.h"

namespace splitrace::device {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define SPLITRACE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPLITRACE_ADDRESS_SANITIZER 1
#endif
#endif

// Under AddressSanitizer only: Mesa unloads its driver when the context goes, and LeakSanitizer,
// which reads the heap at exit, could then name no module for what the driver left there. Kept
// loaded to the end, the driver's allocations are traced like any library's.
void keep_gl_driver_loaded() {
#ifdef SPLITRACE_ADDRESS_SANITIZER
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

platform::Vec2 shape(const WindowSettings& s, platform::ScreenOrientation orientation) {
    const bool portrait = orientation == platform::ScreenOrientation::Portrait;
    return portrait ? platform::Vec2(float(s.short_side), float(s.long_side))
                    : platform::Vec2(float(s.long_side), float(s.short_side));
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowSettings& settings, std::string& why) {
    bool started = false;
    {
        // Probing for a display makes some drivers print their own complaints; ours is the one line.
        QuietStderr quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        why = std::string("no display (") + SDL_GetError() + ")";
        return nullptr;
    }
    // With no display SDL falls back on drawing off screen; that is for tests that ask for it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = "no display (DISPLAY is not set, or no X or Wayland server answers)";
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    std::unique_ptr<SdlWindow> w(new SdlWindow);
    w->settings_ = settings;
    // In the browser the canvas fills the page, whatever shape the game wants.
    const platform::Vec2 size = page_viewport().value_or(shape(settings, settings.orientation));
    page_wants(settings.orientation);
    w->window_ = SDL_CreateWindow("Splitrace", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(size.x), int(size.y),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        why = std::string("cannot open a window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        why = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
        return nullptr;  // the destructor closes the window
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    keep_gl_driver_loaded();
    // Adaptive vsync where the driver has it, else plain vsync.
    if (settings.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    return w;
}

SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

platform::Vec2 SdlWindow::pixel_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {float(w), float(h)};
}

platform::Vec2 SdlWindow::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(w), float(h)};
}

float SdlWindow::pixel_ratio() const {
    const platform::Vec2 units = size();
    return units.x > 0.0f ? pixel_size().x / units.x : 1.0f;
}

void SdlWindow::set_orientation(platform::ScreenOrientation orientation) {
    settings_.orientation = orientation;
    if (page_viewport()) return page_wants(orientation);  // the phone's shape is the player's to turn
    if (full_screen_) return;  // a full screen keeps the monitor's shape
    const platform::Vec2 size = shape(settings_, orientation);
    SDL_SetWindowSize(window_, int(size.x), int(size.y));
}

void SdlWindow::toggle_full_screen() {
    full_screen_ = !full_screen_;
    SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!full_screen_) set_orientation(settings_.orientation);
}

bool SdlWindow::follow_page() {
    const std::optional<platform::Vec2> viewport = page_viewport();
    if (!viewport || *viewport == size()) return false;
    SDL_SetWindowSize(window_, int(viewport->x), int(viewport->y));
    return true;
}

void SdlWindow::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace splitrace::device
