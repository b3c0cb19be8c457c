// The game's widgets drawn through Dear ImGui: labels, buttons (greyed while not pressable),
// toggles, drop-downs and progress bars, each over its rectangle of its canvas, sized for a thumb,
// in DejaVu Sans. A canvas turned by 180 degrees (player 1's half) has its widgets drawn turned:
// ImGui lays them out upright, then the vertices they added are rotated about the canvas centre,
// and the pointer is mapped back through the same turn before ImGui sees it. Canvases overlap (a
// picker's halves over the race HUD's, a full-screen one over both): the pointer goes to the topmost
// pressable widget under it, whichever canvas holds it, and later canvases draw over earlier ones.
// F1 opens an inspector of the scene tree and each component's reflected fields. Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <imgui.h>

#include "device/advert_card.h"
#include "platform/math.h"

union SDL_Event;
struct SDL_Window;
struct ImGuiWindow;

namespace splitrace::platform {
class Engine;
class Scene;
struct FrameView;
}  // namespace splitrace::platform

namespace splitrace::device {

class ImGuiUi {
public:
    // Null font path: ImGui's own font (only when DejaVu is missing).
    ImGuiUi(platform::Engine& engine, SDL_Window* window, void* gl_context, const std::filesystem::path& font);
    ~ImGuiUi();
    ImGuiUi(const ImGuiUi&) = delete;
    ImGuiUi& operator=(const ImGuiUi&) = delete;

    // Pointer events: positions in screen pixels, y down. The mouse and the first finger both act
    // as ImGui's one pointer.
    void pointer_moved(platform::Vec2 at);
    void pointer_down(platform::Vec2 at);
    void pointer_up(platform::Vec2 at);
    // Keys and text for the inspector; true when ImGui wants the keyboard (a text field has focus).
    bool keyboard_event(const SDL_Event& event);
    void toggle_inspector() { inspector_ = !inspector_; }

    // Lays out and draws the frame's canvases and, when open, the inspector of `scene`. Presses
    // found are run after the layout, so a press that changes the scene never does so under the
    // walk; with `interactive` off the pointer is ignored (a picture of the frame). Touch controls
    // are drawn but never pressed here: the touch router presses them.
    void draw(const platform::FrameView& frame, bool interactive);

private:
    // The pointer given to ImGui for this frame, and to the canvas that takes it: its index in the
    // frame, -1 for none.
    std::ptrdiff_t route_pointer(const platform::FrameView& frame, bool interactive, bool advert_shown);
    void draw_canvas(const platform::FrameView& frame, std::size_t index, std::ptrdiff_t pointer_canvas);
    void draw_inspector(platform::Scene& scene);
    // The fonts' atlases at `ratio` drawn pixels to a layout pixel.
    void add_fonts(float ratio);
    static float atlas_ratio(float pixel_ratio);
    // ImGui's own sizes at `ratio`.
    void scale_style(float ratio);
    // ImGui's sizes and the atlases for the screen's pixel ratio, remade when it changes.
    void follow_pixel_ratio(float ratio);

    platform::Engine& engine_;
    std::filesystem::path font_;
    ImGuiStyle base_style_;  // the widgets' style at a pixel ratio of 1
    float atlas_ratio_ = 1.0f;
    AdvertCard advert_card_;
    platform::Vec2 pointer_{-1.0e6f};
    bool pointer_held_ = false;
    bool pointer_pressed_ = false;  // a press came this frame, however short
    bool inspector_ = false;
    std::vector<std::function<void()>> presses_;
    std::vector<ImGuiWindow*> canvas_windows_;  // this frame's, in the frame's order
};

}  // namespace splitrace::device
