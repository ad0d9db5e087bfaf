#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "render/Gl.h"

namespace engine {
class Runtime;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace render {

class Font;
class SpriteBatch;

// Draws the screen-space canvases over the scene: canvases by sorting order, each one
// depth-first in hierarchy order, scroll views clipped to their own rectangles.
class UiRenderer {
public:
    void Render(engine::Runtime& rt, int width, int height, SpriteBatch& batch, Font& font);

private:
    struct Clip {
        bool on = false;
        glm::ivec4 rect{0};  // x, y, w, h in pixels
    };
    void Node(engine::GameObject& go, const Clip& clip);
    void DrawImage(const engine::Image& img, const glm::mat4& m, const glm::vec4& tint, float alpha);
    void DrawText(const engine::Text& text, const glm::mat4& m, float alpha);
    void SetClip(const Clip& clip);

    SpriteBatch* batch_ = nullptr;
    Font* font_ = nullptr;
    Clip active_;
    int width_ = 0, height_ = 0;
};

}  // namespace render
