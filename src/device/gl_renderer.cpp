// The renderer's GL resources: its programs, the meshes it uploads and frees, and the off-screen
// pictures a frame is drawn into. The frame's passes are in gl_renderer_passes.cpp.
#include "device/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "device/gl_shaders.h"
#include "device/gl_target.h"
#include "platform/mesh.h"

namespace splitrace::device {

namespace {

constexpr long mesh_keep_frames = 120;  // a mesh unseen this long (its scene closed) is freed

}  // namespace

// Needs a current GL context, as programs are linked and limits queried straight away.
GlRenderer::GlRenderer(ImGuiUi& ui, const platform::GraphicsQuality& quality) : ui_(ui), quality_(quality) {
    lit_program_ = gl::link_lit_program();
    depth_program_ = gl::link_depth_program();
    post_program_ = gl::link_post_program();
    glGenVertexArrays(1, &empty_vao_);
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples_);
}

// The GL context must still be current here, since these names can only be deleted through it.
GlRenderer::~GlRenderer() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    target_.reset();
    glDeleteVertexArrays(1, &empty_vao_);
    glDeleteProgram(lit_program_);
    glDeleteProgram(depth_program_);
    glDeleteProgram(post_program_);
}

// Meshes are cached by id: a known id returns at once, so changed contents under the same id are
// not sent again. Every call stamps the frame, which is what evict_unused goes by; the returned
// reference must not be kept across that call, which may erase the entry.
const GlRenderer::GpuMesh& GlRenderer::upload(const platform::Mesh& mesh) {
    auto [it, fresh] = meshes_.try_emplace(mesh.id());
    GpuMesh& m = it->second;
    m.last_used = frames_drawn_;
    if (!fresh) return m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices().size() * sizeof(platform::Vertex)), mesh.vertices().data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is recorded in the vertex array, so it is made while that array is
    // bound and stays in place until the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices().size() * sizeof(std::uint32_t)), mesh.indices().data(),
                 GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(platform::Vertex));
    glEnableVertexAttribArray(0);
    // Each pointer call also captures the buffer now bound to GL_ARRAY_BUFFER. Locations 0, 1 and
    // 2 are position, normal and colour, and shaders drawing these meshes have to use the same
    // numbers.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(platform::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(platform::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(platform::Vertex, colour)));
    glBindVertexArray(0);
    m.index_count = int(mesh.indices().size());
    return m;
}

// Frees meshes whose last upload call is more than mesh_keep_frames old: one last used in frame
// 100 survives frame 220 and goes in frame 221. Erasing hands back the next iterator, so the loop
// advances in only one of its branches.
void GlRenderer::evict_unused() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frames_drawn_ - it->second.last_used <= mesh_keep_frames) {
            ++it;
            continue;
        }
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes_.erase(it);
    }
}

// Any change of size, sample count or shadow size replaces the whole Target, and with it the
// resolve and compose pictures it holds, so the other two ensure methods must run after this one.
// Rebuilding leaves the window's framebuffer bound; the early return leaves bindings as they were.
void GlRenderer::ensure_targets(int width, int height, int samples, int shadow_size) {
    if (target_ && target_->width == width && target_->height == height && target_->samples == samples &&
        target_->shadow_size == shadow_size)
        return;
    target_ = std::make_unique<Target>();
    Target& t = *target_;
    t.width = width, t.height = height, t.samples = samples, t.shadow_size = shadow_size;
    glGenFramebuffers(1, &t.scene_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.scene_fbo);
    glGenRenderbuffers(1, &t.colour_rb);
    glBindRenderbuffer(GL_RENDERBUFFER, t.colour_rb);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour_rb);
    glGenRenderbuffers(1, &t.depth_rb);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth_rb);
    // Depth uses the same sample count as colour, as a framebuffer with mixed counts is
    // incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth_rb);

    if (shadow_size > 0) {
        glGenTextures(1, &t.shadow_texture);
        glBindTexture(GL_TEXTURE_2D, t.shadow_texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, shadow_size, shadow_size);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling now returns the result of comparing a reference depth with the stored one,
        // rather than the depth itself, so the shader must read it through a shadow sampler.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &t.shadow_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.shadow_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.shadow_texture, 0);
        const GLenum none = GL_NONE;
        // The shadow framebuffer has depth alone, so colour writes and reads are switched off.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Needs ensure_targets to have run. When it creates the picture it leaves resolve_fbo bound, so
// callers bind what they draw to next.
void GlRenderer::ensure_resolve_target() {
    // Made only when first needed: a picture copied straight to the window has no use for it.
    Target& t = *target_;
    if (t.resolve_fbo != 0) return;
    glGenTextures(1, &t.resolve_texture);
    glBindTexture(GL_TEXTURE_2D, t.resolve_texture);
    // A full mipmap chain down to one pixel: for 1920 by 1080, log2 of 1920 is about 10.9, giving
    // 11 levels. Only level 0 is attached below, so the smaller ones have to be generated from it
    // before the mipmapped filter reads them.
    const int levels = 1 + int(std::floor(std::log2(float(std::max(t.width, t.height)))));
    glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, t.width, t.height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.resolve_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.resolve_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.resolve_texture, 0);
}

// Does nothing unless composing happens apart from the window, or when the size already fits.
// Deleting name 0 is ignored by GL, so the first call needs no special case.
void GlRenderer::ensure_compose_target(int width, int height) {
    Target& t = *target_;
    if (!compose_apart_ || (t.compose_width == width && t.compose_height == height)) return;
    glDeleteFramebuffers(1, &t.compose_fbo);
    glDeleteRenderbuffers(1, &t.compose_rb);
    glGenRenderbuffers(1, &t.compose_rb);
    glBindRenderbuffer(GL_RENDERBUFFER, t.compose_rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &t.compose_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.compose_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.compose_rb);
    t.compose_width = width, t.compose_height = height;
}

// Framebuffer 0 is the window's own; it is also the answer before the first target exists.
unsigned GlRenderer::output() const { return compose_apart_ && target_ ? target_->compose_fbo : 0; }

unsigned GlRenderer::picture_buffer() const { return output(); }

}  // namespace splitrace::device
