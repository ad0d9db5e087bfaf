/*
 * Draws quads whose pictures are computed in the fragment shader from a shape number, a half size
 * and a few parameters. Init must succeed first; then Begin sets the camera and font texture, Add
 * turns quads into vertices, and Flush sends the pending ones to GL. Add flushes by itself when
 * the buffer is full or the next quad needs another program, so the caller's last quads wait for a
 * Flush of its own. Quads are drawn in the order they were added, which lets later ones cover
 * earlier ones. Sprite names become shapes and colours through a separate table lookup.
 */
#include "render/SpriteBatch.h"

#include <glm/gtc/type_ptr.hpp>

#include "render/Shader.h"

namespace render {

namespace {

// The location numbers here must match the attr() calls in Init. Corners are only transformed by
// the view-projection matrix, so any rotation or billboarding has to be in them already. Half
// size, colour and parameters are the same at a quad's four corners and so stay constant across
// it, while the local position and the atlas coordinates are interpolated to tell the fragment
// shader where in the picture each pixel lies.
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
float sdSegment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}
vec2 rotate(vec2 p, float a) {
    float s = sin(a), co = cos(a);
    return vec2(co * p.x - s * p.y, s * p.x + co * p.y);
}
// Trapezoid centred on the origin: half widths w0 at the bottom and w1 at the top, half height h.
float sdTrapezoid(vec2 p, float w0, float w1, float h) {
    vec2 k1 = vec2(w1, h);
    vec2 k2 = vec2(w1 - w0, 2.0 * h);
    p.x = abs(p.x);
    vec2 ca = vec2(p.x - min(p.x, p.y < 0.0 ? w0 : w1), abs(p.y) - h);
    vec2 cb = p - k1 + k2 * clamp(dot(k1 - p, k2) / dot(k2, k2), 0.0, 1.0);
    float s = (cb.x < 0.0 && ca.y < 0.0) ? -1.0 : 1.0;
    return s * sqrt(min(dot(ca, ca), dot(cb, cb)));
}
// Hexagon stretched sideways, flat on top and bottom, pointed at the ends.
float sdLongHex(vec2 p, vec2 b, float slope) {
    vec2 q = abs(p);
    vec2 corner = vec2(max(b.x - b.y * slope, 0.0), b.y);
    vec2 tip = vec2(b.x, 0.0);
    float d = min(sdSegment(q, vec2(0.0, b.y), corner), sdSegment(q, corner, tip));
    vec2 n = vec2(b.y, b.x - corner.x);
    bool inside = q.y < b.y && dot(q - tip, n) < 0.0;
    return inside ? -d : d;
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

#if FAMILY == 1
    float d = texture(u_font, v_uv).r;
    float w = max(fwidth(d), 1e-3) * 0.75;
    float a = smoothstep(v_params.y - w, v_params.y + w, d);
    o_color = vec4(base.rgb, base.a * a);
    if (o_color.a <= 0.002) discard;
#else

    // Fill: horizontal from the left, vertical from the bottom, radial clockwise from the top.
    int fillMethod = int(v_params.z + 0.5);
    float fill = v_params.w;
    if (fillMethod == 1 && (p.x / hs.x) * 0.5 + 0.5 > fill) discard;
    if (fillMethod == 2 && (p.y / hs.y) * 0.5 + 0.5 > fill) discard;
#if FAMILY == 2
    if (fillMethod == 3) {
        float ang = atan(p.x, p.y);
        if (ang < 0.0) ang += 2.0 * PI;
        if (ang / (2.0 * PI) > fill) discard;
    }
#endif

    if (shape == 0) {
        float rad = min(v_params.y, r);
        if (rad <= 0.0) {
            c = base;
        } else {
            c = vec4(base.rgb, base.a * cover(sdRoundBox(p, hs, rad)));
        }
    } else if (shape == 1) {
        c = vec4(base.rgb, base.a * cover(sdRoundBox(p, hs, r)));
#if FAMILY == 2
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
        // The facets meet on the axes, which run through pixel centres at odd sizes: a
        // pixel there goes left and down whatever the last bits of its interpolation.
        float e = r * 1e-4;
        vec3 col = p.y > e ? mix(base.rgb, vec3(1.0), 0.35) : base.rgb;
        if (p.y <= e && p.x < e) col = base.rgb * 0.82;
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
#endif
    } else if (shape == 5) {
        c = vec4(base.rgb, base.a * cover(length(p) - r));
#if FAMILY == 2
    } else if (shape == 6) {
        c = vec4(base.rgb, base.a * cover(sdStar5(p - vec2(0.0, -r * 0.06), r * 0.98, 0.45)));
    } else if (shape == 7 || shape == 9) {
        if (shape == 9) p.y = -p.y;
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
    } else if (shape == 10) {
        // Flat and sunk in: a darker outline a few pixels wide, a lighter fill, a faint shadow
        // under the top edge. It has no lip, so it reads as not pressable without its colour.
        float px = max(length(fwidth(p)) * 0.7071, 1e-4);
        float rad = r * 0.3;
        float line = min(3.5 * px, r * 0.2);
        float d = sdRoundBox(p, hs, rad);
        c = vec4(base.rgb * 0.62, cover(d));
        vec2 ih = hs - line;
        float ir = max(rad - line, 0.0);
        c = over(c, mix(base.rgb, vec3(1.0), 0.22), cover(sdRoundBox(p, ih, ir)));
        float shade = sdRoundBox(p + vec2(0.0, line * 0.9), ih, ir);
        c = over(c, mix(base.rgb, vec3(1.0), 0.1), cover(-shade) * cover(sdRoundBox(p, ih, ir)));
        c.a *= base.a;
    } else if (shape >= 11 && shape <= 16) {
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
        } else if (shape == 13) {
            float tyre = abs(length(q) - 0.42) - 0.15;
            float hub = length(q) - 0.1;
            pic = min(tyre, hub);
        } else if (shape == 14) {
            // Clock: a ring, hands at ten past ten, a pin in the middle.
            float ring = abs(length(q) - 0.5) - 0.075;
            float hour = sdSegment(q, vec2(0.0), vec2(-0.17, 0.12)) - 0.065;
            float minute = sdSegment(q, vec2(0.0), vec2(0.2, 0.26)) - 0.055;
            pic = min(min(ring, hour), min(minute, length(q) - 0.09));
        } else if (shape == 15) {
            // Car from the side: body, cabin with two windows, wheels set off by a gap.
            float body = sdRoundBox(q - vec2(0.0, -0.1), vec2(0.6, 0.15), 0.1);
            float cabin = sdTrapezoid(q - vec2(-0.04, 0.15), 0.38, 0.24, 0.14) - 0.05;
            float glass = min(sdTrapezoid(q - vec2(-0.16, 0.15), 0.1, 0.04, 0.09) - 0.02,
                              sdTrapezoid(q - vec2(0.1, 0.15), 0.1, 0.04, 0.09) - 0.02);
            float ws = min(length(q - vec2(-0.32, -0.26)), length(q - vec2(0.32, -0.26)));
            pic = max(max(min(body, cabin), -glass), -(ws - 0.22));
            pic = min(pic, max(ws - 0.16, -(ws - 0.06)));
        } else {
            // A stack of coins seen from the side and one coin in front of it.
            vec2 s = q - vec2(-0.2, 0.0);
            float yc = -0.38 + clamp(floor((s.y + 0.38) / 0.22 + 0.5), 0.0, 3.0) * 0.22;
            float stack = sdRoundBox(vec2(s.x, s.y - yc), vec2(0.27, 0.085), 0.085);
            vec2 f = q - vec2(0.18, -0.16);
            float coin = length(f) - 0.33;
            pic = min(max(stack, -(coin - 0.08)), coin);
            pic = max(pic, -(abs(length(f) - 0.22) - 0.035));
            pic = max(pic, -sdRoundBox(f, vec2(0.045, 0.11), 0.04));
        }
        c = over(c, vec3(1.0), cover(pic * r));
        c.a *= base.a;
    } else if (shape == 21) {
        // Padlock: a shackle ring and a rounded body, each with a darker rim, and a keyhole.
        vec2 q = p / r;
        float rim = 0.08;
        vec2 s = q - vec2(0.0, 0.3);
        float u = s.y > 0.0 ? length(s) : abs(s.x);
        float shackle = max(abs(u - 0.4) - 0.12, -0.2 - s.y);
        float body = sdRoundBox(q - vec2(0.0, -0.32), vec2(0.72, 0.56), 0.2);
        float hole = min(length(q - vec2(0.0, -0.2)) - 0.14,
                         sdTrapezoid(q - vec2(0.0, -0.44), 0.1, 0.05, 0.18));
        c = vec4(base.rgb * 0.62, cover(shackle * r));
        c = over(c, base.rgb * 0.85, cover((shackle + rim) * r));
        c = over(c, base.rgb * 0.62, cover(body * r));
        c = over(c, base.rgb, cover((body + rim) * r));
        c = over(c, base.rgb * 0.4, cover(hole * r));
        c.a *= base.a;
    } else if (shape == 22 || shape == 23 || shape == 29) {
        // Round buttons: a white rim around the colour and a white sign: X, check or "!".
        float d = length(p);
        c = vec4(base.rgb * 0.6, cover(d - r));
        c = over(c, vec3(1.0), cover(d - r * 0.93));
        c = over(c, base.rgb, cover(d - r * 0.78));
        vec2 q = p / r;
        float mark;
        if (shape == 22) {
            vec2 a = abs(rotate(q, PI * 0.25));
            mark = sdRoundBox(vec2(max(a.x, a.y), min(a.x, a.y)), vec2(0.44, 0.1), 0.1);
        } else if (shape == 23) {
            mark = min(sdSegment(q, vec2(-0.36, 0.02), vec2(-0.1, -0.26)),
                       sdSegment(q, vec2(-0.1, -0.26), vec2(0.38, 0.26))) - 0.1;
        } else {
            float bar = sdTrapezoid(q - vec2(0.0, 0.14), 0.08, 0.12, 0.28) - 0.03;
            mark = min(bar, length(q - vec2(0.0, -0.38)) - 0.12);
        }
        c = over(c, vec3(1.0), cover(mark * r));
        c.a *= base.a;
    } else if (shape == 24 || shape == 25) {
        // Where a finger is: a ring; pressed, a smaller ring round a dot. A dark edge keeps
        // it visible on light ground.
        float d = length(p);
        float rr = shape == 24 ? r * 0.78 : r * 0.66;
        float w = r * 0.1;
        float ring = abs(d - rr) - w;
        c = vec4(vec3(0.0), cover(ring - r * 0.05) * 0.35);
        if (shape == 25) {
            // The dot is paler than the ring: full colour, less alpha.
            float dd = d - rr * 0.7;
            c = over(c, vec3(0.0), cover(dd - r * 0.05) * 0.35);
            float k = cover(dd);
            c = vec4(mix(c.rgb, base.rgb, k), mix(c.a, 0.7, k));
        }
        c = over(c, base.rgb, cover(ring));
        c.a *= base.a;
    } else if (shape >= 26 && shape <= 28) {
        // Tiles: a rounded square with a darker rim, thicker below, and a white pictogram.
        float d = sdRoundBox(p, vec2(r), r * 0.3);
        c = vec4(base.rgb * 0.7, cover(d));
        float face = sdRoundBox(p - vec2(0.0, r * 0.035), vec2(r * 0.9, r * 0.865), r * 0.24);
        c = over(c, base.rgb, cover(face));
        vec2 q = p / r;
        float pic;
        if (shape == 26) {
            float y = clamp(floor(q.y / 0.34 + 0.5), -1.0, 1.0) * 0.34;
            float bullet = length(q - vec2(-0.4, y)) - 0.09;
            float line = sdRoundBox(q - vec2(0.12, y), vec2(0.32, 0.065), 0.065);
            pic = min(bullet, line);
        } else if (shape == 27) {
            // Wrench across the tile: a handle and a head with an open jaw.
            vec2 u = rotate(q, PI * 0.25);
            float handle = sdRoundBox(u - vec2(0.0, -0.2), vec2(0.11, 0.44), 0.11);
            float head = length(u - vec2(0.0, 0.3)) - 0.28;
            float jaw = sdRoundBox(u - vec2(0.0, 0.54), vec2(0.11, 0.26), 0.02);
            float eye = length(u - vec2(0.0, -0.52)) - 0.05;
            pic = max(max(min(handle, head), -jaw), -eye);
        } else {
            // Shopping bag with a handle.
            float bag = sdTrapezoid(q - vec2(0.0, -0.14), 0.46, 0.38, 0.36) - 0.05;
            vec2 s = q - vec2(0.0, 0.22);
            float handle = max(abs(length(s) - 0.2) - 0.065, -s.y);
            float knots = min(length(q - vec2(-0.2, 0.1)), length(q - vec2(0.2, 0.1))) - 0.055;
            pic = max(min(bag, handle), -knots);
        }
        c = over(c, vec3(1.0), cover(pic * r));
        c.a *= base.a;
    } else if (shape == 30) {
        // A long hexagon with a darker rim and a lighter band along the top.
        float rad = r * 0.2;
        float rim = r * 0.12;
        float d = sdLongHex(p, hs - vec2(rad * 1.2, rad), 0.55) - rad;
        c = vec4(base.rgb * 0.7, cover(d));
        float face = sdLongHex(p, hs - vec2(rad * 1.2 + rim * 1.15, rad + rim), 0.55) - rad;
        c = over(c, base.rgb, cover(face));
        float band = max(face + rim * 0.35, -(p.y - hs.y * 0.18));
        c = over(c, mix(base.rgb, vec3(1.0), 0.3), cover(band));
        c.a *= base.a;
#endif
    } else {
        c = base;
    }
    if (c.a <= 0.002) discard;
    o_color = c;
#endif
}
)";

}  // namespace

// Matching is exact and case sensitive, by a linear search through the table. Several names may
// share a shape and differ only in tint, as the petrol and diesel icons do, so a new colour of an
// existing picture needs just a new row, while a new picture also needs a SpriteShape value and a
// branch in the fragment shader.
SpriteLook LookForSprite(std::string_view name) {
    struct Entry {
        std::string_view name;
        SpriteLook look;
    };
    // Built once, on the first call. The names are views of string literals, so they stay valid
    // for the whole run. A white tint leaves the colour entirely to the image that uses the
    // sprite.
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
        {"arrow_down", {SpriteShape::ArrowDown, glm::vec4(1.0f)}},
        {"button_green", {SpriteShape::Button, {0.3f, 0.8f, 0.36f, 1.0f}}},
        {"button_gray", {SpriteShape::FlatButton, {0.6f, 0.62f, 0.66f, 1.0f}}},
        {"button_white", {SpriteShape::Button, glm::vec4(1.0f)}},
        {"icon_petrol", {SpriteShape::PumpBadge, {0.93f, 0.3f, 0.25f, 1.0f}}},
        {"icon_diesel", {SpriteShape::PumpBadge, {0.22f, 0.68f, 0.33f, 1.0f}}},
        {"icon_wash", {SpriteShape::DropBadge, {0.2f, 0.6f, 0.95f, 1.0f}}},
        {"icon_tyre", {SpriteShape::TyreBadge, {0.98f, 0.7f, 0.15f, 1.0f}}},
        {"icon_clock", {SpriteShape::ClockBadge, {0.55f, 0.4f, 0.9f, 1.0f}}},
        {"icon_car", {SpriteShape::CarBadge, {0.95f, 0.5f, 0.2f, 1.0f}}},
        {"icon_coins", {SpriteShape::CoinsBadge, {0.95f, 0.75f, 0.15f, 1.0f}}},
        {"icon_list", {SpriteShape::ListTile, {0.25f, 0.55f, 0.95f, 1.0f}}},
        {"icon_renovate", {SpriteShape::WrenchTile, {0.95f, 0.55f, 0.2f, 1.0f}}},
        {"icon_shop", {SpriteShape::ShopTile, {0.85f, 0.3f, 0.6f, 1.0f}}},
        {"lock", {SpriteShape::Lock, glm::vec4(1.0f)}},
        {"close", {SpriteShape::Close, {0.85f, 0.27f, 0.25f, 1.0f}}},
        {"check", {SpriteShape::Check, {0.3f, 0.8f, 0.36f, 1.0f}}},
        {"hand_up", {SpriteShape::PointerUp, {1.0f, 1.0f, 1.0f, 0.85f}}},
        {"hand_down", {SpriteShape::PointerDown, {1.0f, 1.0f, 1.0f, 0.85f}}},
        {"red_dot", {SpriteShape::Alert, {0.9f, 0.2f, 0.2f, 1.0f}}},
        {"level_badge", {SpriteShape::LevelBadge, {1.0f, 0.82f, 0.2f, 1.0f}}},
    };
    for (const Entry& e : table) {
        if (e.name == name) return e.look;
    }
    // An unknown name is no error: it gives the default look, a white rectangle, so a misspelt
    // sprite shows up as a plain block in the image's colour.
    return {};
}

// This split has to agree with the #if FAMILY sections of the fragment shader. A shape sent to a
// program that lacks its branch falls through to the last else there and comes out as a plain
// filled rectangle.
int SpriteBatch::FamilyOf(const Quad& q) {
    switch (q.shape) {
        case SpriteShape::Rect:
        case SpriteShape::Pill:
        case SpriteShape::Circle:
            // Only program 2 contains the radial test. In program 0 a circle with fill method 3
            // and amount 0.25 would be drawn whole instead of showing its upper right quarter.
            return q.fillMethod == 3 ? 2 : 0;  // radial fills are worked out with the pictograms
        case SpriteShape::Glyph:
            return 1;
        // A new shape lands here unless it is listed above, so its shader branch belongs inside
        // the FAMILY == 2 sections.
        default:
            return 2;
    }
}

// Needs a current GL context. It returns false with the message in `error` as soon as one program
// fails to build; programs built before that stay in programs_, and the destructor deletes them.
// The buffers and the vertex array are made only after all the programs have linked.
bool SpriteBatch::Init(std::string& error) {
    // A software rasteriser runs every branch of a shader for every pixel, so the panels
    // and letters that cover most of the screen get programs of their own without the
    // pictograms' code.
    for (int k = 0; k < kFamilies; ++k) {
        Program& p = programs_[k];
        // One source gives all the variants: k = 1 inserts "#define FAMILY 1" right after the
        // #version line, and the preprocessor then keeps only the letter code. The string is held
        // in a local variable because BuildProgram is given a bare pointer into it.
        const std::string fragment = WithDefines(kFragment, "#define FAMILY " + std::to_string(k) + "\n");
        p.id = BuildProgram(kVertex, fragment.c_str(), error);
        if (!p.id) return false;
        p.viewProj = glGetUniformLocation(p.id, "u_viewProj");
        // A variant that never samples the font may have this uniform optimised away. The location
        // is then -1, which glUniform1i silently ignores, so Flush needs no special case.
        p.font = glGetUniformLocation(p.id, "u_font");
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array must be bound before the attributes and the index buffer are set up, since
    // it is what records them. Flush then has only this one object to bind to get the whole layout
    // back.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The indices follow the same pattern for every quad, so they are written once for the largest
    // batch, and a smaller batch simply uses the front part of them.
    std::vector<uint16_t> idx;
    idx.reserve(6 * kMaxQuads);
    for (int q = 0; q < kMaxQuads; ++q) {
        // The largest index is 8191 * 4 + 3 = 32767, which fits 16 bits. Raising kMaxQuads above
        // 16384 would overflow and need a wider index type here and in glDrawElements.
        auto b = static_cast<uint16_t>(q * 4);
        // Two triangles, 0-1-2 and 0-2-3, share the diagonal from lower left to upper right. Quad
        // 1 gets 4, 5, 6, 4, 6, 7. This relies on Add writing the corners in the order of
        // Quad::corners.
        idx.insert(idx.end(), {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                               static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
    // glVertexAttribPointer takes the buffer bound to GL_ARRAY_BUFFER at the time of the call, so
    // vbo_ has to be bound by now. With a buffer bound, the pointer argument is read as a byte
    // offset into it.
    auto attr = [](GLuint loc, int n, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    };
    // Each count must equal the length of the array in Vertex: 3 + 2 + 2 + 4 + 4 + 2 = 17 floats.
    // A field added to Vertex needs a line here and an input in the vertex shader.
    attr(0, 3, offsetof(Vertex, pos));
    attr(1, 2, offsetof(Vertex, local));
    attr(2, 2, offsetof(Vertex, half));
    attr(3, 4, offsetof(Vertex, color));
    attr(4, 4, offsetof(Vertex, params));
    attr(5, 2, offsetof(Vertex, uv));
    // Unbound so that an index buffer bound later by other code does not replace ibo_ in this
    // vertex array.
    glBindVertexArray(0);
    // Room for 1024 quads to begin with; the vector grows if a batch is larger and keeps its
    // capacity when cleared, so later batches seldom allocate.
    verts_.reserve(4 * 1024);
    return true;
}

// The GL context must still be current here. Names that were never created are 0 and are skipped,
// so this also works after a failed Init or when Init was never called.
SpriteBatch::~SpriteBatch() {
    for (const Program& p : programs_) {
        if (p.id) glDeleteProgram(p.id);
    }
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Drops pending quads without drawing them, so Flush the previous batch first. The matrix and font
// texture stay in use for every draw until the next Begin, including the ones Add triggers. The
// drawCalls counter is not reset here and keeps counting across batches.
void SpriteBatch::Begin(const glm::mat4& viewProjection, GLuint fontTexture) {
    viewProj_ = viewProjection;
    font_ = fontTexture;
    verts_.clear();
}

// Copies the quad into four vertices, so the caller may reuse or change it straight away. Nothing
// reaches the screen until a Flush.
void SpriteBatch::Add(const Quad& q) {
    const int family = FamilyOf(q);
    // Both tests come before the quad is stored: a full batch holds 8192 quads, or 32768 vertices,
    // as many as the index buffer covers. A change of program also ends the run, so rectangle,
    // letter, rectangle costs three draws, while two rectangles and then a letter cost two.
    // Grouping quads by program where the order allows it saves draws.
    if (verts_.size() >= 4 * static_cast<size_t>(kMaxQuads) || (!verts_.empty() && family != family_)) Flush();
    // Set only after the Flush above, which still has to draw the older quads with the old
    // program.
    family_ = family;
    // Positions from the quad's centre with y up, in the same corner order as Quad::corners. The
    // shader compares them with `half`, so half size and corner radius must share one unit,
    // whatever the size of the corners in the world.
    const glm::vec2 local[4] = {{-q.half.x, -q.half.y}, {q.half.x, -q.half.y}, {q.half.x, q.half.y}, {-q.half.x, q.half.y}};
    // uv0 belongs to the upper left, so the lower corners take uv1.y. With uv0 = (0, 0) and uv1 =
    // (0.1, 0.2), the lower left corner gets (0, 0.2).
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
        // Sent as a float with the other parameters. The shader adds 0.5 and truncates, so 7
        // becomes 7.5 and then 7 even if interpolation returns slightly less than 7.
        v.params[0] = static_cast<float>(q.shape);
        // For a Rect the shader limits this to the smaller half size: half (50, 20) with radius 30
        // is drawn with radius 20. For a Glyph it is the field value at which the letter's edge
        // lies.
        v.params[1] = q.radius;
        v.params[2] = static_cast<float>(q.fillMethod);
        // The quad keeps its full size, and the shader discards the pixels beyond the fill, so the
        // outline is cut off rather than squeezed. With half width 50, method 1 and amount 0.25,
        // pixels from x = -50 to -25 remain.
        v.params[3] = q.fillAmount;
        v.uv[0] = uv[i].x;
        v.uv[1] = uv[i].y;
        verts_.push_back(v);
    }
}

// Draws the pending quads with the program chosen by the last Add, then empties the list. The
// matrix and font are kept, so adding can go on without another Begin. Blending and depth testing
// are not set here: whatever state is current applies, and the shader's colour is not
// premultiplied by its alpha.
void SpriteBatch::Flush() {
    // Makes an extra Flush harmless; it neither issues an empty draw nor counts one.
    if (verts_.empty()) return;
    const Program& p = programs_[family_];
    glUseProgram(p.id);
    // Uniforms belong to a program, so the matrix is set after glUseProgram and again for each
    // draw. glm stores its matrices by column as GL expects, hence no transpose.
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_);
    // The sampler is given the texture unit's number, which must match GL_TEXTURE0 above, not the
    // texture's own name.
    glUniform1i(p.font, 0);
    glBindVertexArray(vao_);
    // Binding the vertex array does not restore the GL_ARRAY_BUFFER binding, so the upload needs
    // this. The attributes refer to the buffer by name and remain valid when its storage is
    // replaced.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A new store of just the size needed: this draw never waits on the last one, and a
    // few quads do not copy a whole batch's worth.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
    // Four vertices make six indices: 3 quads are 12 vertices and 18 indices. The null pointer
    // means the start of the index buffer held by the vertex array.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(verts_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls;
    glBindVertexArray(0);
    // Without this the same quads would be drawn again by the next Flush.
    verts_.clear();
}

}  // namespace render
