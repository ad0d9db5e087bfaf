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

void UiRenderer::SetClip(const Clip& clip) {
    if (clip.on == active_.on && (!clip.on || clip.rect == active_.rect)) return;
    font_->Texture();
    batch_->Flush();
    if (clip.on) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(clip.rect.x, clip.rect.y, std::max(clip.rect.z, 0), std::max(clip.rect.w, 0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    active_ = clip;
}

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
    batch_->Add(q);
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
                    batch_->Add(q);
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
        SetClip(here);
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

void UiRenderer::Render(engine::Runtime& rt, int width, int height, SpriteBatch& batch, Font& font) {
    batch_ = &batch;
    font_ = &font;
    width_ = width;
    height_ = height;
    active_ = Clip{};
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SCISSOR_TEST);
    // Canvas units are laid out as screen pixels, origin at the bottom left.
    glm::mat4 proj = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    // Bake any new glyphs before the texture is bound for drawing.
    GLuint tex = font.Texture();
    batch.Begin(proj, tex);
    for (engine::Canvas* canvas : rt.ui().SortedCanvases()) {
        if (!canvas->isActiveAndEnabled()) continue;
        Node(canvas->gameObject(), Clip{});
    }
    SetClip(Clip{});
    font.Texture();  // uploads letters met for the first time this frame
    batch.Flush();
    glDepthMask(GL_TRUE);
}

}  // namespace render
