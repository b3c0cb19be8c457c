// The OpenGL renderer: draws each camera of a frame into its viewport with one directional light,
// fog to the draw distance and, from quality 3 up, shadows; then the canvases' widgets through
// ImGui. The quality preset sets the resolution scale, the multisampling, the shadows and the draw
// distance; a camera whose object holds an enabled post-processing layer gets bloom and a colour
// grade. Written to OpenGL 3.3 core within the OpenGL ES 3.0 subset, so it ports to phones.
// Main thread only, with the window's context current.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics_quality.h"
#include "platform/renderer.h"

namespace splitrace::device {

class ImGuiUi;

class GlRenderer : public platform::Renderer {
public:
    // `ui` draws the widgets after the cameras; `quality` is read every frame.
    GlRenderer(ImGuiUi& ui, const platform::GraphicsQuality& quality);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void draw_frame(const platform::FrameView& frame) override;
    // Frames drawn since the last swap: 0 means the window still shows nothing new.
    long frames_drawn() const { return frames_drawn_; }
    // Draws without letting the widgets act on the pointer (a picture of the frame).
    void set_interactive(bool interactive) { interactive_ = interactive; }
    // Composes each picture in a buffer of its own and copies it to the window: for a window whose
    // own buffer keeps its first size (SDL's off-screen driver does not resize it).
    void set_compose_apart(bool apart) { compose_apart_ = apart; }
    // The frame buffer the last picture was composed in (0: the window's), to read it back.
    unsigned picture_buffer() const;

    // Milliseconds each pass of the last frame took, for profiling: on the wall clock, and of
    // processor time over all the process's threads (a software renderer's work, which a loaded
    // machine stretches less). With the clock on, every pass ends in glFinish, so that the
    // driver's queued work lands in the pass that asked for it (and the frame as a whole runs a
    // little slower); off, nothing is measured.
    struct PassTimes {
        double shadows = 0.0;  // the sun's depth maps
        double scene = 0.0;    // the cameras' pictures, clears included
        double resolve = 0.0;  // samples resolved, the picture scaled to the window
        double bloom = 0.0;    // the picture's small copies the glow is read from
        double grade = 0.0;    // the full-screen glow, colour grade and vignette
        double widgets = 0.0;  // the canvases through ImGui, and the copy to the window
    };
    // A viewport in the scene picture's pixels, as glViewport takes it.
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool empty() const { return w <= 0 || h <= 0; }
        bool overlaps(const PixelRect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    };

    void set_pass_clock(bool on) { pass_clock_ = on; }
    const PassTimes& pass_times() const { return pass_times_; }
    const PassTimes& pass_processor_times() const { return pass_cpu_times_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int index_count = 0;
        long last_used = 0;
    };
    struct Target;

    const GpuMesh& upload(const platform::Mesh& mesh);
    void evict_unused();
    void ensure_targets(int width, int height, int samples, int shadow_size);
    void ensure_resolve_target();
    void ensure_compose_target(int width, int height);
    // The frame's first clear; whether the colour-clearing cameras tile the picture in its colour.
    bool clear_picture(const platform::FrameView& frame, float scale);
    // Draws each camera; returns the one whose post-processing layer grades the picture, if any.
    const platform::CameraView* draw_cameras(const platform::FrameView& frame, float scale, bool tiled);
    void draw_camera(const platform::FrameView& frame, const platform::CameraView& view, float scale, bool cleared);
    void use_lit_program(const platform::FrameView& frame, const platform::CameraView& view, const platform::Mat4& light,
                         bool shadows);
    void draw_instances(const std::vector<platform::MeshInstance>& instances);
    void draw_lit(const platform::MeshInstance& instance);
    platform::Mat4 shadow_matrix(const platform::FrameView& frame, const platform::CameraView& view) const;
    void draw_shadow_map(const platform::CameraView& view, const platform::Mat4& light);
    void finish_picture(int width, int height, bool post, const platform::CameraView* post_view);
    void draw_widgets(const platform::FrameView& frame, int width, int height);
    unsigned output() const;
    void lap(double PassTimes::*pass);

    ImGuiUi& ui_;
    const platform::GraphicsQuality& quality_;
    bool interactive_ = true;
    bool compose_apart_ = false;
    long frames_drawn_ = 0;
    unsigned lit_program_ = 0, depth_program_ = 0, post_program_ = 0;
    unsigned empty_vao_ = 0;
    std::unique_ptr<Target> target_;
    std::vector<PixelRect> rects_;  // viewports, the room kept from frame to frame
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    int max_samples_ = 0;
    bool pass_clock_ = false;
    PassTimes pass_times_, pass_cpu_times_;
    std::chrono::steady_clock::time_point lap_start_{};
    double lap_cpu_start_ = 0.0;
};

}  // namespace splitrace::device
