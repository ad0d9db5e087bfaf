#include "render/SpriteBatch.h"

#include <glm/gtc/type_ptr.hpp>

#include "render/Shader.h"

namespace render {

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec2 a_half;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_params;
layout(location = 5) in vec2 a_uv;
uniform mat4 u_viewProj;
out vec2 v_local;
out vec2 v_half;
out vec4 v_color;
out vec4 v_params;
out vec2 v_uv;
void main() {
    v_local = a_local;
    v_half = a_half;
    v_color = a_color;
    v_params = a_params;
    v_uv = a_uv;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

// Every picture is a distance field worked out per pixel, so edges are smooth at any size
// and the repository needs no image files.
const char* kFragment = R"(#version 300 es
precision highp float;
in vec2 v_local;
in vec2 v_half;
in vec4 v_color;
in vec4 v_params;
in vec2 v_uv;
uniform sampler2D u_font;
out vec4 o_color;

const float PI = 3.14159265;

float sdRoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - r;
}
float ndot(vec2 a, vec2 b) { return a.x * b.x - a.y * b.y; }
float sdRhombus(vec2 p, vec2 b) {
    p = abs(p);
    float h = clamp(ndot(b - 2.0 * p, b) / dot(b, b), -1.0, 1.0);
    float d = length(p - 0.5 * b * vec2(1.0 - h, 1.0 + h));
    return d * sign(p.x * b.y + p.y * b.x - b.x * b.y);
}
float sdStar5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
// Triangle pointing up: base from (-w, y0) to (w, y0), apex at (0, y1); edge-plane distance.
float sdTriangleUp(vec2 p, float w, float y0, float y1) {
    vec2 n = normalize(vec2(y1 - y0, w));
    vec2 q = vec2(abs(p.x), p.y - y1);
    return max(y0 - p.y, dot(q, n));
}
float cover(float d) {
    float w = max(fwidth(d), 1e-4);
    return clamp(0.5 - d / w, 0.0, 1.0);
}
// Lays colour b over a with coverage c.
vec4 over(vec4 a, vec3 b, float c) { return vec4(mix(a.rgb, b, c), max(a.a, c)); }

void main() {
    int shape = int(v_params.x + 0.5);
    vec2 p = v_local;
    vec2 hs = v_half;
    float r = min(hs.x, hs.y);
    vec4 base = v_color;
    vec4 c = vec4(base.rgb, 0.0);

    if (shape == 20) {
        float d = texture(u_font, v_uv).r;
        float w = max(fwidth(d), 1e-3) * 0.75;
        float a = smoothstep(v_params.y - w, v_params.y + w, d);
        o_color = vec4(base.rgb, base.a * a);
        if (o_color.a <= 0.002) discard;
        return;
    }

    // Fill: horizontal from the left, vertical from the bottom, radial clockwise from the top.
    int fillMethod = int(v_params.z + 0.5);
    float fill = v_params.w;
    if (fillMethod == 1 && (p.x / hs.x) * 0.5 + 0.5 > fill) discard;
    if (fillMethod == 2 && (p.y / hs.y) * 0.5 + 0.5 > fill) discard;
    if (fillMethod == 3) {
        float ang = atan(p.x, p.y);
        if (ang < 0.0) ang += 2.0 * PI;
        if (ang / (2.0 * PI) > fill) discard;
    }

    if (shape == 0) {
        float rad = min(v_params.y, r);
        if (rad <= 0.0) {
            c = base;
        } else {
            c = vec4(base.rgb, base.a * cover(sdRoundBox(p, hs, rad)));
        }
    } else if (shape == 1) {
        c = vec4(base.rgb, base.a * cover(sdRoundBox(p, hs, r)));
    } else if (shape == 2) {
        // A gold coin: darker rim, raised face with a ring, a notch in the middle and a glint.
        float d = length(p);
        vec3 rim = base.rgb * 0.72;
        vec3 face = base.rgb;
        vec3 light = mix(base.rgb, vec3(1.0), 0.45);
        c = vec4(rim, cover(d - r * 0.98));
        c = over(c, face, cover(d - r * 0.8));
        float ring = abs(d - r * 0.62) - r * 0.035;
        c = over(c, base.rgb * 0.82, cover(ring));
        float bar = sdRoundBox(p, vec2(r * 0.1, r * 0.32), r * 0.08);
        c = over(c, base.rgb * 0.8, cover(bar));
        float glint = length(p - vec2(-r * 0.42, r * 0.42)) - r * 0.13;
        c = over(c, light, cover(glint) * 0.9);
        c.a *= base.a;
    } else if (shape == 3) {
        // A cut gem: a rhombus with a light upper facet, a shaded lower left and a sparkle.
        vec2 b = vec2(hs.x * 0.82, hs.y * 0.96);
        float d = sdRhombus(p, b);
        vec3 rim = base.rgb * 0.7;
        c = vec4(rim, cover(d));
        float inner = sdRhombus(p, b * 0.82);
        vec3 col = p.y > 0.0 ? mix(base.rgb, vec3(1.0), 0.35) : base.rgb;
        if (p.y <= 0.0 && p.x < 0.0) col = base.rgb * 0.82;
        c = over(c, col, cover(inner));
        float sparkle = sdRhombus(p - vec2(-b.x * 0.3, b.y * 0.32), vec2(b.x * 0.12, b.y * 0.14));
        c = over(c, vec3(1.0), cover(sparkle) * 0.9);
        c.a *= base.a;
    } else if (shape == 4) {
        // Loading arc: three quarters of a ring that fades in towards its head.
        float d = length(p);
        float ring = abs(d - r * 0.8) - r * 0.14;
        float ang = atan(p.x, p.y);
        if (ang < 0.0) ang += 2.0 * PI;
        float t = ang / (2.0 * PI);
        float arc = t < 0.78 ? t / 0.78 : 0.0;
        c = vec4(base.rgb, base.a * cover(ring) * arc);
    } else if (shape == 5) {
        c = vec4(base.rgb, base.a * cover(length(p) - r));
    } else if (shape == 6) {
        c = vec4(base.rgb, base.a * cover(sdStar5(p - vec2(0.0, -r * 0.06), r * 0.98, 0.45)));
    } else if (shape == 7) {
        float head = sdTriangleUp(p, r * 0.85, -r * 0.05, r * 0.95);
        float shaft = sdRoundBox(p - vec2(0.0, -r * 0.45), vec2(r * 0.32, r * 0.5), r * 0.08);
        c = vec4(base.rgb, base.a * cover(min(head, shaft)));
    } else if (shape == 8) {
        float rad = r * 0.3;
        float d = sdRoundBox(p, hs, rad);
        c = vec4(base.rgb * 0.72, cover(d));
        float face = sdRoundBox(p - vec2(0.0, r * 0.06), hs - vec2(0.0, r * 0.06), rad);
        c = over(c, base.rgb, cover(face));
        c.a *= base.a;
    } else if (shape >= 11 && shape <= 13) {
        // Round badge with a white rim and a pictogram: pump, water drop or tyre.
        float d = length(p);
        c = vec4(vec3(1.0), cover(d - r * 0.98));
        c = over(c, base.rgb, cover(d - r * 0.84));
        vec2 q = p / r;
        float pic;
        if (shape == 11) {
            float body = sdRoundBox(q - vec2(-0.1, -0.02), vec2(0.26, 0.42), 0.06);
            float screen = sdRoundBox(q - vec2(-0.1, 0.18), vec2(0.15, 0.1), 0.03);
            float hose = max(abs(length(q - vec2(0.2, 0.05)) - 0.2) - 0.05, -q.x + 0.2);
            float nozzle = sdRoundBox(q - vec2(0.39, 0.16), vec2(0.05, 0.14), 0.03);
            pic = max(min(min(body, hose), nozzle), -screen);
        } else if (shape == 12) {
            vec2 dq = q - vec2(0.0, -0.12);
            float drop = length(dq) - 0.33;
            float tip = sdTriangleUp(dq, 0.29, 0.17, 0.62);
            pic = min(drop, tip);
        } else {
            float tyre = abs(length(q) - 0.42) - 0.15;
            float hub = length(q) - 0.1;
            pic = min(tyre, hub);
        }
        c = over(c, vec3(1.0), cover(pic * r));
        c.a *= base.a;
    } else {
        c = base;
    }
    if (c.a <= 0.002) discard;
    o_color = c;
}
)";

}  // namespace

SpriteLook LookForSprite(std::string_view name) {
    struct Entry {
        std::string_view name;
        SpriteLook look;
    };
    static const Entry table[] = {
        {"pill", {SpriteShape::Pill, glm::vec4(1.0f)}},
        {"coin", {SpriteShape::Coin, glm::vec4(1.0f)}},
        {"diamond", {SpriteShape::Diamond, glm::vec4(1.0f)}},
        {"spinner", {SpriteShape::Spinner, glm::vec4(1.0f)}},
        {"circle", {SpriteShape::Circle, glm::vec4(1.0f)}},
        {"star", {SpriteShape::Star, glm::vec4(1.0f)}},
        {"star_yellow", {SpriteShape::Star, {1.0f, 0.82f, 0.2f, 1.0f}}},
        {"star_dark", {SpriteShape::Star, {0.32f, 0.33f, 0.38f, 1.0f}}},
        {"arrow", {SpriteShape::Arrow, glm::vec4(1.0f)}},
        {"button_green", {SpriteShape::Button, {0.3f, 0.8f, 0.36f, 1.0f}}},
        {"button_gray", {SpriteShape::Button, {0.6f, 0.62f, 0.66f, 1.0f}}},
        {"button_white", {SpriteShape::Button, glm::vec4(1.0f)}},
        {"icon_petrol", {SpriteShape::PumpBadge, {0.93f, 0.3f, 0.25f, 1.0f}}},
        {"icon_diesel", {SpriteShape::PumpBadge, {0.22f, 0.68f, 0.33f, 1.0f}}},
        {"icon_wash", {SpriteShape::DropBadge, {0.2f, 0.6f, 0.95f, 1.0f}}},
        {"icon_tyre", {SpriteShape::TyreBadge, {0.98f, 0.7f, 0.15f, 1.0f}}},
    };
    for (const Entry& e : table) {
        if (e.name == name) return e.look;
    }
    return {};
}

bool SpriteBatch::Init(std::string& error) {
    program_ = BuildProgram(kVertex, kFragment, error);
    if (!program_) return false;
    uViewProj_ = glGetUniformLocation(program_, "u_viewProj");
    uFont_ = glGetUniformLocation(program_, "u_font");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * 4 * kMaxQuads), nullptr, GL_STREAM_DRAW);
    std::vector<uint16_t> idx;
    idx.reserve(6 * kMaxQuads);
    for (int q = 0; q < kMaxQuads; ++q) {
        auto b = static_cast<uint16_t>(q * 4);
        idx.insert(idx.end(), {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                               static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
    auto attr = [](GLuint loc, int n, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    };
    attr(0, 3, offsetof(Vertex, pos));
    attr(1, 2, offsetof(Vertex, local));
    attr(2, 2, offsetof(Vertex, half));
    attr(3, 4, offsetof(Vertex, color));
    attr(4, 4, offsetof(Vertex, params));
    attr(5, 2, offsetof(Vertex, uv));
    glBindVertexArray(0);
    verts_.reserve(4 * 1024);
    return true;
}

SpriteBatch::~SpriteBatch() {
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void SpriteBatch::Begin(const glm::mat4& viewProjection, GLuint fontTexture) {
    viewProj_ = viewProjection;
    font_ = fontTexture;
    verts_.clear();
}

void SpriteBatch::Add(const Quad& q) {
    if (verts_.size() >= 4 * static_cast<size_t>(kMaxQuads)) Flush();
    const glm::vec2 local[4] = {{-q.half.x, -q.half.y}, {q.half.x, -q.half.y}, {q.half.x, q.half.y}, {-q.half.x, q.half.y}};
    const glm::vec2 uv[4] = {{q.uv0.x, q.uv1.y}, {q.uv1.x, q.uv1.y}, {q.uv1.x, q.uv0.y}, {q.uv0.x, q.uv0.y}};
    for (int i = 0; i < 4; ++i) {
        Vertex v{};
        v.pos[0] = q.corners[i].x;
        v.pos[1] = q.corners[i].y;
        v.pos[2] = q.corners[i].z;
        v.local[0] = local[i].x;
        v.local[1] = local[i].y;
        v.half[0] = q.half.x;
        v.half[1] = q.half.y;
        for (int k = 0; k < 4; ++k) v.color[k] = q.color[k];
        v.params[0] = static_cast<float>(q.shape);
        v.params[1] = q.radius;
        v.params[2] = static_cast<float>(q.fillMethod);
        v.params[3] = q.fillAmount;
        v.uv[0] = uv[i].x;
        v.uv[1] = uv[i].y;
        verts_.push_back(v);
    }
}

void SpriteBatch::Flush() {
    if (verts_.empty()) return;
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_);
    glUniform1i(uFont_, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Orphan the store so this frame's quads never wait on the last frame's draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * 4 * kMaxQuads), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(verts_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls;
    glBindVertexArray(0);
    verts_.clear();
}

}  // namespace render
