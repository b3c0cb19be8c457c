/*
 * Joins an SDL window to the engine, as a service called at both ends of a frame. pump_events()
 * drains SDL's queue and hands each event to the raw input, the ImGui widgets or the seat
 * controls, with positions converted to drawable pixels. Pictures come the other way: the render
 * service calls Frames, which draws through the window's renderer and sets drew_this_frame_.
 * end_frame() reads that flag, blanks the window if nothing was drawn, then updates the sound,
 * paces and swaps. The renderer and widgets need the window's GL context, which fixes the order of
 * building and teardown.
 */
#include "device/windowed_game.h"

#include <SDL.h>

#include <thread>
#include <epoxy/gl.h>

#include "device/gl_renderer.h"
#include "device/imgui_ui.h"
#include "device/screenshot.h"
#include "device/sdl_audio.h"
#include "device/seat_controls.h"
#include "platform/button.h"
#include "platform/graphics_quality.h"
#include "platform/render_service.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/touch_control.h"

namespace splitrace::device {

namespace {

// What the window shows where no scene is drawn: a plain dark screen, never stale buffers.
void clear_to_blank_screen() {
    // Framebuffer 0 is the window's own; another one may still be bound from earlier drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.05f, 0.05f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

// What the render service hands its back end: passed on to the window's renderer, noting that
// the frame has a picture to present.
class WindowedGame::Frames : public platform::Renderer {
public:
    explicit Frames(WindowedGame& game) : game_(game) {}
    void draw_frame(const platform::FrameView& frame) override {
        game_.renderer_->draw_frame(frame);
        game_.drew_this_frame_ = true;
    }

private:
    WindowedGame& game_;
};

std::filesystem::path default_font() { return SPLITRACE_FONT; }

WindowedGame* WindowedGame::open(platform::Engine& engine, const DeviceSettings& settings, std::string& why) {
    DeviceSettings s = settings;
    // The engine's present orientation overrides the one in the caller's settings, so the window
    // opens in the shape the game already expects.
    s.window.orientation = platform::screen(engine).orientation();
    std::unique_ptr<SdlWindow> window = SdlWindow::open(s.window, why);
    if (!window) return nullptr;
    try {
        // Plain `new`, because the constructor is private and std::make_unique could not reach it.
        auto game = std::unique_ptr<WindowedGame>(new WindowedGame(engine, std::move(window), s));
        // Ownership passes to the engine here; the caller gets a pointer it must not delete.
        return &engine.add_service(std::move(game));
    } catch (const std::exception& e) {
        why = e.what();  // a shader the driver will not take
        return nullptr;
    }
}

// The order matters: the screen size is set before the widgets are made, the widgets before the
// renderer that refers to them, and the renderer before Frames can forward to it.
WindowedGame::WindowedGame(platform::Engine& engine, std::unique_ptr<SdlWindow> window, const DeviceSettings& settings)
    : engine_(engine), window_(std::move(window)) {
    update_screen_size();  // the widgets start at the window's pixel ratio
    ui_ = std::make_unique<ImGuiUi>(engine, window_->handle(), window_->gl_context(), settings.font);
    auto renderer = std::make_unique<GlRenderer>(*ui_, platform::graphics_quality(engine));
    renderer_ = renderer.get();
    owned_renderer_ = std::move(renderer);
    // SDL's off-screen driver never resizes the window's own buffer: pictures are composed apart.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "offscreen")
        renderer_->set_compose_apart(true);
    // The render service owns only this forwarder. The real renderer stays with this object, which
    // can therefore destroy it while the GL context still exists.
    platform::render_service(engine).set_renderer(std::make_unique<Frames>(*this));
    seats_ = std::make_unique<SeatControls>(engine, [this](int seat, SeatAction action) {
        seat_action(seat, action);
    });
    // The engine is given a bare pointer, so the destructor must remove the source before seats_
    // goes.
    engine.input().add_source(seats_.get());
    if (settings.sound) {
        // A sound device that fails to open does not stop the game: the reason is kept in
        // sound_fault_, and end_frame() checks audio_ before using it.
        audio_ = SdlAudio::open(engine, sound_fault_);
    } else {
        sound_fault_ = "sound is off";
    }
    platform::Screen& screen = platform::screen(engine);
    // The new size is passed on at once, without waiting for SDL's resize event to come through
    // the queue.
    orientation_listener_ = screen.add_listener([this](platform::ScreenOrientation o) {
        window_->set_orientation(o);
        update_screen_size();
    });
    update_screen_size();
}

// First cuts the ways back into this object, the orientation listener and the axis source, then
// frees the parts. The renderer goes before the widgets it refers to, and the window last, since
// its GL context is needed to release what the others hold.
WindowedGame::~WindowedGame() {
    if (auto* screen = engine_.service<platform::Screen>()) screen->remove_listener(orientation_listener_);
    engine_.input().remove_source(seats_.get());
    audio_.reset();
    seats_.reset();
    owned_renderer_.reset();
    ui_.reset();
    window_.reset();
}

// The game's screen is measured in drawable pixels, the same unit handle() converts pointer and
// finger positions to; the two must stay in step or presses land beside their targets.
void WindowedGame::update_screen_size() {
    platform::Screen& screen = platform::screen(engine_);
    screen.set_size(window_->pixel_size());
    screen.set_pixel_ratio(window_->pixel_ratio());
}

// Buttons are looked up by name in the current scene at each call, so no pointer outlives a scene
// change, and a scene without the button ignores the action.
void WindowedGame::seat_action(int seat, SeatAction action) {
    // The same buttons a finger presses: the seat's nitro and pause buttons.
    platform::Scene* scene = engine_.scene();
    if (!scene) return;
    const auto find_button = [scene](const char* name) -> platform::Button* {
        platform::SceneObject* object = scene->find(name);
        return object ? object->get<platform::Button>() : nullptr;
    };
    if (action == SeatAction::Pause) {
        // The pause key again resumes, from the options panel too, as the panel's own buttons do.
        const char* const back[2] = {"P1OptionsBackButton", "P2OptionsBackButton"};
        const char* const resume[2] = {"P1ResumeButton", "P2ResumeButton"};
        // Going back does not return: the resume button is looked up only afterwards, so if
        // leaving the options makes it pressable, the same key press also resumes. If resume
        // cannot be pressed, the code goes on to the pause button below.
        if (platform::Button* b = find_button(back[seat]); b && b->can_press()) b->press();
        if (platform::Button* b = find_button(resume[seat]); b && b->can_press()) {
            b->press();
            return;
        }
    }
    const char* const nitro[2] = {"P1NitroButton", "P2NitroButton"};
    const char* const pause[2] = {"P1PauseButton", "P2PauseButton"};
    platform::Button* button = find_button(action == SeatAction::Pause ? pause[seat] : nitro[seat]);
    if (!button) return;
    switch (action) {
        // Remembers whether the button took the press, for the release to check.
        case SeatAction::NitroPress: nitro_held_[seat] = button->press(); break;
        case SeatAction::NitroRelease:
            // Only a press that counted is let go, as a finger's is.
            if (nitro_held_[seat]) button->release();
            nitro_held_[seat] = false;
            break;
        case SeatAction::Pause: button->press(); break;
    }
}

void WindowedGame::pump_events(platform::Engine&) {
    // Comes before the events, so that their positions are scaled by the page's new size.
    if (window_->follow_page()) update_screen_size();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
}

void WindowedGame::handle(const SDL_Event& event) {
    platform::RawInput& raw = engine_.raw_input();
    const platform::Vec2 pixels = window_->pixel_size();
    const platform::Vec2 units = window_->size();
    // Mouse positions come in window units. With 1280 units across 2560 pixels the factor is 2,
    // and a mouse at 300 becomes pixel 600. A window of zero size gets a factor of 1 instead of a
    // division by zero.
    const platform::Vec2 per_unit(units.x > 0 ? pixels.x / units.x : 1.0f, units.y > 0 ? pixels.y / units.y : 1.0f);
    switch (event.type) {
        case SDL_QUIT:
            engine_.request_quit(0);
            return;
        case SDL_WINDOWEVENT:
            // A key or button let go while another window has the focus may never be reported
            // here, and would otherwise stay held.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) raw.release_all();
            // SDL sends SIZE_CHANGED for resizes by the program as well as by hand, so
            // set_orientation() and full screen are covered too.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) update_screen_size();
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            handle_key(event);
            return;
        }
        case SDL_TEXTINPUT:
        case SDL_MOUSEWHEEL:
            ui_->keyboard_event(event);
            return;
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;  // the finger events carry it
            const platform::Vec2 at(float(event.motion.x) * per_unit.x, float(event.motion.y) * per_unit.y);
            raw.move_pointer_to(at);
            ui_->pointer_moved(at);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            handle_mouse_button(event, per_unit);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            handle_finger(event, pixels);
            return;
        }
        default:
            // Pad events reach the seats this way; key events get there through handle_key().
            seats_->handle(event);
            return;
    }
}

// The widgets have first claim on a key, so typing into the inspector does not drive a car. A key
// they leave goes to the window's own shortcuts, then to the raw input, whose held state
// feed_axes() polls, and last to the seats for nitro and pause.
void WindowedGame::handle_key(const SDL_Event& event) {
    platform::RawInput& raw = engine_.raw_input();
    if (ui_->keyboard_event(event)) return;  // typed into the inspector
    const bool down = event.type == SDL_KEYDOWN;
    // Only the first press toggles. Repeats and the release fall through harmlessly, as
    // key_from_scancode() has no name for F11 or F1.
    if (down && !event.key.repeat) {
        if (event.key.keysym.scancode == SDL_SCANCODE_F11) return window_->toggle_full_screen();
        if (event.key.keysym.scancode == SDL_SCANCODE_F1) return ui_->toggle_inspector();
    }
    if (const auto key = key_from_scancode(event.key.keysym.scancode)) {
        if (down) {
            raw.press_key(*key);
        } else {
            raw.release_key(*key);
        }
    }
    seats_->handle(event);
}

void WindowedGame::handle_mouse_button(const SDL_Event& event, platform::Vec2 per_unit) {
    platform::RawInput& raw = engine_.raw_input();
    // SDL also makes mouse events out of touches; without this a tap would count once as a finger
    // and once as a click.
    if (event.button.which == SDL_TOUCH_MOUSEID) return;
    const platform::Vec2 at(float(event.button.x) * per_unit.x, float(event.button.y) * per_unit.y);
    // Moved before the button changes, so that the press or release happens where the event says,
    // even if no motion event came first.
    raw.move_pointer_to(at);
    const platform::PointerButton button = event.button.button == SDL_BUTTON_RIGHT    ? platform::PointerButton::Right
                                           : event.button.button == SDL_BUTTON_MIDDLE ? platform::PointerButton::Middle
                                                                                      : platform::PointerButton::Left;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (down) {
        raw.press_button(button);
    } else {
        raw.release_button(button);
    }
    // The widgets are told of the left button alone; the raw input gets the others as well.
    if (button == platform::PointerButton::Left) {
        if (down) {
            ui_->pointer_down(at);
        } else {
            ui_->pointer_up(at);
        }
    }
}

void WindowedGame::handle_finger(const SDL_Event& event, platform::Vec2 pixels) {
    platform::RawInput& raw = engine_.raw_input();
    // Fingers come in fractions of the window; the game takes pixels.
    const platform::Vec2 at(event.tfinger.x * pixels.x, event.tfinger.y * pixels.y);
    // Cuts SDL's 64-bit finger id to its low 30 bits, which always fit a non-negative int. Small
    // ids, such as those given to push_touch(), come through unchanged.
    const int id = int(event.tfinger.fingerId & 0x3fffffff);
    // The widgets follow a single pointer, so just the front finger moves it: with fingers 5 and 6
    // down in that order, 6 reaches the raw input alone. This has to be worked out before
    // touch_down() or touch_up() changes the list.
    const bool first = raw.fingers().empty() || raw.fingers().front().id == id;
    if (event.type == SDL_FINGERDOWN) {
        raw.touch_down(id, at);
        if (first) ui_->pointer_down(at);
    } else if (event.type == SDL_FINGERMOTION) {
        raw.touch_move(id, at);
        if (first) ui_->pointer_moved(at);
    } else {
        raw.touch_up(id, at);
        if (first) ui_->pointer_up(at);
    }
}

void WindowedGame::end_frame(platform::Engine& engine) {
    if (!drew_this_frame_) {
        // No scene yet (or a hidden window).
        glViewport(0, 0, int(window_->pixel_size().x), int(window_->pixel_size().y));
        clear_to_blank_screen();
    }
    // Cleared for the next frame, which must draw again or be blanked.
    drew_this_frame_ = false;
    if (audio_) audio_->update(engine);
#ifdef __EMSCRIPTEN__
    pace_seconds_ = 0.0;  // the browser calls each frame when it shows one
#endif
    if (pace_seconds_ > 0.0) {
        const auto now = std::chrono::steady_clock::now();
        // Each deadline is counted from the planned one, not from the actual swap, so small delays
        // even out. At 0.02 s a frame due at 40 ms but ready at 50 ms is shown at once, and the
        // next is still due at 60 ms. More than 100 ms behind, the plan restarts from now, which
        // avoids a burst of unpaced frames.
        if (next_present_ < now - std::chrono::milliseconds(100)) next_present_ = now;  // fell behind: no catching up
        std::this_thread::sleep_until(next_present_);
        next_present_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(pace_seconds_));
    }
    window_->swap();
    // Taken after the swap, so the time between two frames includes the pacing sleep and any wait
    // for vsync. The first frame has no predecessor and adds no time.
    const auto now = std::chrono::steady_clock::now();
    if (last_present_) frame_times_.add(std::chrono::duration<double, std::milli>(now - *last_present_).count());
    last_present_ = now;
}

// The reverse of handle_finger(): on a drawable 1280 pixels wide, x = 320 is sent as 0.25 and
// comes back as 320. Going through SDL's queue makes it follow the same path as a real finger.
void WindowedGame::push_touch(int finger, platform::TouchPhase phase, platform::Vec2 pixels) {
    const platform::Vec2 size = window_->pixel_size();
    SDL_Event event{};
    event.type = phase == platform::TouchPhase::Down ? SDL_FINGERDOWN
                 : phase == platform::TouchPhase::Move ? SDL_FINGERMOTION
                                                       : SDL_FINGERUP;
    event.tfinger.timestamp = SDL_GetTicks();
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = size.x > 0.0f ? pixels.x / size.x : 0.0f;
    event.tfinger.y = size.y > 0.0f ? pixels.y / size.y : 0.0f;
    event.tfinger.pressure = 1.0f;
    SDL_PushEvent(&event);
}

std::string WindowedGame::push_key(const std::string& name) {
    const SDL_Scancode scancode = SDL_GetScancodeFromName(name.c_str());
    // Checked first, so an unknown name queues nothing.
    if (scancode == SDL_SCANCODE_UNKNOWN) return "no key is named \"" + name + "\"";
    SDL_Event event{};
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = SDL_GetWindowID(window_->handle());
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    // One event structure serves for both, as SDL copies it into the queue; press and release
    // differ in type and state alone.
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        // A negative result is an error; 0 means an event filter dropped the event and is not
        // reported as a fault.
        if (SDL_PushEvent(&event) < 0) return std::string("cannot push the key: ") + SDL_GetError();
    }
    return {};
}

std::string WindowedGame::screenshot(const std::filesystem::path& file) {
    platform::Scene* scene = engine_.scene();
    const platform::Vec2 size = window_->pixel_size();
    if (scene) {
        const platform::FrameView& frame = platform::render_service(engine_).build_frame(engine_, *scene);
        renderer_->set_interactive(false);
        // Drawn straight through the renderer and not through Frames, so drew_this_frame_ keeps
        // its value and end_frame() is not misled. Interaction is off meanwhile, or the widgets
        // could act on the same pointer input a second time.
        renderer_->draw_frame(frame);
        renderer_->set_interactive(true);
    } else {
        clear_to_blank_screen();
    }
    // With a scene the picture is read from the buffer the renderer names, which need not be the
    // window's; without one it is framebuffer 0, blanked just above.
    return write_screenshot(file, scene ? renderer_->picture_buffer() : 0, int(size.x), int(size.y));
}

}  // namespace splitrace::device
