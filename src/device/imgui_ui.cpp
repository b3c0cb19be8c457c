#include "device/imgui_ui.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui_internal.h>  // BringWindowToDisplayBack: the canvases' windows in the frame's order

#include <algorithm>
#include <cmath>

#include "device/upright_layout.h"
#include "platform/ad_service.h"
#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/component.h"
#include "platform/dropdown.h"
#include "platform/progress_bar.h"
#include "platform/engine.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/touch_control.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/sketch.h"
#include "platform/text_label.h"
#include "platform/toggle.h"

namespace splitrace::device {

namespace {

using platform::Vec2;
using platform::Vec3;
using platform::Vec4;

// Sizes given in px here are layout pixels: the widgets' boxes follow the screen, and a size of
// their own follows the screen's pixel ratio too, so a phone's browser at 3 drawn pixels to a CSS
// pixel shows what a window of its CSS size shows, only sharper. The ratio the widgets are at (one
// ImGui context, as with its fonts):
float pixel_ratio = 1.0f;
float px(float layout_pixels) { return layout_pixels * pixel_ratio; }

constexpr float atlas_font_size = 48.0f;  // px; widgets scale it down, never up past this
// The race's count and its GO, drawn big: their few glyphs come from an atlas of their own.
constexpr float big_font_size = 160.0f;
constexpr ImWchar big_glyphs[] = {'!', '!', '0', '9', 'G', 'G', 'O', 'O', 0};
ImFont* big_font = nullptr;
// The atlases hold glyphs of up to this many pixels to a layout pixel, as sharp as the screen up
// to it; a denser screen (rare) has them scaled up. Their texture grows with the square.
constexpr float most_atlas_ratio = 3.0f;

// Text that the big atlas draws: only its glyphs, wanted bigger than the ordinary atlas.
bool big_text(const std::string& text, float wanted) {
    if (!big_font || wanted <= px(atlas_font_size) || text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == '!' || (c >= '0' && c <= '9') || c == 'G' || c == 'O';
    });
}
constexpr float min_text_size = 12.0f;                        // px
constexpr ImU32 panel_backdrop = IM_COL32(14, 20, 36, 232);  // dark blue, the scene beneath a shade
constexpr ImU32 screen_backdrop = IM_COL32(14, 20, 36, 255);
constexpr float panel_rounding = 14.0f;                       // px

ImVec2 im(Vec2 v) { return {v.x, v.y}; }

struct Box {
    ImVec2 min, max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

// The largest text size up to `wanted` at which `text` fits `width`.
float fitting_size(const char* text, float wanted, float width) {
    const float atlas = ImGui::GetFont()->FontSize;
    const float at_atlas = ImGui::GetFont()->CalcTextSizeA(atlas, FLT_MAX, 0.0f, text).x;
    float size = std::min(wanted, px(atlas_font_size));
    if (at_atlas > 0.0f) size = std::min(size, atlas * width / at_atlas);
    return std::max(size, px(min_text_size));
}

// What ImGui's window font scale is for text of `size` pixels.
float font_scale(float size) { return size / ImGui::GetFont()->FontSize; }

void centred_text(ImDrawList& list, const Box& box, const std::string& text, ImU32 colour, float wanted) {
    if (text.empty()) return;
    // Several lines: each gets a share of the height, so the text stays inside its box.
    const float lines = 1.0f + float(std::count(text.begin(), text.end(), '\n'));
    ImFont* font = ImGui::GetFont();
    float size = fitting_size(text.c_str(), wanted / lines, box.width() * 0.95f);
    if (big_text(text, wanted / lines)) {
        font = big_font;
        const float atlas = font->FontSize, most = px(big_font_size);
        const float at_atlas = font->CalcTextSizeA(atlas, FLT_MAX, 0.0f, text.c_str()).x;
        size = std::min({wanted / lines, most, at_atlas > 0.0f ? atlas * box.width() * 0.95f / at_atlas : most});
    }
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
    const ImVec2 at{box.min.x + (box.width() - extent.x) / 2, box.min.y + (box.height() - extent.y) / 2};
    // A soft shadow keeps white text readable over a bright sky.
    list.AddText(font, size, {at.x + size / 16, at.y + size / 16}, IM_COL32(0, 0, 0, 160), text.c_str());
    list.AddText(font, size, at, colour, text.c_str());
}

// Where a widget is drawn on its canvas laid out upright: its anchors, moved by its object (a panel
// gliding into place), in screen pixels.
Box widget_box(const platform::CanvasTransform& upright, const platform::Widget& widget, Vec2 screen_size) {
    const Vec2 lo = widget.shown_min(), hi = widget.shown_max();
    return Box{im(upright.to_pixels({lo.x, hi.y}, screen_size)), im(upright.to_pixels({hi.x, lo.y}, screen_size))};
}

bool drawn(const Box& box) { return box.width() > 1.0f && box.height() > 1.0f; }

ImU32 colour_of(platform::Vec4 c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w)); }

// A sketch (the track map): its line and dots in the largest rectangle of its shape inside the box,
// on a soft backdrop. The player's own dot is drawn last, ringed, over any other on the same spot.
void draw_sketch(ImDrawList& list, const Box& box, const platform::Sketch& sketch) {
    const float aspect = sketch.aspect > 0.0f ? sketch.aspect : 1.0f;
    const float width = std::min(box.width(), box.height() * aspect), height = width / aspect;
    const ImVec2 lo{box.min.x + (box.width() - width) / 2, box.min.y + (box.height() - height) / 2};
    const auto at = [&](Vec2 p) { return ImVec2(lo.x + p.x * width, lo.y + (1.0f - p.y) * height); };
    const float pad = height * 0.06f;
    list.AddRectFilled({lo.x - pad, lo.y - pad}, {lo.x + width + pad, lo.y + height + pad}, colour_of(sketch.backdrop), pad);
    static std::vector<ImVec2> points;  // kept between frames with its room
    points.clear();
    for (Vec2 p : sketch.line) points.push_back(at(p));
    if (points.size() >= 2)
        list.AddPolyline(points.data(), int(points.size()), colour_of(sketch.line_colour), ImDrawFlags_Closed,
                         std::max(px(2.0f), height * 0.025f));
    const float radius = std::max(px(3.0f), height * 0.05f);
    for (bool ringed : {false, true})
        for (const platform::Sketch::Dot& dot : sketch.dots) {
            if (!dot.shown || dot.ringed != ringed) continue;
            if (ringed) list.AddCircleFilled(at(dot.at), radius + px(3.0f), IM_COL32(255, 255, 255, 255));
            list.AddCircleFilled(at(dot.at), radius, colour_of(Vec4(Vec3(dot.colour), 1.0f)));
        }
}

// Whether ImGui makes something pressable of the widget. Touch controls drawn as buttons count, so
// a finger on one presses nothing beneath it.
bool takes_pointer(const platform::Widget& widget) {
    return dynamic_cast<const platform::Button*>(&widget) || dynamic_cast<const platform::Toggle*>(&widget) ||
           dynamic_cast<const platform::Dropdown*>(&widget);
}

// The canvas whose window takes the pointer, and the pointer where that canvas's upright layout has
// it. Each canvas is an ImGui window over its viewport, and ImGui gives the pointer to the front
// window over it whatever lies beneath: a race HUD's half or a full-screen canvas would take every
// press meant for a picker's half. So the pointer goes to the canvas of the topmost pressable widget
// under it (the last drawn), mapped through that canvas's own turn, and no other canvas sees it.
struct PointerTarget {
    std::ptrdiff_t canvas = -1;  // none: no canvas window takes the pointer
    Vec2 at{0.0f};
};

PointerTarget pointer_target(const platform::FrameView& frame, Vec2 pointer) {
    PointerTarget target{-1, pointer};
    for (std::size_t index = 0; index < frame.canvases.size(); ++index) {
        const platform::CanvasView& view = frame.canvases[index];
        const UprightLayout layout(view.transform, frame.screen_size);
        if (!layout.contains(pointer)) continue;
        const Vec2 laid_out = layout.laid_out(pointer);
        for (const platform::Widget* widget : view.widgets) {
            if (!takes_pointer(*widget)) continue;
            const Box box = widget_box(layout.upright(), *widget, frame.screen_size);
            if (drawn(box) && laid_out.x >= box.min.x && laid_out.x <= box.max.x && laid_out.y >= box.min.y &&
                laid_out.y <= box.max.y)
                target = {std::ptrdiff_t(index), laid_out};
        }
    }
    return target;
}

// The canvases' windows: laid over their viewports, drawn only through their widgets.
constexpr ImGuiWindowFlags canvas_flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                          ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                                          ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse;

// Only the canvas that the pointer goes to takes it.
ImGuiWindowFlags mouse_flags(std::size_t index, std::ptrdiff_t pointer_canvas) {
    return std::ptrdiff_t(index) == pointer_canvas ? ImGuiWindowFlags_None : ImGuiWindowFlags_NoMouseInputs;
}

using Presses = std::vector<std::function<void()>>;

void draw_button(platform::Button& button, const platform::TouchControl* touch, const Box& box, Presses& presses) {
    const ImVec2 size{box.width(), box.height()};
    const float text = fitting_size(button.text.empty() ? " " : button.text.c_str(), box.height() * 0.55f,
                                    box.width() * 0.85f);
    ImGui::SetWindowFontScale(font_scale(text));
    ImGui::BeginDisabled(!button.pressable);
    if (touch) {
        // Held by a finger: drawn pressed. The router does the pressing.
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(touch->held() ? ImGuiCol_ButtonActive
                                                                                      : ImGuiCol_Button));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::GetStyleColorVec4(ImGuiCol_Button));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::GetStyleColorVec4(ImGuiCol_Button));
        ImGui::Button((button.text + "##b").c_str(), size);
        ImGui::PopStyleColor(3);
    } else if (ImGui::Button((button.text + "##b").c_str(), size)) {
        presses.push_back([b = &button] { b->press(); });
    }
    ImGui::EndDisabled();
    ImGui::SetWindowFontScale(1.0f);
}

// A switch: a rounded track with its knob to the right when on.
void draw_toggle(ImDrawList& list, platform::Toggle& toggle, const platform::TouchControl* touch, const Box& box,
                 Presses& presses) {
    if (ImGui::InvisibleButton("##t", {box.width(), box.height()}) && !touch) presses.push_back([t = &toggle] { t->press(); });
    const float h = std::min(box.height(), box.width() / 2);
    const ImVec2 lo{box.min.x + (box.width() - 2 * h) / 2, box.min.y + (box.height() - h) / 2};
    const ImVec2 hi{lo.x + 2 * h, lo.y + h};
    list.AddRectFilled(lo, hi, toggle.is_on ? IM_COL32(60, 180, 90, 255) : IM_COL32(110, 110, 110, 255), h / 2);
    const float knob_x = toggle.is_on ? hi.x - h / 2 : lo.x + h / 2;
    list.AddCircleFilled({knob_x, lo.y + h / 2}, h * 0.42f, IM_COL32(250, 250, 250, 255));
}

void draw_dropdown(platform::Dropdown& dropdown, const Box& box, Presses& presses) {
    const char* shown = dropdown.caption().c_str();
    // Room for the arrow, which is as wide as the box is high; never smaller than a
    // third of the box, so a long caption is cut rather than unreadable.
    const float text = std::max(box.height() * 0.33f,
                                fitting_size(shown, box.height() * 0.5f, std::max(1.0f, box.width() - box.height() * 1.2f)));
    ImGui::SetWindowFontScale(font_scale(text));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(text / 2, std::max(0.0f, (box.height() - text) / 2)));
    ImGui::SetNextItemWidth(box.width());
    const int count = int(dropdown.options.size());
    // The open list: rows as tall as a finger needs, their text as big as the box's,
    // on an opaque ground so nothing of the panel beneath shows through it.
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0.08f, 0.11f, 0.2f, 1.0f));
    if (ImGui::BeginCombo("##d", shown, ImGuiComboFlags_HeightLargest)) {
        float row_text = box.height() * 0.5f;
        for (const std::string& option : dropdown.options)
            row_text = std::min(row_text, fitting_size(option.c_str(), box.height() * 0.5f, box.width() * 0.85f));
        // The list's window scales its text by the drop-down's own window's scale too.
        ImGui::SetWindowFontScale(row_text / text);
        for (int i = 0; i < count; ++i)
            if (ImGui::Selectable(dropdown.options[std::size_t(i)].c_str(), i == dropdown.value, 0,
                                  ImVec2(0.0f, box.height() * 0.75f)))
                presses.push_back([d = &dropdown, i] { d->set_value(i); });
        ImGui::EndCombo();
    }
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::SetWindowFontScale(1.0f);
}

// A bare control area (steering, pedals): a translucent pad, brighter while held.
void draw_touch_pad(ImDrawList& list, const platform::TouchControl& touch, const Box& box) {
    list.AddRectFilled(box.min, box.max, touch.held() ? IM_COL32(255, 255, 255, 90) : IM_COL32(255, 255, 255, 40), px(12.0f));
    list.AddRect(box.min, box.max, IM_COL32(255, 255, 255, 120), px(12.0f), 0, px(2.0f));
}

// One widget over its box, by its kind; presses found are kept to run after the layout.
void draw_widget(ImDrawList& list, platform::Widget& widget, const Box& box, Presses& presses) {
    // A panel that takes the presses over it is opaque to the player too: its backdrop keeps
    // what it holds readable over the race.
    // One that covers its whole canvas (the loading overlay, a shop over a picker) is a
    // screen of its own: nothing of what lies beneath shows through.
    if (widget.blocks_presses) {
        const bool whole = widget.anchor_min == Vec2(0.0f) && widget.anchor_max == Vec2(1.0f);
        list.AddRectFilled(box.min, box.max, whole ? screen_backdrop : panel_backdrop, whole ? 0.0f : px(panel_rounding));
    }
    const platform::TouchControl* touch = widget.object().get<platform::TouchControl>();
    ImGui::PushID(&widget);
    ImGui::SetCursorScreenPos(box.min);
    if (auto* label = dynamic_cast<platform::TextLabel*>(&widget))
        centred_text(list, box, label->text, IM_COL32(255, 255, 255, 255), box.height() * 0.8f);
    else if (auto* button = dynamic_cast<platform::Button*>(&widget))
        draw_button(*button, touch, box, presses);
    else if (auto* toggle = dynamic_cast<platform::Toggle*>(&widget))
        draw_toggle(list, *toggle, touch, box, presses);
    else if (auto* dropdown = dynamic_cast<platform::Dropdown*>(&widget))
        draw_dropdown(*dropdown, box, presses);
    else if (auto* bar = dynamic_cast<platform::ProgressBar*>(&widget))
        ImGui::ProgressBar(std::clamp(bar->value, 0.0f, 1.0f), {box.width(), box.height()}, "");
    else if (auto* sketch = dynamic_cast<platform::Sketch*>(&widget))
        draw_sketch(list, box, *sketch);
    else if (touch)
        draw_touch_pad(list, *touch, box);
    ImGui::PopID();
}

}  // namespace

ImGuiUi::ImGuiUi(platform::Engine& engine, SDL_Window* window, void* gl_context, const std::filesystem::path& font)
    : engine_(engine), font_(font) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the layout is worth a file in the user's folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.FrameRounding = 10.0f;
    style.GrabRounding = 10.0f;
    style.WindowBorderSize = 0.0f;
    style.Colors[ImGuiCol_Button] = ImVec4(0.10f, 0.35f, 0.75f, 0.90f);
    style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.20f, 0.45f, 0.85f, 0.95f);
    style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.95f, 0.55f, 0.10f, 1.00f);
    style.Colors[ImGuiCol_PlotHistogram] = ImVec4(0.95f, 0.55f, 0.10f, 1.00f);
    base_style_ = style;
    // At the window's ratio from the start: the first frame makes the font texture of these.
    pixel_ratio = platform::screen(engine).pixel_ratio();
    scale_style(pixel_ratio);
    add_fonts(atlas_ratio(pixel_ratio));
    ImGui_ImplSDL2_InitForOpenGL(window, gl_context);
#ifdef __EMSCRIPTEN__
    ImGui_ImplOpenGL3_Init("#version 300 es");
#else
    ImGui_ImplOpenGL3_Init("#version 330 core");
#endif
}

void ImGuiUi::add_fonts(float ratio) {
    ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    fonts.Clear();
    ImFontConfig config;
    if (ratio > 1.0f) {
        // Glyphs this large gain nothing from ImGui's sideways oversampling, which would take the
        // texture from 9 MB to 25 at a ratio of 3; nor is a texture's height rounded up.
        config.OversampleH = 1;
        fonts.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    } else {
        fonts.Flags &= ~ImFontAtlasFlags_NoPowerOfTwoHeight;
    }
    if (!font_.empty() && std::filesystem::exists(font_)) {
        fonts.AddFontFromFileTTF(font_.c_str(), atlas_font_size * ratio, &config);
        big_font = fonts.AddFontFromFileTTF(font_.c_str(), big_font_size * ratio, &config, big_glyphs);
    } else {
        config.SizePixels = atlas_font_size * ratio;
        fonts.AddFontDefault(&config);
        big_font = nullptr;
    }
    atlas_ratio_ = ratio;
}

void ImGuiUi::scale_style(float ratio) {
    // ImGui's own sizes (paddings, roundings, the combo list's spacing) as its defaults and ours
    // are at a ratio of 1.
    ImGuiStyle& style = ImGui::GetStyle();
    style = base_style_;
    if (ratio != 1.0f) style.ScaleAllSizes(ratio);
}

// The glyphs drawn as large as the screen draws them, so text is as sharp as the screen.
float ImGuiUi::atlas_ratio(float ratio) { return std::clamp(ratio, 1.0f, most_atlas_ratio); }

void ImGuiUi::follow_pixel_ratio(float ratio) {
    if (ratio == pixel_ratio) return;
    pixel_ratio = ratio;
    scale_style(ratio);
    if (const float atlas = atlas_ratio(ratio); atlas != atlas_ratio_) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        add_fonts(atlas);
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
}

ImGuiUi::~ImGuiUi() {
    big_font = nullptr;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void ImGuiUi::pointer_moved(Vec2 at) { pointer_ = at; }

void ImGuiUi::pointer_down(Vec2 at) {
    pointer_ = at;
    pointer_held_ = true;
    pointer_pressed_ = true;
}

void ImGuiUi::pointer_up(Vec2 at) {
    pointer_ = at;
    pointer_held_ = false;
}

bool ImGuiUi::keyboard_event(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    return ImGui::GetIO().WantCaptureKeyboard;
}

void ImGuiUi::draw(const platform::FrameView& frame, bool interactive) {
    ImGui_ImplOpenGL3_NewFrame();  // the first makes the font texture, which a new ratio remakes
    follow_pixel_ratio(platform::screen(engine_).pixel_ratio());
    ImGui::GetIO().Fonts->ClearTexData();  // the texture holds the atlas: no copy kept in memory
    ImGui_ImplSDL2_NewFrame();
    // An advert covers every canvas, upright: then none of them takes the pointer.
    auto* ads = engine_.service<platform::AdService>();
    const std::ptrdiff_t pointer_canvas = route_pointer(frame, interactive, ads && ads->showing().advert);
    ImGui::NewFrame();

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    canvas_windows_.clear();
    for (std::size_t index = 0; index < frame.canvases.size(); ++index) draw_canvas(frame, index, pointer_canvas);
    ImGui::PopStyleVar();
    // Drawn in the frame's order, later canvases over earlier ones (a picker over the race's HUD), and
    // behind every other window. ImGui puts each new window of these flags at the back instead, so
    // the first canvas it ever saw would stay in front of the rest.
    for (auto it = canvas_windows_.rbegin(); it != canvas_windows_.rend(); ++it) ImGui::BringWindowToDisplayBack(*it);
    // An advert covers the whole screen, over both halves: for two players, each half its way up.
    if (ads) {
        if (advert_card_.draw(*ads, frame))
            presses_.push_back([ads] { ads->close_showing(); });
    }
    if (inspector_) {
        if (platform::Scene* scene = engine_.scene()) draw_inspector(*scene);
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    std::vector<std::function<void()>> presses;
    presses.swap(presses_);
    if (interactive)
        for (auto& press : presses) press();
}

std::ptrdiff_t ImGuiUi::route_pointer(const platform::FrameView& frame, bool interactive, bool advert_shown) {
    ImGuiIO& io = ImGui::GetIO();
    // Everything in drawable pixels, as canvases and touches are.
    io.DisplaySize = im(frame.screen_size);
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // Event driven, so pushed events drive it as real ones do; a press shorter than a frame counts.
    const PointerTarget target = advert_shown ? PointerTarget{-1, AdvertCard::laid_out_pointer(frame, pointer_)}
                                              : pointer_target(frame, pointer_);
    io.MousePos = interactive ? im(target.at) : ImVec2(-FLT_MAX, -FLT_MAX);
    // ImGui finds the window under the pointer as the frame starts, from the flags the windows hold
    // then, so they are set here (each canvas keeps its window by its place in the frame) and not
    // only when the windows are begun: else a finger that lands and lifts within a frame or two
    // would press nothing.
    for (std::size_t index = 0; index < canvas_windows_.size(); ++index)
        canvas_windows_[index]->Flags =
            (canvas_windows_[index]->Flags & ~ImGuiWindowFlags_NoMouseInputs) | mouse_flags(index, target.canvas);
    io.MouseDown[0] = interactive && (pointer_held_ || pointer_pressed_);
    io.MouseDown[1] = io.MouseDown[2] = false;
    if (interactive) pointer_pressed_ = false;
    return target.canvas;
}

void ImGuiUi::draw_canvas(const platform::FrameView& frame, std::size_t index, std::ptrdiff_t pointer_canvas) {
    const platform::CanvasView& view = frame.canvases[index];
    // Laid out upright over the viewport; a turned canvas has its vertices turned afterwards.
    const UprightLayout layout(view.transform, frame.screen_size);
    ImGui::SetNextWindowPos(im(layout.top_left()));
    ImGui::SetNextWindowSize(im(layout.bottom_right() - layout.top_left()));
    ImGui::Begin(("##canvas" + std::to_string(index)).c_str(), nullptr, canvas_flags | mouse_flags(index, pointer_canvas));
    canvas_windows_.push_back(ImGui::GetCurrentWindow());
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const int first_vertex = list.VtxBuffer.Size;
    for (const platform::Widget* const_widget : view.widgets) {
        // The widgets are the scene's; a press acts on them after the layout.
        auto* widget = const_cast<platform::Widget*>(const_widget);
        const Box box = widget_box(layout.upright(), *widget, frame.screen_size);
        if (drawn(box)) draw_widget(list, *widget, box, presses_);
    }
    layout.turn(list, first_vertex);
    ImGui::End();
}

void ImGuiUi::draw_inspector(platform::Scene& scene) {
    ImGui::SetNextWindowPos(ImVec2(px(10), px(10)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(px(460), px(600)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.9f);
    ImGui::SetWindowFontScale(1.0f);
    if (!ImGui::Begin("Inspector", &inspector_)) return ImGui::End();
    ImGui::SetWindowFontScale(font_scale(px(18.0f)));
    ImGui::Text("Scene \"%s\" (build index %d)", scene.name().c_str(), scene.build_index());
    ImGui::Separator();
    const std::function<void(platform::SceneObject&)> show = [&](platform::SceneObject& object) {
        ImGui::PushID(&object);
        if (!object.active_in_hierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1.0f));
        const std::string title = object.name() + (object.tag().empty() ? "" : "  [" + object.tag() + "]") +
                                  (object.active_self() ? "" : "  (inactive)");
        const bool open = ImGui::TreeNode("##o", "%s", title.c_str());
        if (!object.active_in_hierarchy()) ImGui::PopStyleColor();
        if (open) {
            const platform::Vec3 p = object.position();
            ImGui::TextDisabled("position %.2f %.2f %.2f", p.x, p.y, p.z);
            for (const auto& component : object.components()) {
                const platform::TypeInfo& info = component->type_info();
                const std::string name = info.name().empty() ? "(component)" : info.name();
                ImGui::PushID(component.get());
                if (ImGui::TreeNode("##c", "%s%s", name.c_str(), component->enabled() ? "" : " (disabled)")) {
                    for (const platform::FieldInfo& field : info.fields())
                        ImGui::Text("%s = %s", field.name.c_str(), platform::describe_value(field.get(*component)).c_str());
                    for (const platform::OperationInfo& op : info.operations())
                        ImGui::TextDisabled("%s()", op.name.c_str());
                    ImGui::TreePop();
                }
                ImGui::PopID();
            }
            for (const auto& child : object.children()) show(*child);
            ImGui::TreePop();
        }
        ImGui::PopID();
    };
    for (const auto& root : scene.roots()) show(*root);
    ImGui::End();
}

}  // namespace splitrace::device
