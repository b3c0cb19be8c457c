// Shared by the renderer's two files: its GL resources and its frame's passes.
#pragma once

#include <epoxy/gl.h>

#include "device/gl_renderer.h"

namespace splitrace::device {

// The off-screen pictures a frame is drawn into: the scene at its resolution scale (multisampled
// when asked), the resolved picture, and the sun's depth map.
struct GlRenderer::Target {
    int width = 0, height = 0, samples = 0, shadow_size = 0;
    unsigned scene_fbo = 0, colour_rb = 0, depth_rb = 0;
    unsigned resolve_fbo = 0, resolve_texture = 0;
    unsigned shadow_fbo = 0, shadow_texture = 0;
    unsigned compose_fbo = 0, compose_rb = 0;  // window-sized, when composing apart
    int compose_width = 0, compose_height = 0;

    ~Target() {
        glDeleteFramebuffers(1, &compose_fbo);
        glDeleteRenderbuffers(1, &compose_rb);
        glDeleteFramebuffers(1, &scene_fbo);
        glDeleteRenderbuffers(1, &colour_rb);
        glDeleteRenderbuffers(1, &depth_rb);
        glDeleteFramebuffers(1, &resolve_fbo);
        glDeleteTextures(1, &resolve_texture);
        glDeleteFramebuffers(1, &shadow_fbo);
        glDeleteTextures(1, &shadow_texture);
    }
};

}  // namespace splitrace::device
