// The OpenGL renderer: draws each camera of a frame into its viewport with one directional light,
// fog to the draw distance and, from quality 3 up, shadows; then the canvases' widgets through
// ImGui. The quality preset sets the resolution scale, the multisampling, the shadows and the draw
// distance; a camera whose object holds an enabled post-processing layer gets bloom and a colour
// grade. Written to OpenGL 3.3 core within the OpenGL ES 3.0 subset, so it ports to phones.
// Main thread only, with the window's context current.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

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
    void draw_camera(const platform::FrameView& frame, const platform::CameraView& view, float scale);
    platform::Mat4 shadow_matrix(const platform::FrameView& frame, const platform::CameraView& view) const;
    void draw_shadow_map(const platform::CameraView& view, const platform::Mat4& light);
    void finish_picture(int width, int height, bool post, const platform::CameraView* post_view);
    unsigned output() const;

    ImGuiUi& ui_;
    const platform::GraphicsQuality& quality_;
    bool interactive_ = true;
    bool compose_apart_ = false;
    long frames_drawn_ = 0;
    unsigned lit_program_ = 0, depth_program_ = 0, post_program_ = 0;
    unsigned empty_vao_ = 0;
    std::unique_ptr<Target> target_;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    int max_samples_ = 0;
};

}  // namespace splitrace::device
