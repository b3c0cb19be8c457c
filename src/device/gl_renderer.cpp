#include "device/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/imgui_ui.h"
#include "platform/mesh_renderer.h"
#include "platform/post_process_layer.h"
#include "platform/scene_object.h"

namespace splitrace::device {

namespace {

using platform::Mat4;
using platform::Vec3;
using platform::Vec4;

// Desktop GL 3.3 core; the bodies use nothing beyond GLSL ES 3.00, so the browser's WebGL 2 build
// swaps only this first line for "#version 300 es" and precision statements.
#ifdef __EMSCRIPTEN__
constexpr const char* shader_version = "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
#else
constexpr const char* shader_version = "#version 330 core\n";
#endif

constexpr const char* lit_vertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_colour;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat4 u_light_matrix;
uniform vec4 u_colour;
uniform float u_far;  // 1: on the far plane, behind everything (the sky)
out vec3 v_normal;
out vec4 v_colour;
out vec3 v_world;
out vec4 v_light;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = mat3(u_model) * a_normal;
    v_colour = a_colour * u_colour;
    v_light = u_light_matrix * world;
    gl_Position = u_view_projection * world;
    if (u_far > 0.5) gl_Position.z = gl_Position.w;
}
)";

constexpr const char* lit_fragment = R"(
in vec3 v_normal;
in vec4 v_colour;
in vec3 v_world;
in vec4 v_light;
uniform vec3 u_light_direction;
uniform vec3 u_eye;
uniform float u_lit;
uniform float u_shininess;
uniform vec3 u_fog_colour;
uniform float u_fog_far;
uniform int u_shadows;  // 0 off, 1 hard, 2 soft
uniform float u_shadow_texel;
uniform sampler2DShadow u_shadow_map;
out vec4 o_colour;
float sunlight() {
    if (u_shadows == 0) return 1.0;
    vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= 0.0015;
    if (u_shadows == 1) return texture(u_shadow_map, p);
    float t = u_shadow_texel;
    return 0.25 * (texture(u_shadow_map, p + vec3(-t, -t, 0.0)) + texture(u_shadow_map, p + vec3(t, -t, 0.0)) +
                   texture(u_shadow_map, p + vec3(-t, t, 0.0)) + texture(u_shadow_map, p + vec3(t, t, 0.0)));
}
void main() {
    vec3 colour = v_colour.rgb;
    if (u_lit > 0.5) {
        vec3 n = normalize(v_normal);
        vec3 to_light = -u_light_direction;
        float diffuse = max(dot(n, to_light), 0.0);
        vec3 to_eye = normalize(u_eye - v_world);
        float specular = pow(max(dot(n, normalize(to_light + to_eye)), 0.0), 8.0 + 56.0 * u_shininess) * u_shininess;
        float sun = diffuse > 0.0 ? sunlight() : 0.0;
        // Sky light from above plus the sun: shaded sides never go black.
        float ambient = 0.38 + 0.12 * n.y;
        colour = colour * (ambient + 0.75 * diffuse * sun) + vec3(specular * sun);
    }
    float distance_to_eye = length(u_eye - v_world);
    float fog = smoothstep(u_fog_far * 0.55, u_fog_far, distance_to_eye);
    o_colour = vec4(mix(colour, u_fog_colour, fog * u_lit), v_colour.a);
}
)";

constexpr const char* depth_vertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view_projection;
void main() { gl_Position = u_view_projection * u_model * vec4(a_position, 1.0); }
)";

constexpr const char* depth_fragment = R"(
out vec4 o_colour;
void main() { o_colour = vec4(1.0); }
)";

// One triangle over the screen; bloom from the picture's small mip levels, then a warm grade,
// a touch more contrast and saturation, and a vignette.
constexpr const char* post_vertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* post_fragment = R"(
in vec2 v_uv;
uniform sampler2D u_picture;
uniform float u_bloom;
uniform float u_vignette;
uniform vec4 u_rect;  // the camera's viewport in the picture, 0..1: x, y, width, height
out vec4 o_colour;
vec3 bright(vec3 c) { return max(c - vec3(0.7), vec3(0.0)) * 2.0; }
void main() {
    vec3 c = texture(u_picture, v_uv).rgb;
    vec3 glow = bright(textureLod(u_picture, v_uv, 3.0).rgb) + bright(textureLod(u_picture, v_uv, 5.0).rgb);
    c += glow * u_bloom * 0.5;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, 1.12);
    c = (c - 0.5) * 1.06 + 0.5;
    c *= vec3(1.04, 1.0, 0.95);
    vec2 local = (v_uv - u_rect.xy) / u_rect.zw - 0.5;
    c *= 1.0 - u_vignette * smoothstep(0.35, 0.75, length(local));
    o_colour = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

unsigned compile(GLenum kind, const char* body) {
    const unsigned shader = glCreateShader(kind);
    const char* parts[] = {shader_version, body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("a shader does not compile: ") + log);
    }
    return shader;
}

unsigned link(const char* vertex, const char* fragment) {
    const unsigned program = glCreateProgram();
    const unsigned v = compile(GL_VERTEX_SHADER, vertex), f = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("a shader program does not link: ") + log);
    }
    return program;
}

int at(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

void set(unsigned program, const char* name, const Mat4& m) { glUniformMatrix4fv(at(program, name), 1, GL_FALSE, &m[0][0]); }
void set(unsigned program, const char* name, Vec3 v) { glUniform3f(at(program, name), v.x, v.y, v.z); }
void set(unsigned program, const char* name, Vec4 v) { glUniform4f(at(program, name), v.x, v.y, v.z, v.w); }
void set(unsigned program, const char* name, float v) { glUniform1f(at(program, name), v); }
void set(unsigned program, const char* name, int v) { glUniform1i(at(program, name), v); }

constexpr long mesh_keep_frames = 120;  // a mesh unseen this long (its scene closed) is freed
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

}  // namespace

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

GlRenderer::GlRenderer(ImGuiUi& ui, const platform::GraphicsQuality& quality) : ui_(ui), quality_(quality) {
    lit_program_ = link(lit_vertex, lit_fragment);
    depth_program_ = link(depth_vertex, depth_fragment);
    post_program_ = link(post_vertex, post_fragment);
    glGenVertexArrays(1, &empty_vao_);
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples_);
}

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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices().size() * sizeof(std::uint32_t)), mesh.indices().data(),
                 GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(platform::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(platform::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(platform::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(platform::Vertex, colour)));
    glBindVertexArray(0);
    m.index_count = int(mesh.indices().size());
    return m;
}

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
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &t.shadow_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.shadow_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.shadow_texture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::ensure_resolve_target() {
    // Made only when first needed: a picture copied straight to the window has no use for it.
    Target& t = *target_;
    if (t.resolve_fbo != 0) return;
    glGenTextures(1, &t.resolve_texture);
    glBindTexture(GL_TEXTURE_2D, t.resolve_texture);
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
    const auto is_background = [](const platform::MeshInstance& instance) {
        return instance.material && instance.material->background;
    };
    const auto colour_of = [](const platform::MeshInstance& instance) {
        return instance.material ? instance.material->main_color() : Vec4(1.0f);
    };
    const auto draw = [&](const platform::MeshInstance& instance) {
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
    };
    // The background comes first in the list and shows wherever the rest leaves it. Drawn after
    // the opaque instances before the first see-through one (which must blend over it), it gives
    // the same picture.
    const auto& instances = view.instances;
    std::size_t see_through = 0;
    while (see_through < instances.size() && (is_background(instances[see_through]) || colour_of(instances[see_through]).w >= 0.999f))
        ++see_through;
    for (std::size_t i = 0; i < see_through; ++i)
        if (!is_background(instances[i])) draw(instances[i]);
    for (const platform::MeshInstance& instance : instances)
        if (is_background(instance)) draw(instance);
    for (std::size_t i = see_through; i < instances.size(); ++i)
        if (!is_background(instances[i])) draw(instances[i]);
    glDepthFunc(GL_LESS);
    glDisable(GL_SCISSOR_TEST);
    lap(&PassTimes::scene);
}

namespace {

double process_milliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

}  // namespace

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

unsigned GlRenderer::output() const { return compose_apart_ && target_ ? target_->compose_fbo : 0; }

unsigned GlRenderer::picture_buffer() const { return output(); }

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
    int viewport_side = 0;
    for (const platform::CameraView& view : frame.cameras) {
        const Vec4 rect = view.canvas.pixel_rect(frame.screen_size);
        viewport_side = std::max(viewport_side, int(std::lround(std::max(rect.z, rect.w))));
    }
    const int shadow_size = preset.shadows == platform::ShadowQuality::Off
                                ? 0
                                : shadow_size_for(preset.shadow_map_size, viewport_side, std::max(width, height));
    ensure_targets(std::max(1, int(std::lround(float(width) * scale))), std::max(1, int(std::lround(float(height) * scale))),
                   samples, shadow_size);
    const float drawn_scale = float(target_->width) / float(width);
    if (compose_apart_ && (target_->compose_width != width || target_->compose_height != height)) {
        Target& t = *target_;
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
    finish_picture(width, height, post_view != nullptr, post_view);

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
    evict_unused();
}

}  // namespace splitrace::device
