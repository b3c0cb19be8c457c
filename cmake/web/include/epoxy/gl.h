// The browser build's OpenGL: WebGL 2, which is OpenGL ES 3.0, from emscripten's own headers. The
// device code includes the GL loader the desktop uses by its name; here there is nothing to load.
#pragma once
#include <GLES3/gl3.h>
