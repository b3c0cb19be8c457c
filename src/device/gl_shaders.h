// The renderer's shader programs (the lit scene, the sun's depth, the post-processing grade) and the
// uniform setters its passes use. Desktop GL 3.3 core; the bodies use nothing beyond GLSL ES 3.00,
// so the browser's WebGL 2 build swaps only their first line. Main thread only.
#pragma once

#include <epoxy/gl.h>

#include "platform/math.h"

namespace splitrace::device::gl {

// Each compiled and linked; throws std::runtime_error with the driver's log when one fails.
unsigned link_lit_program();
unsigned link_depth_program();
unsigned link_post_program();

inline int at(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

inline void set(unsigned program, const char* name, const platform::Mat4& m) { glUniformMatrix4fv(at(program, name), 1, GL_FALSE, &m[0][0]); }
inline void set(unsigned program, const char* name, platform::Vec3 v) { glUniform3f(at(program, name), v.x, v.y, v.z); }
inline void set(unsigned program, const char* name, platform::Vec4 v) { glUniform4f(at(program, name), v.x, v.y, v.z, v.w); }
inline void set(unsigned program, const char* name, float v) { glUniform1f(at(program, name), v); }
inline void set(unsigned program, const char* name, int v) { glUniform1i(at(program, name), v); }

}  // namespace splitrace::device::gl
