#pragma once
#include <SDL2/SDL_keycode.h>
#include <glm/vec2.hpp>

#include "engine/Input.h"

namespace render {

class GlWindow;

// SDL window units, origin top left, to the runtime's drawable pixels, origin bottom left.
glm::vec2 ToScreen(const GlWindow& win, int x, int y);

// The keys the game listens to; false for any other.
bool MapKey(SDL_Keycode k, engine::Key& out);

}  // namespace render
