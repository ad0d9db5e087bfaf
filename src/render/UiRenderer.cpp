#include "render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "render/Font.h"
#include "render/GlTexture.h"
#include "render/Shader.h"
#include "render/SpriteBatch.h"

namespace render {

namespace {

glm::vec3 Apply(const glm::mat4& m, glm::vec2 p) { return glm::vec3(m * glm::vec4(p, 0.0f, 1.0f)); }

struct Line {
    size_t begin = 0, end = 0;  // into the code points
    float width = 0;            // base pixels
};

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t'; }

// Breaks text into lines at newlines and, where a line would pass maxWidth, at the last
// space before it. Widths are in the font's base pixels.
std::vector<Line> BreakLines(Font& font, const std::vector<uint32_t>& cps, float maxWidth) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start <= cps.size()) {
        float w = 0;
        size_t i = start, lastSpace = std::string::npos;
        float widthAtSpace = 0;
        bool broke = false;
        for (; i < cps.size(); ++i) {
            uint32_t c = cps[i];
            if (c == '\n') break;
            float adv = font.Get(c).advance + (i > start ? font.Kerning(cps[i - 1], c) : 0.0f);
            if (IsSpace(c)) {
                lastSpace = i;
                widthAtSpace = w;
            }
            if (w + adv > maxWidth && i > start && !IsSpace(c)) {
                if (lastSpace != std::string::npos) {
                    lines.push_back({start, lastSpace, widthAtSpace});
                    start = lastSpace + 1;
                } else {
                    lines.push_back({start, i, w});
                    start = i;
                }
                broke = true;
                break;
            }
            w += adv;
        }
        if (broke) continue;
        // Trailing spaces do not count towards alignment.
        size_t end = i;
        float tw = w;
        while (end > start && IsSpace(cps[end - 1])) {
            tw -= font.Get(cps[end - 1]).advance;
            --end;
        }
        lines.push_back({start, end, tw});
        if (i >= cps.size()) break;
        start = i + 1;
    }
    return lines;
}

}  // namespace

void UiRenderer::DrawImage(const engine::Image& img, const glm::mat4& m, const glm::vec4& tint, float alpha) {
    const engine::RectTransform* rect = img.gameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    glm::vec2 size = rect->size();
    glm::vec2 lo = -rect->pivot * size;
    glm::vec2 hi = lo + size;
    glm::vec4 color = img.color * tint;
    color.w *= alpha;
    if (color.w <= 0.001f) return;
    float sx = glm::length(glm::vec3(m[0])), sy = glm::length(glm::vec3(m[1]));
    if (sx * size.x < 0.01f || sy * size.y < 0.01f) return;
    SpriteBatch::Quad q;
    SpriteLook look = LookForSprite(img.sprite);
    q.shape = look.shape;
    color *= look.tint;
    if (img.preserveAspect && q.shape != SpriteShape::Rect && q.shape != SpriteShape::Pill) {
        // Round pictures keep their proportions inside a stretched rectangle.
        glm::vec2 c = (lo + hi) * 0.5f;
        float side = std::min(size.x * sx, size.y * sy);
        lo = c - glm::vec2(side / sx, side / sy) * 0.5f;
        hi = c + glm::vec2(side / sx, side / sy) * 0.5f;
        size = hi - lo;
    }
    q.corners[0] = Apply(m, {lo.x, lo.y});
    q.corners[1] = Apply(m, {hi.x, lo.y});
    q.corners[2] = Apply(m, {hi.x, hi.y});
    q.corners[3] = Apply(m, {lo.x, hi.y});
    q.half = glm::vec2(size.x * sx, size.y * sy) * 0.5f;
    q.color = color;
    q.radius = img.cornerRadius * sx;
    q.fillMethod = static_cast<int>(img.fillMethod);
    q.fillAmount = img.fillMethod == engine::FillMethod::None ? 1.0f : std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (q.fillMethod != 0 && q.fillAmount <= 0.0f) return;
    Add(q);
}

void UiRenderer::DrawText(const engine::Text& text, const glm::mat4& m, float alpha) {
    if (text.text.empty()) return;
    const engine::RectTransform* rect = text.gameObject().GetComponent<engine::RectTransform>();
    if (!rect) return;
    glm::vec4 color = text.color;
    color.w *= alpha;
    if (color.w <= 0.001f) return;
    glm::vec2 size = rect->size();
    glm::vec2 lo = -rect->pivot * size;
    glm::vec2 hi = lo + size;

    float k = text.fontSize / Font::kBaseSize;  // canvas units per base pixel
    if (k <= 0) return;
    std::vector<uint32_t> cps = DecodeUtf8(text.text);
    std::vector<Line> lines = BreakLines(*font_, cps, size.x / k);
    float lineH = font_->lineHeight() * k;
    float cap = font_->capHeight() * k;
    float blockH = lineH * static_cast<float>(lines.size());

    int col = static_cast<int>(text.alignment) % 3;  // left, centre, right
    int row = static_cast<int>(text.alignment) / 3;  // upper, middle, lower
    float top = row == 0 ? hi.y : row == 1 ? (lo.y + hi.y) * 0.5f + blockH * 0.5f : lo.y + blockH;

    bool outline = text.outlineColor.w > 0.001f;
    glm::vec4 outlineColor = text.outlineColor;
    outlineColor.w *= alpha;
    // The field reaches kPadding base pixels out; an outline takes about half of that.
    float fillEdge = Font::kEdge;
    float outlineEdge = Font::kEdge - Font::kFieldPerPixel * 2.5f;

    for (int pass = outline ? 0 : 1; pass < 2; ++pass) {
        for (size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            float w = line.width * k;
            float x = col == 0 ? lo.x : col == 1 ? (lo.x + hi.x) * 0.5f - w * 0.5f : hi.x - w;
            // Letters sit with their capitals centred in the line, which reads as centred.
            float baseline = top - lineH * static_cast<float>(li) - (lineH + cap) * 0.5f;
            for (size_t i = line.begin; i < line.end; ++i) {
                uint32_t c = cps[i];
                if (i > line.begin) x += font_->Kerning(cps[i - 1], c) * k;
                Font::Glyph g = font_->Get(c);
                if (g.visible) {
                    glm::vec2 a{x + g.x0 * k, baseline + g.y0 * k}, b{x + g.x1 * k, baseline + g.y1 * k};
                    SpriteBatch::Quad q;
                    q.corners[0] = Apply(m, {a.x, a.y});
                    q.corners[1] = Apply(m, {b.x, a.y});
                    q.corners[2] = Apply(m, {b.x, b.y});
                    q.corners[3] = Apply(m, {a.x, b.y});
                    q.half = (b - a) * 0.5f;
                    q.color = pass == 0 ? outlineColor : color;
                    q.shape = SpriteShape::Glyph;
                    q.radius = pass == 0 ? outlineEdge : fillEdge;
                    q.uv0 = {g.u0, g.v0};
                    q.uv1 = {g.u1, g.v1};
                    Add(q);
                }
                x += g.advance * k;
            }
        }
    }
}

void UiRenderer::Node(engine::GameObject& go, const Clip& clip) {
    if (!go.activeSelf()) return;
    Clip here = clip;
    auto* scroll = go.GetComponent<engine::ScrollRect>();
    auto* rect = go.GetComponent<engine::RectTransform>();
    bool drawsSomething = false;
    for (const auto& c : go.components()) {
        if (dynamic_cast<engine::Graphic*>(c.get())) drawsSomething = true;
    }
    if (drawsSomething) {
        glm::mat4 m = go.transform.localToWorldMatrix();
        float alpha = engine::GroupAlpha(go);
        glm::vec4 tint(1.0f);
        if (auto* button = go.GetComponent<engine::Button>(); button && button->enabled()) tint = button->CurrentTint();
        collecting_ = here;
        for (const auto& c : go.components()) {
            auto* g = dynamic_cast<engine::Graphic*>(c.get());
            if (!g || !g->isActiveAndEnabled()) continue;
            if (auto* img = dynamic_cast<engine::Image*>(g)) {
                DrawImage(*img, m, tint, alpha);
            } else if (auto* txt = dynamic_cast<engine::Text*>(g)) {
                DrawText(*txt, m, alpha);
            }
        }
    }
    if (scroll && scroll->isActiveAndEnabled() && rect) {
        glm::vec2 lo, hi;
        rect->WorldCorners(lo, hi);
        glm::ivec4 r{static_cast<int>(std::floor(lo.x)), static_cast<int>(std::floor(lo.y)),
                     static_cast<int>(std::ceil(hi.x - lo.x)), static_cast<int>(std::ceil(hi.y - lo.y))};
        if (here.on) {
            int x0 = std::max(r.x, here.rect.x), y0 = std::max(r.y, here.rect.y);
            int x1 = std::min(r.x + r.z, here.rect.x + here.rect.z), y1 = std::min(r.y + r.w, here.rect.y + here.rect.w);
            r = {x0, y0, x1 - x0, y1 - y0};
        }
        here.on = true;
        here.rect = r;
    }
    for (engine::Transform* child : go.transform.children()) Node(child->gameObject(), here);
}

namespace {

// The kept interface over the window, a pixel for a pixel: only the tiles it covers are
// drawn, each taking one texel.
const char* kCompositeVertex = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
uniform vec2 u_size;
uniform float u_depth;  // -1 in front of everything, for the opaque tiles laid under the scene
void main() { gl_Position = vec4(a_pos / u_size * 2.0 - 1.0, u_depth, 1.0); }
)";

const char* kCompositeFragment = R"(#version 300 es
precision mediump float;
uniform mediump sampler2D u_ui;
out vec4 o_color;
void main() { o_color = texelFetch(u_ui, ivec2(gl_FragCoord.xy), 0); }
)";

// Past this many rectangles to draw again, one box around them costs less in draw calls
// than it loses in pixels.
constexpr int kMaxRedrawRects = 24;

uint64_t FingerprintOf(const SpriteBatch::Quad& q, bool clipOn, const glm::ivec4& clip) {
    uint64_t h = Fingerprint(q.corners, sizeof(q.corners));
    h = Fingerprint(&q.half, sizeof(q.half), h);
    h = Fingerprint(&q.color, sizeof(q.color), h);
    h = Fingerprint(&q.shape, sizeof(q.shape), h);
    h = Fingerprint(&q.radius, sizeof(q.radius), h);
    h = Fingerprint(&q.fillMethod, sizeof(q.fillMethod), h);
    h = Fingerprint(&q.fillAmount, sizeof(q.fillAmount), h);
    h = Fingerprint(&q.uv0, sizeof(q.uv0), h);
    h = Fingerprint(&q.uv1, sizeof(q.uv1), h);
    const int on = clipOn ? 1 : 0;
    h = Fingerprint(&on, sizeof(on), h);
    if (clipOn) h = Fingerprint(&clip, sizeof(clip), h);
    return h;
}

}  // namespace

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() {
    ReleaseCache();
    if (compositeProgram_) glDeleteProgram(compositeProgram_);
    if (compositeVbo_) glDeleteBuffers(1, &compositeVbo_);
    if (compositeVao_) glDeleteVertexArrays(1, &compositeVao_);
}

void UiRenderer::SetCache(bool on) {
    cacheOn_ = on;
    // Whatever is kept was not kept up while it was off.
    tiles_.Invalidate();
}

void UiRenderer::Add(const SpriteBatch::Quad& q) {
    float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
    for (const glm::vec3& c : q.corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    if (!(x0 < x1) || !(y0 < y1)) return;  // nothing, or not a number
    // Every pixel whose centre may fall inside the quad.
    glm::ivec4 box{static_cast<int>(std::floor(std::max(x0, -1.0f))), static_cast<int>(std::floor(std::max(y0, -1.0f))),
                   static_cast<int>(std::ceil(std::min(x1, static_cast<float>(width_) + 1.0f))),
                   static_cast<int>(std::ceil(std::min(y1, static_cast<float>(height_) + 1.0f)))};
    box = {std::max(box.x, 0), std::max(box.y, 0), std::min(box.z, width_), std::min(box.w, height_)};
    if (collecting_.on) {
        const glm::ivec4& r = collecting_.rect;
        box = {std::max(box.x, r.x), std::max(box.y, r.y), std::min(box.z, r.x + r.z), std::min(box.w, r.y + r.w)};
    }
    if (box.x >= box.z || box.y >= box.w) return;  // off the window or clipped away
    if (clips_.empty() || !(clips_.back() == collecting_)) clips_.push_back(collecting_);
    Item item{q, static_cast<int>(clips_.size()) - 1, box, {}};
    // What it leaves wholly opaque: the solid middle of a shape square to the window (a
    // rounded rectangle, pill, button or tile, or the square inside a disc), drawn in a
    // colour with no transparency, as SpriteBatch shapes it; less a pixel at its smoothed
    // edges and the squares of its rounded corners, cut to its clip.
    const bool square = q.corners[0].y == q.corners[1].y && q.corners[1].x == q.corners[2].x &&
                        q.corners[2].y == q.corners[3].y && q.corners[3].x == q.corners[0].x;
    if (square && q.color.w >= 0.999f && (q.fillMethod == 0 || q.fillAmount >= 1.0f)) {
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
        const float shortest = std::min(hx, hy);
        float radius = -1.0f;  // none: not solid
        auto disc = [&](float r) {
            hx = hy = std::max(r - 1.5f, 0.0f) * 0.70710678f;
            radius = 0.0f;
        };
        switch (q.shape) {
            case SpriteShape::Rect: radius = q.radius > 0.0f ? std::min(q.radius, shortest) : 0.0f; break;
            case SpriteShape::Pill: radius = shortest; break;
            case SpriteShape::Button:
            case SpriteShape::FlatButton: radius = shortest * 0.3f; break;
            case SpriteShape::ListTile:
            case SpriteShape::WrenchTile:
            case SpriteShape::ShopTile:
                hx = hy = shortest;
                radius = shortest * 0.3f;
                break;
            case SpriteShape::Circle: disc(shortest); break;
            case SpriteShape::Coin:
            case SpriteShape::PumpBadge:
            case SpriteShape::DropBadge:
            case SpriteShape::TyreBadge:
            case SpriteShape::ClockBadge:
            case SpriteShape::CarBadge:
            case SpriteShape::CoinsBadge: disc(shortest * 0.98f); break;
            default: break;
        }
        auto inner = [&](float ix, float iy) {
            glm::ivec4 b{static_cast<int>(std::ceil(cx - hx + ix)), static_cast<int>(std::ceil(cy - hy + iy)),
                         static_cast<int>(std::floor(cx + hx - ix)), static_cast<int>(std::floor(cy + hy - iy))};
            return glm::ivec4{std::max(b.x, box.x), std::max(b.y, box.y), std::min(b.z, box.z), std::min(b.w, box.w)};
        };
        if (radius == 0.0f) {
            item.solid[0] = inner(0.0f, 0.0f);
        } else if (radius > 0.0f) {
            item.solid[0] = inner(1.0f, radius + 1.0f);
            item.solid[1] = inner(radius + 1.0f, 1.0f);
        }
    }
    items_.push_back(item);
}

void UiRenderer::Collect(engine::Runtime& rt) {
    items_.clear();
    clips_.clear();
    collecting_ = Clip{};
    for (engine::Canvas* canvas : rt.ui().SortedCanvases()) {
        if (!canvas->isActiveAndEnabled()) continue;
        Node(canvas->gameObject(), Clip{});
    }
}

void UiRenderer::FlatBlendedState() {
    // Flat quads in order, blended: no depth, no culling, no scissor until a clip asks.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    scissorOn_ = false;
}

void UiRenderer::SetScissor(bool on, const glm::ivec4& rect) {
    if (on == scissorOn_ && (!on || rect == scissor_)) return;
    batch_->Flush();
    if (on) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.x, rect.y, std::max(rect.z - rect.x, 0), std::max(rect.w - rect.y, 0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    scissorOn_ = on;
    scissor_ = rect;
}

void UiRenderer::Draw(const glm::ivec4* area) {
    for (const Item& it : items_) {
        const glm::ivec4& b = it.box;
        if (area && (b.z <= area->x || b.x >= area->z || b.w <= area->y || b.y >= area->w)) continue;
        const Clip& c = clips_[static_cast<size_t>(it.clip)];
        glm::ivec4 r{0};
        if (c.on) r = {c.rect.x, c.rect.y, c.rect.x + c.rect.z, c.rect.y + c.rect.w};
        if (area) {
            r = c.on ? glm::ivec4{std::max(r.x, area->x), std::max(r.y, area->y), std::min(r.z, area->z), std::min(r.w, area->w)}
                     : *area;
        }
        SetScissor(c.on || area, r);
        batch_->Add(it.quad);
    }
    batch_->Flush();
}

void UiRenderer::ReleaseCache() {
    if (cacheFbo_) glDeleteFramebuffers(1, &cacheFbo_);
    if (cacheTexture_) glDeleteTextures(1, &cacheTexture_);
    cacheFbo_ = cacheTexture_ = 0;
    cacheW_ = cacheH_ = 0;
}

bool UiRenderer::EnsureCache() {
    if (cacheFailed_) return false;
    if (cacheFbo_ && cacheW_ == width_ && cacheH_ == height_) return true;
    ReleaseCache();
    if (!compositeProgram_) {
        std::string error;
        compositeProgram_ = BuildProgram(kCompositeVertex, kCompositeFragment, error);
        if (!compositeProgram_) {
            cacheFailed_ = true;
            return false;
        }
        compositeSize_ = glGetUniformLocation(compositeProgram_, "u_size");
        compositeDepth_ = glGetUniformLocation(compositeProgram_, "u_depth");
        glUseProgram(compositeProgram_);
        glUniform1i(glGetUniformLocation(compositeProgram_, "u_ui"), 0);
        glGenVertexArrays(1, &compositeVao_);
        glGenBuffers(1, &compositeVbo_);
        glBindVertexArray(compositeVao_);
        glBindBuffer(GL_ARRAY_BUFFER, compositeVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
    }
    cacheTexture_ = MakeTargetTexture(GL_RGBA8, width_, height_, GL_NEAREST);
    glGenFramebuffers(1, &cacheFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cacheTexture_, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) {
        ReleaseCache();
        cacheFailed_ = true;
        return false;
    }
    cacheW_ = width_;
    cacheH_ = height_;
    fresh_ = true;
    return true;
}

void UiRenderer::DrawKept(const std::vector<glm::ivec4>& rects, float depth) {
    if (rects.empty()) return;
    std::vector<float> v;
    v.reserve(rects.size() * 12);
    for (const glm::ivec4& r : rects) {
        const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
        const float x1 = static_cast<float>(r.z), y1 = static_cast<float>(r.w);
        v.insert(v.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
    glUseProgram(compositeProgram_);
    glUniform2f(compositeSize_, static_cast<float>(width_), static_cast<float>(height_));
    glUniform1f(compositeDepth_, depth);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cacheTexture_);
    glBindVertexArray(compositeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, compositeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 2));
    glBindVertexArray(0);
    ++batch_->drawCalls;
}

void UiRenderer::Prepare(engine::Runtime& rt, int width, int height, GLuint target, SpriteBatch& batch, Font& font) {
    batch_ = &batch;
    font_ = &font;
    width_ = width;
    height_ = height;
    underlaid_ = false;

    const uint64_t generation = font.generation();
    Collect(rt);
    // The atlas filled and started over while letters were being laid out: those laid
    // out before point at glyphs that are gone.
    if (font.generation() != generation) Collect(rt);
    if (font.generation() != fontGeneration_) {
        fontGeneration_ = font.generation();
        tiles_.Invalidate();
    }
    // Uploads the letters met for the first time this frame before any is drawn.
    fontTexture_ = font.Texture();

    // Canvas units are laid out as screen pixels, origin at the bottom left.
    proj_ = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    bool cached = cacheOn_ && !cacheFailed_;
    redrawn_ = 0;
    if (cached) {
        if (tiles_.width() != width || tiles_.height() != height) tiles_.Resize(width, height);
        tiles_.BeginFrame();
        for (const Item& it : items_) {
            const Clip& c = clips_[static_cast<size_t>(it.clip)];
            tiles_.Add(it.box, FingerprintOf(it.quad, c.on, c.rect));
            for (const glm::ivec4& solid : it.solid) tiles_.AddOpaque(solid);
        }
        tiles_.EndFrame();
        // Nearly all of it moving (a panel sliding in, a list scrolled): keeping it would
        // cost its drawing and laying it over as well. Drawn straight instead while that
        // goes on; it is kept again once it settles. A single such frame (a new screen)
        // is kept all the same: drawing straight into the window has the driver build
        // each of the interface's programs once more for it (a few MB on a software
        // rasteriser), and a window that only ever changes a frame at a time never needs
        // them (but for the very first frame's few, see mostLast_).
        const bool most = tiles_.changedCount() * 4 > tiles_.coveredCount() * 3;
        if (most && mostLast_) {
            tiles_.Invalidate();
            cached = false;
        }
        mostLast_ = most;
    }
    // Made on the first frame that keeps anything (the very first draws straight, so the
    // window shows sooner); a new texture holds nothing, so that frame must draw it all.
    if (cached) {
        fresh_ = false;
        if (!EnsureCache()) {
            cached = false;
        } else if (fresh_ && !tiles_.redrawingAll()) {
            tiles_.Invalidate();
            cached = false;
        }
    }
    cached_ = cached;
    if (!cached) return;
    const std::vector<glm::ivec4> rects = tiles_.DirtyRects(kMaxRedrawRects);
    if (rects.empty()) return;
    FlatBlendedState();
    glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo_);
    glViewport(0, 0, width, height);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0, 0, 0, 0);
    batch.Begin(proj_, fontTexture_);
    for (const glm::ivec4& r : rects) {
        SetScissor(true, r);
        glClear(GL_COLOR_BUFFER_BIT);
        Draw(&r);
        redrawn_ += ((r.z - r.x + UiTiles::kTile - 1) / UiTiles::kTile) * ((r.w - r.y + UiTiles::kTile - 1) / UiTiles::kTile);
    }
    SetScissor(false, {});
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

bool UiRenderer::DrawUnderlay() {
    if (!cached_ || tiles_.opaqueCount() == 0) return false;
    // In front of everything and written to depth, so that nothing of the scene is shaded
    // under them; copied, not blended, as nothing shows through them.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    DrawKept(tiles_.OpaqueRects(), -1.0f);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    underlaid_ = true;
    return true;
}

void UiRenderer::Finish(const glm::ivec4* area) {
    FlatBlendedState();
    glViewport(0, 0, width_, height_);
    if (cached_) {
        // The kept colours are premultiplied: what the quads would have left is theirs plus
        // the scene through what they leave uncovered.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        std::vector<glm::ivec4> rects = underlaid_ ? tiles_.TranslucentRects() : tiles_.CoveredRects();
        if (area) {
            const glm::ivec4 a = *area;
            rects.erase(std::remove_if(rects.begin(), rects.end(),
                                       [&](const glm::ivec4& r) { return r.z <= a.x || r.x >= a.z || r.w <= a.y || r.y >= a.w; }),
                        rects.end());
            glEnable(GL_SCISSOR_TEST);
            glScissor(a.x, a.y, a.z - a.x, a.w - a.y);
        }
        DrawKept(rects, 0.0f);
        if (area) glDisable(GL_SCISSOR_TEST);
    } else {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        batch_->Begin(proj_, fontTexture_);
        Draw(nullptr);
        SetScissor(false, {});
    }
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
}

}  // namespace render
