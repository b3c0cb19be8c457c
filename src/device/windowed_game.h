// The windowed game: the SDL window, the OpenGL renderer with the ImGui widgets, keyboard, mouse,
// fingers and pads, and the sound, put behind the engine's interfaces. As an engine service it
// pumps the window's events first thing in each frame (so an event acts in the frame that sees
// it) and presents the drawn picture at the end of the frame. Only app/ makes one. Main thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "device/frame_times.h"
#include "device/seat_controls.h"
#include "device/sdl_window.h"
#include "platform/engine.h"

union SDL_Event;

namespace splitrace::device {

class GlRenderer;
class ImGuiUi;
class SdlAudio;

struct DeviceSettings {
    WindowSettings window;
    std::filesystem::path font;  // a TTF; empty or missing: ImGui's own font
    bool sound = true;
};

// DejaVu Sans where Debian's package puts it.
std::filesystem::path default_font();

class WindowedGame : public platform::EngineService {
public:
    // Opens the window on `engine` and adds itself as a service, or gives null and one line saying
    // why (no display, no OpenGL 3.3): the caller then runs headless.
    static WindowedGame* open(platform::Engine& engine, const DeviceSettings& settings, std::string& why);
    ~WindowedGame() override;

    // Redraws the current frame without letting the pointer act and writes it as a PNG; a
    // one-line fault, empty when written.
    std::string screenshot(const std::filesystem::path& file);
    // Pushes a finger event through the window's event queue, as a touch screen sends it; at
    // screen pixels. It acts in the next frame.
    void push_touch(int finger, platform::TouchPhase phase, platform::Vec2 pixels);
    // Pushes a key's press and its release, by SDL's name for it, as a keyboard sends them; both
    // act in the next frame. A one-line fault, empty when pushed.
    std::string push_key(const std::string& name);
    // Frames shown no faster than one per `seconds` of wall clock (0: flat out).
    void pace_to(double seconds) { pace_seconds_ = seconds; }
    // Wall-clock time from one presented frame to the next.
    const FrameTimes& frame_times() const { return frame_times_; }
    SdlWindow& window() { return *window_; }
    GlRenderer& renderer() { return *renderer_; }
    // One line saying why there is no sound, empty when there is.
    const std::string& sound_fault() const { return sound_fault_; }

    void pump_events(platform::Engine& engine) override;
    void end_frame(platform::Engine& engine) override;

private:
    class Frames;
    WindowedGame(platform::Engine& engine, std::unique_ptr<SdlWindow> window, const DeviceSettings& settings);
    void handle(const SDL_Event& event);
    void handle_key(const SDL_Event& event);
    void handle_mouse_button(const SDL_Event& event, platform::Vec2 per_unit);
    void handle_finger(const SDL_Event& event, platform::Vec2 pixels);
    void seat_action(int seat, SeatAction action);
    void update_screen_size();

    platform::Engine& engine_;
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<ImGuiUi> ui_;
    std::unique_ptr<GlRenderer> owned_renderer_;  // before the window: it needs the context to go
    GlRenderer* renderer_ = nullptr;
    std::unique_ptr<SeatControls> seats_;
    std::unique_ptr<SdlAudio> audio_;
    std::string sound_fault_;
    int orientation_listener_ = 0;
    bool drew_this_frame_ = false;
    bool nitro_held_[2] = {false, false};
    std::optional<std::chrono::steady_clock::time_point> last_present_;
    FrameTimes frame_times_;
    double pace_seconds_ = 0.0;
    std::chrono::steady_clock::time_point next_present_{};
};

}  // namespace splitrace::device
