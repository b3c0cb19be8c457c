// The frame's passes: the sun's depth map and each camera's picture, the picture resolved and
// graded, then the widgets over it.
#include "device/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "device/gl_shaders.h"
#include "device/gl_target.h"
#include "device/imgui_ui.h"
#include "platform/mesh_renderer.h"
#include "platform/post_process_layer.h"
#include "platform/scene_object.h"

namespace splitrace::device {

namespace {

using gl::set;
using platform::Mat4;
using platform::Vec3;
using platform::Vec4;

constexpr float shadow_reach = 70.0f;   // metres round a camera's focus that cast shadows

// The camera's viewport in the scene picture's pixels, drawn at `scale` of the screen.
GlRenderer::PixelRect viewport_of(const platform::FrameView& frame, const platform::CameraView& view, float scale) {
    const Vec4 rect = view.canvas.pixel_rect(frame.screen_size) * scale;
    GlRenderer::PixelRect r;
    r.x = int(std::lround(rect.x)), r.y = int(std::lround(rect.y));
    r.w = int(std::lround(rect.x + rect.z)) - r.x, r.h = int(std::lround(rect.y + rect.w)) - r.y;
    return r;
}

// Texels per side of the sun's depth map for cameras whose largest viewport side is `viewport_side`
// pixels of a screen whose largest side is `screen_side`: the preset's size for a camera over the
// whole screen, less for the smaller viewports of a split screen, so that a shadow's texels stay
// as large on screen as a one-player picture's (and a phone's GPU fills a quarter fewer of them).
int shadow_size_for(int preset_size, int viewport_side, int screen_side) {
    if (preset_size <= 0 || screen_side <= 0) return preset_size;
    const float fraction = std::clamp(float(viewport_side) / float(screen_side), 0.25f, 1.0f);
    constexpr int step = 256;  // whole steps, so that a resized window seldom makes a new map
    return std::min(preset_size, std::max(step, int(std::ceil(float(preset_size) * fraction / step)) * step));
}

// Texels per side of the sun's depth map for this frame's cameras (0: no shadows).
int shadow_size_of(const platform::FrameView& frame, const platform::QualityPreset& preset, int screen_side) {
    if (preset.shadows == platform::ShadowQuality::Off) return 0;
    int viewport_side = 0;
    for (const platform::CameraView& view : frame.cameras) {
        const Vec4 rect = view.canvas.pixel_rect(frame.screen_size);
        viewport_side = std::max(viewport_side, int(std::lround(std::max(rect.z, rect.w))));
    }
    return shadow_size_for(preset.shadow_map_size, viewport_side, screen_side);
}

bool is_background(const platform::MeshInstance& instance) { return instance.material && instance.material->background; }

Vec4 colour_of(const platform::MeshInstance& instance) {
    return instance.material ? instance.material->main_color() : Vec4(1.0f);
}

double process_milliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

}  // namespace

Mat4 GlRenderer::shadow_matrix(const platform::FrameView& frame, const platform::CameraView& view) const {
    // The sun's box round the stretch of ground the camera looks at, snapped to whole texels so
    // that shadow edges do not crawl as the camera moves.
    const Mat4 inverse_view = glm::inverse(view.view);
    const Vec3 forward = glm::normalize(Vec3(inverse_view * Vec4(0.0f, 0.0f, 1.0f, 0.0f)));
    Vec3 focus = view.eye + forward * (shadow_reach * 0.6f);
    const Vec3 light = glm::normalize(frame.light_direction);
    const Vec3 up = std::abs(light.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
    const float texel = 2.0f * shadow_reach / float(std::max(1, target_->shadow_size));
    Mat4 look = glm::lookAt(Vec3(0.0f), light, up);
    Vec3 in_light = Vec3(look * Vec4(focus, 1.0f));
    in_light.x = std::floor(in_light.x / texel) * texel;
    in_light.y = std::floor(in_light.y / texel) * texel;
    focus = Vec3(glm::inverse(look) * Vec4(in_light, 1.0f));
    const Mat4 light_view = glm::lookAt(focus - light * 200.0f, focus, up);
    const Mat4 light_projection = glm::ortho(-shadow_reach, shadow_reach, -shadow_reach, shadow_reach, 1.0f, 400.0f);
    return light_projection * light_view;
}

void GlRenderer::draw_shadow_map(const platform::CameraView& view, const Mat4& light) {
    glBindFramebuffer(GL_FRAMEBUFFER, target_->shadow_fbo);
    glViewport(0, 0, target_->shadow_size, target_->shadow_size);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);  // thin shapes (walls, signs) cast from both sides
    glUseProgram(depth_program_);
    set(depth_program_, "u_view_projection", light);
    for (const platform::MeshInstance& instance : view.instances) {
        if (!instance.casts_shadow || !instance.mesh || instance.mesh->triangle_count() == 0) continue;
        if (instance.material && instance.material->background) continue;
        const GpuMesh& m = upload(*instance.mesh);
        set(depth_program_, "u_model", instance.world);
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr);
    }
}

void GlRenderer::draw_camera(const platform::FrameView& frame, const platform::CameraView& view, float scale,
                             bool cleared) {
    const platform::QualityPreset& preset = quality_.preset();
    const bool shadows = preset.shadows != platform::ShadowQuality::Off && target_->shadow_size > 0;
    Mat4 light(1.0f);
    if (shadows) {
        light = shadow_matrix(frame, view);
        draw_shadow_map(view, light);
        lap(&PassTimes::shadows);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_->scene_fbo);
    const PixelRect r = viewport_of(frame, view, scale);
    if (r.empty()) return;
    glViewport(r.x, r.y, r.w, r.h);
    glScissor(r.x, r.y, r.w, r.h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (cleared) {
        // The frame's first clear already left this viewport as the camera would.
    } else if (view.clear == platform::CameraClear::Colour) {
        glClearColor(view.background.x, view.background.y, view.background.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (view.clear == platform::CameraClear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    use_lit_program(frame, view, light, shadows);
    draw_instances(view.instances);
    glDepthFunc(GL_LESS);
    glDisable(GL_SCISSOR_TEST);
    lap(&PassTimes::scene);
}

void GlRenderer::use_lit_program(const platform::FrameView& frame, const platform::CameraView& view, const Mat4& light,
                                 bool shadows) {
    const platform::QualityPreset& preset = quality_.preset();
    glUseProgram(lit_program_);
    set(lit_program_, "u_view_projection", view.projection * view.view);
    set(lit_program_, "u_light_matrix", light);
    set(lit_program_, "u_light_direction", glm::normalize(frame.light_direction));
    set(lit_program_, "u_eye", view.eye);
    set(lit_program_, "u_fog_colour", Vec3(view.background));
    set(lit_program_, "u_fog_far", std::max(1.0f, frame.draw_distance));
    set(lit_program_, "u_shadows", shadows ? (preset.shadows == platform::ShadowQuality::Soft ? 2 : 1) : 0);
    set(lit_program_, "u_shadow_texel", 1.0f / float(std::max(1, target_->shadow_size)));
    set(lit_program_, "u_shadow_map", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadows ? target_->shadow_texture : 0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the game's axes are left-handed: a front face turns clockwise on screen
}

void GlRenderer::draw_lit(const platform::MeshInstance& instance) {
    if (!instance.mesh || instance.mesh->triangle_count() == 0) return;
    const platform::Material* material = instance.material;
    const bool background = is_background(instance);
    const GpuMesh& m = upload(*instance.mesh);
    // The background sits on the far plane and is tested, not written: it fills only what
    // nothing in front of it has covered, instead of every pixel under them too.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(background ? GL_LEQUAL : GL_LESS);
    glDepthMask(background ? GL_FALSE : GL_TRUE);
    const Vec4 colour = colour_of(instance);
    const bool blend = colour.w < 0.999f;
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    set(lit_program_, "u_model", instance.world);
    set(lit_program_, "u_colour", colour);
    set(lit_program_, "u_far", background ? 1.0f : 0.0f);
    set(lit_program_, "u_lit", material && !material->lit ? 0.0f : 1.0f);
    set(lit_program_, "u_shininess", material ? material->shininess : 0.2f);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr);
    if (blend) glDisable(GL_BLEND);
}

void GlRenderer::draw_instances(const std::vector<platform::MeshInstance>& instances) {
    // The background comes first in the list and shows wherever the rest leaves it. Drawn after
    // the opaque instances before the first see-through one (which must blend over it), it gives
    // the same picture.
    std::size_t see_through = 0;
    while (see_through < instances.size() && (is_background(instances[see_through]) || colour_of(instances[see_through]).w >= 0.999f))
        ++see_through;
    for (std::size_t i = 0; i < see_through; ++i)
        if (!is_background(instances[i])) draw_lit(instances[i]);
    for (const platform::MeshInstance& instance : instances)
        if (is_background(instance)) draw_lit(instance);
    for (std::size_t i = see_through; i < instances.size(); ++i)
        if (!is_background(instances[i])) draw_lit(instances[i]);
}

void GlRenderer::lap(double PassTimes::*pass) {
    if (!pass_clock_) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double cpu = process_milliseconds();
    pass_times_.*pass += std::chrono::duration<double, std::milli>(now - lap_start_).count();
    pass_cpu_times_.*pass += cpu - lap_cpu_start_;
    lap_start_ = now;
    lap_cpu_start_ = cpu;
}

void GlRenderer::finish_picture(int width, int height, bool post, const platform::CameraView* post_view) {
    Target& t = *target_;
    const bool same_size = t.width == width && t.height == height;
    glViewport(0, 0, width, height);
    // Samples resolve straight into a buffer only of the scene's own size and format: the compose
    // buffer, not the window's, whose format OpenGL ES need not match.
    if (!post && (t.samples == 0 || (same_size && output() != 0))) {
        // One copy straight to the window's picture: the samples resolved, or the single-sampled
        // picture scaled.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.scene_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output());
        glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, same_size ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        lap(&PassTimes::resolve);
        return;
    }
    // Resolve the samples at the scene's own size, then scale up to the window or post-process.
    ensure_resolve_target();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.scene_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolve_fbo);
    glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output());
    if (!post) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.resolve_fbo);
        glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, same_size ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        lap(&PassTimes::resolve);
        return;
    }
    lap(&PassTimes::resolve);
    glBindFramebuffer(GL_FRAMEBUFFER, output());
    glBindTexture(GL_TEXTURE_2D, t.resolve_texture);
    glGenerateMipmap(GL_TEXTURE_2D);
    lap(&PassTimes::bloom);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(post_program_);
    set(post_program_, "u_picture", 0);
    const platform::Camera* camera = post_view ? post_view->camera : nullptr;
    const auto* layer = camera ? camera->object().get<platform::PostProcessLayer>() : nullptr;
    set(post_program_, "u_bloom", layer ? layer->bloom_intensity : 0.0f);
    set(post_program_, "u_vignette", layer ? layer->vignette_intensity : 0.0f);
    const platform::Vec2 lo = post_view ? post_view->canvas.viewport_min : platform::Vec2(0.0f);
    const platform::Vec2 hi = post_view ? post_view->canvas.viewport_max : platform::Vec2(1.0f);
    set(post_program_, "u_rect", Vec4(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y));
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    lap(&PassTimes::grade);
}

void GlRenderer::draw_frame(const platform::FrameView& frame) {
    ++frames_drawn_;
    if (pass_clock_) {
        glFinish();  // the last frame's work is not this one's
        pass_times_ = pass_cpu_times_ = PassTimes{};
        lap_start_ = std::chrono::steady_clock::now();
        lap_cpu_start_ = process_milliseconds();
    }
    const int width = int(frame.screen_size.x), height = int(frame.screen_size.y);
    if (width <= 0 || height <= 0) return;
    const platform::QualityPreset& preset = quality_.preset();
    const float scale = std::clamp(preset.resolution_scale, 0.25f, 1.0f);
    const int samples = std::min(preset.anti_aliasing, max_samples_);
    const int shadow_size = shadow_size_of(frame, preset, std::max(width, height));
    ensure_targets(std::max(1, int(std::lround(float(width) * scale))), std::max(1, int(std::lround(float(height) * scale))),
                   samples, shadow_size);
    const float drawn_scale = float(target_->width) / float(width);
    ensure_compose_target(width, height);
    const bool tiled = clear_picture(frame, drawn_scale);
    const platform::CameraView* post_view = draw_cameras(frame, drawn_scale, tiled);
    finish_picture(width, height, post_view != nullptr, post_view);
    draw_widgets(frame, width, height);
    evict_unused();
}

bool GlRenderer::clear_picture(const platform::FrameView& frame, float drawn_scale) {
    // One clear of the whole picture, the cheap kind; where the cameras that clear to one colour
    // tile the picture between them, in that colour, and those cameras need not clear again.
    const PixelRect whole{0, 0, target_->width, target_->height};
    Vec4 background(0.0f, 0.0f, 0.0f, 1.0f);
    long tiled_area = 0;
    bool tiled = !frame.cameras.empty();
    rects_.clear();
    for (const platform::CameraView& view : frame.cameras) {
        const PixelRect r = viewport_of(frame, view, drawn_scale);
        if (r.empty() || view.clear != platform::CameraClear::Colour) continue;
        if (rects_.empty()) background = view.background;
        for (const PixelRect& o : rects_) tiled = tiled && !o.overlaps(r);
        tiled = tiled && Vec3(view.background) == Vec3(background);
        tiled_area += long(r.w) * long(r.h);
        rects_.push_back(r);
    }
    tiled = tiled && tiled_area == long(whole.w) * long(whole.h);
    if (!tiled) background = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, target_->scene_fbo);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(background.x, background.y, background.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    lap(&PassTimes::scene);
    return tiled;
}

const platform::CameraView* GlRenderer::draw_cameras(const platform::FrameView& frame, float drawn_scale, bool tiled) {
    // The post-processing layer follows the first camera that carries an enabled one.
    const platform::CameraView* post_view = nullptr;
    rects_.clear();  // now: the viewports drawn so far
    for (const platform::CameraView& view : frame.cameras) {
        const PixelRect r = viewport_of(frame, view, drawn_scale);
        // A tiling camera's viewport still holds the first clear unless an earlier camera drew there.
        bool cleared = tiled && view.clear == platform::CameraClear::Colour;
        for (const PixelRect& o : rects_) cleared = cleared && !o.overlaps(r);
        if (!r.empty()) rects_.push_back(r);
        draw_camera(frame, view, drawn_scale, cleared);
        if (const auto* layer = view.camera ? view.camera->object().get<platform::PostProcessLayer>() : nullptr;
            !post_view && layer && layer->is_active_and_enabled())
            post_view = &view;
    }
    return post_view;
}

void GlRenderer::draw_widgets(const platform::FrameView& frame, int width, int height) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    ui_.draw(frame, interactive_);
    if (output() != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, output());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, output());  // left bound, so a picture reads it back
    }
    lap(&PassTimes::widgets);
}

}  // namespace splitrace::device
