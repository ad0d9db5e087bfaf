#pragma once
#include <string>

#include "render/Gl.h"

namespace render {

// Links a program from GLSL ES 3.00 sources; 0 and a message on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace render
