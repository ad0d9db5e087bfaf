/*
 * Translates SDL mouse positions and key codes into the coordinates and key values the engine
 * works with.
 */
#include "render/SdlInput.h"

#include "render/GlWindow.h"

namespace render {

glm::vec2 ToScreen(const GlWindow& win, int x, int y) {
    glm::ivec2 ws = win.windowSize(), ds = win.drawableSize();
    // A window with no width or height gets a scale of 1, which avoids dividing by zero.
    float sx = ws.x > 0 ? static_cast<float>(ds.x) / static_cast<float>(ws.x) : 1.0f;
    float sy = ws.y > 0 ? static_cast<float>(ds.y) / static_cast<float>(ws.y) : 1.0f;
    // The half aims at the pixel's centre: with a 100x50 window and a 200x100 drawable, (0, 0)
    // becomes (1, 99).
    return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(ds.y) - (static_cast<float>(y) + 0.5f) * sy};
}

bool MapKey(SDL_Keycode k, engine::Key& out) {
    switch (k) {
        case SDLK_a: out = engine::Key::A; return true;
        case SDLK_c: out = engine::Key::C; return true;
        case SDLK_d: out = engine::Key::D; return true;
        case SDLK_f: out = engine::Key::F; return true;
        case SDLK_s: out = engine::Key::S; return true;
        case SDLK_SPACE: out = engine::Key::Space; return true;
        case SDLK_ESCAPE: out = engine::Key::Escape; return true;
        // `out` is left untouched here, so read it only after a true result.
        default: return false;
    }
}

}  // namespace render
