#pragma once
#include <string>

#include "render/Gl.h"

namespace render {

// Links a program from GLSL ES 3.00 sources; 0 and a message on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// The source with `defines` (whole lines) put right after its #version line, to build
// variants of one shader.
std::string WithDefines(const char* source, const std::string& defines);

}  // namespace render
