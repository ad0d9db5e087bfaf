#pragma once
#ifdef __EMSCRIPTEN__
// In the browser the context is WebGL 2, whose calls are GL ES 3.0's.
#include <GLES3/gl3.h>
#else
// Every GL call goes through libepoxy, which resolves the GL ES 3.0 entry points of
// whatever context is current.
#include <epoxy/gl.h>
#endif
