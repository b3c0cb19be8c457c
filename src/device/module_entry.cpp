// The window module's entry: what the executable finds by name once it has loaded the module,
// and the handle it gets back, forwarding to the windowed game the engine owns.
#include <string>
#include <type_traits>

#include "device/windowed_game.h"
#include "window/game_window.h"

namespace splitrace::device {
namespace {

class WindowHandle : public window::GameWindow {
public:
    explicit WindowHandle(WindowedGame& game) : game_(game) {}
    std::string screenshot(const std::filesystem::path& file) override { return game_.screenshot(file); }
    void push_touch(int finger, platform::TouchPhase phase, platform::Vec2 pixels) override {
        game_.push_touch(finger, phase, pixels);
    }
    std::string push_key(const std::string& name) override { return game_.push_key(name); }
    void pace_to(double seconds) override { game_.pace_to(seconds); }
    std::string frame_summary() const override { return game_.frame_times().summary(); }
    std::string sound_fault() const override { return game_.sound_fault(); }

private:
    WindowedGame& game_;
};

window::GameWindow* open(platform::Engine& engine, const window::WindowRequest& request, std::string& why) {
    DeviceSettings settings;
    settings.window.long_side = request.long_side;
    settings.window.short_side = request.short_side;
    settings.window.vsync = request.vsync;
    settings.sound = request.sound;
    settings.font = default_font();
    WindowedGame* game = WindowedGame::open(engine, settings, why);
    return game ? new WindowHandle(*game) : nullptr;
}

}  // namespace
}  // namespace splitrace::device

// The type is checked here, where the definition is, against what the executable will cast to.
extern "C" __attribute__((visibility("default"))) splitrace::window::GameWindow* splitrace_open_window_v2(
    splitrace::platform::Engine& engine, const splitrace::window::WindowRequest& request, std::string& why) {
    static_assert(std::is_same_v<decltype(splitrace_open_window_v2), splitrace::window::OpenWindowEntry>);
    return splitrace::device::open(engine, request, why);
}
