/*
 * Holds the GLSL text of the three programs and turns it into linked OpenGL programs. Each public
 * function hands a vertex and a fragment body to link, which has compile put the version line
 * before each of them. The passes find uniforms by name, so one renamed here must be renamed there
 * too: OpenGL silently ignores a value set on an unknown name. A context must be current, and a
 * failed compile or link throws with the driver's log.
 */
#include "device/gl_shaders.h"

#include <stdexcept>
#include <string>

namespace splitrace::device::gl {

namespace {

// Desktop GL 3.3 core; the bodies use nothing beyond GLSL ES 3.00, so the browser's WebGL 2 build
// swaps only this first line for "#version 300 es" and precision statements.
#ifdef __EMSCRIPTEN__
constexpr const char* shader_version = "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
#else
// GLSL allows only white space and comments before #version, so compile sends this string first
// and no body may carry its own.
constexpr const char* shader_version = "#version 330 core\n";
#endif

// With u_far set, z equals w, so the depth after the division is exactly 1, the cleared value;
// draw_lit therefore tests the background with GL_LEQUAL, as GL_LESS would reject it.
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

// Points outside the sun's map count as lit. The 0.0015 taken off the depth keeps a surface from
// shadowing itself through rounding. Fog at a u_fog_far of 100 starts at 55 and is full at 100; an
// unlit material gets neither shading nor fog, since u_lit scales both away.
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

// Here u_view_projection receives the matrix the lit program gets as u_light_matrix; the two must
// agree, or the depths compared in sunlight() do not match.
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

// Levels 3 and 5 are the picture at 1/8 and 1/32 size, so the mipmaps must be made before this
// runs. A channel at 0.9 in both gives 0.4 twice, and a u_bloom of 1 adds 0.4. The vignette is
// measured from the centre of u_rect: the middle of an edge lies at 0.5, a corner at about 0.71.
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
        // A longer log is cut to fit, still null-terminated.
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
    // Attached shaders are only marked for deletion here; they go when the program does.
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

}  // namespace

unsigned link_lit_program() { return link(lit_vertex, lit_fragment); }
unsigned link_depth_program() { return link(depth_vertex, depth_fragment); }
// The vertex body reads no attributes: vertex numbers 0, 1 and 2 give the corners (-1,-1), (3,-1)
// and (-1,3), which cover the screen.
unsigned link_post_program() { return link(post_vertex, post_fragment); }

}  // namespace splitrace::device::gl
