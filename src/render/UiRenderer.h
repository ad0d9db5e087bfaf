#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "render/Gl.h"
#include "render/SpriteBatch.h"
#include "render/UiRendererTiles.h"

namespace engine {
class Runtime;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace render {

class Font;

// Draws the screen-space canvases over the scene: canvases by sorting order, each one
// depth-first in hierarchy order, scroll views clipped to their own rectangles.
//
// In play the interface is nearly the same from frame to frame, and a software rasteriser
// pays for every pixel of every shape. So its pixels are kept in a texture of the window's
// size: each frame only the tiles whose quads changed are drawn again, and the tiles the
// interface covers are laid over the scene with one texel fetch a pixel. Kept pixels are
// premultiplied, so laying them over gives what drawing the quads there would have.
class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // A frame is Prepare, then (optionally) DrawUnderlay, then Finish.
    // Lays the interface out and brings the kept pixels up to date; draws nothing into
    // `target`, the framebuffer it is drawn into, which it leaves bound.
    void Prepare(engine::Runtime& rt, int width, int height, GLuint target, SpriteBatch& batch, Font& font);
    // Into the bound framebuffer, after its clear and before the scene, at the window's
    // size: the kept tiles that are wholly opaque, in front of everything and written to
    // depth, so the scene is not shaded under them. False when there are none (or
    // nothing is kept this frame). Leaves the depth test on, LEQUAL, and culling on.
    bool DrawUnderlay();
    // Into the bound framebuffer: the rest of the interface over the scene (all of it
    // when no underlay was drawn since Prepare); only inside `area` (x0, y0, x1, y1) when
    // given, which needs the pixels kept this frame.
    void Finish(const glm::ivec4* area = nullptr);
    // This frame's pixels came from the kept texture.
    bool keptThisFrame() const { return cached_; }
    // Where this frame's pixels of the interface may differ from last frame's, when both
    // were kept (x0, y0, x1, y1 in window pixels, from the bottom left).
    std::vector<glm::ivec4> ChangedRects() const { return tiles_.ChangedSinceLastRects(); }
    // Off: every quad is drawn straight into the window each frame.
    void SetCache(bool on);
    bool cacheOn() const { return cacheOn_; }
    // Tiles of the last frame: those the interface covers and those drawn again.
    int coveredTiles() const { return tiles_.coveredCount(); }
    int redrawnTiles() const { return redrawn_; }
    // Those of the last frame that went under the scene (none unless DrawUnderlay drew).
    int underlaidTiles() const { return underlaid_ ? tiles_.opaqueCount() : 0; }

private:
    struct Clip {
        bool on = false;
        glm::ivec4 rect{0};  // x, y, w, h in pixels
        bool operator==(const Clip& o) const { return on == o.on && (!on || rect == o.rect); }
    };
    struct Item {
        SpriteBatch::Quad quad;
        int clip = 0;       // into clips_
        glm::ivec4 box{0};  // pixels it may touch: x0, y0, x1, y1 (exclusive), cut to its clip
        glm::ivec4 solid[2]{};  // pixels it leaves wholly opaque, in the same form (empty: none)
    };
    void Collect(engine::Runtime& rt);
    void Node(engine::GameObject& go, const Clip& clip);
    void DrawImage(const engine::Image& img, const glm::mat4& m, const glm::vec4& tint, float alpha);
    void DrawText(const engine::Text& text, const glm::mat4& m, float alpha);
    void Add(const SpriteBatch::Quad& q);
    // The items over `area` (x0, y0, x1, y1; the whole window when null), clipped to it.
    void Draw(const glm::ivec4* area);
    void FlatBlendedState();
    void SetScissor(bool on, const glm::ivec4& rect);
    bool EnsureCache();
    void ReleaseCache();
    // The kept pixels of `rects` into the bound framebuffer, one texel a pixel, at `depth`
    // (clip space) under the blending and depth state set by the caller.
    void DrawKept(const std::vector<glm::ivec4>& rects, float depth);

    SpriteBatch* batch_ = nullptr;
    Font* font_ = nullptr;
    int width_ = 0, height_ = 0;
    Clip collecting_;  // the clip of the node being collected
    std::vector<Clip> clips_;
    std::vector<Item> items_;
    bool scissorOn_ = false;
    glm::ivec4 scissor_{0};

    bool cacheOn_ = true;
    bool cacheFailed_ = false;
    GLuint cacheFbo_ = 0, cacheTexture_ = 0;
    int cacheW_ = 0, cacheH_ = 0;
    bool fresh_ = false;  // the texture was made this frame
    GLuint compositeProgram_ = 0, compositeVao_ = 0, compositeVbo_ = 0;
    GLint compositeSize_ = -1, compositeDepth_ = -1;
    // This frame's: laid out in Prepare, drawn in Finish.
    bool cached_ = false;     // drawn from the kept pixels
    bool underlaid_ = false;  // its opaque tiles went under the scene
    // Most of last frame's tiles changed. So it is taken before the first frame, which is
    // then drawn straight: the window shows sooner without the kept texture's set-up.
    bool mostLast_ = true;
    glm::mat4 proj_{1.0f};
    GLuint fontTexture_ = 0;
    UiTiles tiles_;
    uint64_t fontGeneration_ = 0;
    int redrawn_ = 0;
};

}  // namespace render
