/*
 * Draws a 3D scene through OpenGL ES in instanced batches, with sprites and particles on top. Init
 * picks shader variants from the quality settings and packs the mesh library into shared buffers.
 * Per frame, Begin must come first: it sorts live components into batches, see-through parts,
 * sprites and cameras, uploads the instances and fills the shadow map if there is one. Draw then
 * renders the cameras. For partial redraws, Describe goes between the two: it records a window box
 * per item, which Draw uses to replay what touches a given box. Those paths share uploaded_, whose
 * slots batches and boxes index.
 */
#include "render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <map>

#include "render/Frustum.h"
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/rendering/Light.h"
#include "engine/rendering/MeshRenderer.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/SpriteRenderer.h"
#include "render/RedrawAreas.h"
#include "render/Shader.h"
#include "render/UiRendererTiles.h"
#include "render/SpriteBatch.h"

namespace render {

namespace {

// When a kind is drawn: 0 what stands up, 1 what lies on the ground (slabs, roads),
// 2 the lawn under everything.
// The plane flattened shadows lie on: just over the slabs, lots and lanes (6 cm at most).
constexpr float kGroundShadowY = 0.07f;

// The highest world height of a mesh's bounds placed by `model`.
float WorldTop(const glm::mat4& model, const engine::Mesh& mesh) {
    // Works on centre and half extents, so rotation needs no eight-corner loop: the absolute
    // values pick the corner that ends up highest. With a y scale of 2, a y offset of 1 and bounds
    // from 0 to 1 in y, that is 1 + 2 * 0.5 + 2 * 0.5 = 3.
    const glm::vec3 mid = (mesh.boundsMin + mesh.boundsMax) * 0.5f, h = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
    return model[3].y + model[0].y * mid.x + model[1].y * mid.y + model[2].y * mid.z + std::abs(model[0].y) * h.x +
           std::abs(model[1].y) * h.y + std::abs(model[2].y) * h.z;
}

// The result is the pass in which DrawCamera draws the kind. The modulo folds the indices of
// coarse cuts back onto their mesh kind, so both cuts land in the same pass. In the last line the
// || binds before the ?:, so road pieces and boxes give 1.
int GroundLayer(int kind) {
    auto k = static_cast<engine::MeshKind>(kind % static_cast<int>(engine::MeshKind::Count));
    if (k == engine::MeshKind::Plane) return 2;
    return k == engine::MeshKind::RoadPiece || k == engine::MeshKind::Box ? 1 : 0;
}


// One source for two kinds of lighting, picked by VERTEX_LIGHTING, which has to be defined before
// compiling. The #version must be the very first line in GLSL ES, hence no line break after the
// opening bracket. Locations 0 and 1 are fed per vertex and 2 to 7 per instance; they must agree
// with the arrays set up in Init and BindInstances. a_params.y above 0.5 marks an unlit material.
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_m0;
layout(location = 3) in vec4 a_m1;
layout(location = 4) in vec4 a_m2;
layout(location = 5) in vec4 a_m3;
layout(location = 6) in vec4 a_color;
layout(location = 7) in vec4 a_params;
uniform mat4 u_viewProj;
#if VERTEX_LIGHTING
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambSky;
uniform vec3 u_ambGround;
uniform vec3 u_viewDir;
uniform vec2 u_fog;
out vec4 v_color;  // lit, before fog
out float v_fog;   // 0 at the fog's start, 1 at its end
#else
uniform mat4 u_lightViewProj;
uniform float u_normalOffset;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_mat;
out vec3 v_shadow;
#endif
void main() {
    mat4 m = mat4(a_m0, a_m1, a_m2, a_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    // The cofactor matrix turns normals as the inverse transpose does, up to a scale that
    // normalize() removes, for a fraction of the work; the determinant's sign keeps them
    // pointing out of mirrored objects.
    mat3 a = mat3(m);
    mat3 cof = mat3(cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1]));
    float det = dot(a[0], cof[0]);
    vec3 n = normalize(cof * a_normal) * (det < 0.0 ? -1.0 : 1.0);
#if VERTEX_LIGHTING
    gl_Position = u_viewProj * w;
    vec3 col = a_color.rgb;
    if (a_params.y < 0.5) {
        vec3 l = -u_lightDir;
        // Towards the eye along the view's axis, not from each corner: a ground quad's far
        // corners would see it edge on and brighten the whole quad with rim light.
        vec3 v = -u_viewDir;
        vec3 ambient = mix(u_ambGround, u_ambSky, n.y * 0.5 + 0.5);
        col *= ambient + u_lightColor * max(dot(n, l), 0.0);
        float rim = 1.0 - max(dot(n, v), 0.0);
        rim *= rim;
        col += u_ambSky * (rim * rim * 0.12);
    }
    v_color = vec4(col, a_color.a);
    // By depth along the view rather than distance: it is linear across a triangle, so
    // the large ground quads fog right with only their corners worked out.
    v_fog = (gl_Position.w - u_fog.x) / (u_fog.y - u_fog.x);
#else
    v_world = w.xyz;
    v_normal = n;
    v_color = a_color;
    v_mat = a_params.xy;
    // Looking the shadow up a little off the surface keeps flat ground free of acne.
    vec4 s = u_lightViewProj * vec4(w.xyz + n * u_normalOffset, 1.0);
    v_shadow = s.xyz / s.w * 0.5 + 0.5;
    gl_Position = u_viewProj * w;
#endif
}
)";

// Counterpart of the vertex source, built with the same defines so that the in and out variables
// match. The vertex-lit branch writes out the smoothstep curve by hand: halfway through the fog f
// = 0.5 gives 0.5 * 0.9 = 0.45 fog colour, and full fog still leaves a tenth of the surface
// colour. Points outside the shadow map's box count as lit, so missing coverage shows as no shadow
// rather than a dark border.
const char* kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
#if VERTEX_LIGHTING
in vec4 v_color;
in float v_fog;
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
#if FOG
    float f = clamp(v_fog, 0.0, 1.0);
    o_color = vec4(mix(v_color.rgb, u_fogColor, f * f * (3.0 - 2.0 * f) * 0.9), v_color.a);
#else
    o_color = v_color;
#endif
}
#else
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_mat;
in vec3 v_shadow;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambSky;
uniform vec3 u_ambGround;
uniform vec3 u_eye;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowStrength;
uniform float u_shadowTexel;
uniform int u_shadowOn;
out vec4 o_color;

float Shadow() {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    if (u_shadowOn == 0) return 1.0;
    vec3 s = v_shadow;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float z = s.z - 0.0005;
#if SHADOW_TAPS == 1
    // One filtered tap blends 2x2 texels: hard-ish edges, a quarter of the lookups.
    return texture(u_shadowMap, vec3(s.xy, z));
#else
    // Four filtered taps (each one already blends 2x2 texels) give soft enough edges.
    vec2 o = vec2(0.5, -0.5) * u_shadowTexel;
    float sum = texture(u_shadowMap, vec3(s.xy + o.xx, z)) + texture(u_shadowMap, vec3(s.xy + o.yy, z)) +
                texture(u_shadowMap, vec3(s.xy + o.xy, z)) + texture(u_shadowMap, vec3(s.xy + o.yx, z));
    return sum * 0.25;
#endif
#endif
}

void main() {
    vec3 base = v_color.rgb;
    vec3 col;
    if (v_mat.y > 0.5) {
        col = base;
    } else {
        vec3 n = normalize(v_normal);
        vec3 l = -u_lightDir;
        vec3 v = normalize(u_eye - v_world);
        float ndl = max(dot(n, l), 0.0);
        float lit = 1.0 - u_shadowStrength * (1.0 - Shadow());
        vec3 ambient = mix(u_ambGround, u_ambSky, n.y * 0.5 + 0.5);
        col = base * (ambient + u_lightColor * ndl * lit);
#if SHADOW_TAPS > 1
        // Highlights on paint and glass; a software renderer pays for them on every pixel
        // whatever its gloss, so the single-tap level goes without.
        float gloss = v_mat.x;
        if (gloss > 0.0) {
            vec3 h = normalize(l + v);
            float spec = pow(max(dot(n, h), 0.0), mix(12.0, 90.0, gloss)) * gloss * 0.55;
            col += u_lightColor * spec * lit;
        }
#endif
        // A soft sky-coloured rim keeps shapes readable against each other.
        float rim = 1.0 - max(dot(n, v), 0.0);
        rim *= rim;
        col += u_ambSky * (rim * rim * 0.12);
    }
    float d = length(u_eye - v_world);
    col = mix(col, u_fogColor, smoothstep(u_fog.x, u_fog.y, d) * 0.9);
    o_color = vec4(col, v_color.w);
}
#endif
)";

// Only casters reach this pass: each batch lists its casters first.
const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 a_m0;
layout(location = 3) in vec4 a_m1;
layout(location = 4) in vec4 a_m2;
layout(location = 5) in vec4 a_m3;
uniform mat4 u_lightViewProj;
void main() {
    gl_Position = u_lightViewProj * (mat4(a_m0, a_m1, a_m2, a_m3) * vec4(a_pos, 1.0));
}
)";

// Depth is written without the shader's help, and the shadow framebuffer has no colour attachment,
// so there is nothing to output.
const char* kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Without a shadow map: what casts is flattened along the light onto the ground and
// multiplies what is there by the shade a shadowed ground has. Exact for the ground, which
// is nearly all a shadow falls on in this top-down view.
const char* kGroundShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 a_m0;
layout(location = 3) in vec4 a_m1;
layout(location = 4) in vec4 a_m2;
layout(location = 5) in vec4 a_m3;
uniform mat4 u_viewProj;
uniform vec3 u_lightDir;
uniform float u_groundY;
void main() {
    vec4 w = mat4(a_m0, a_m1, a_m2, a_m3) * vec4(a_pos, 1.0);
    // Down the light to the ground; what is already below it drops straight.
    float t = min((w.y - u_groundY) / u_lightDir.y, 0.0);
    vec3 p = w.xyz - u_lightDir * t;
    gl_Position = u_viewProj * vec4(p.x, u_groundY, p.z, 1.0);
}
)";

// The colour is a factor, not paint: GroundShadows sets a blend that multiplies the pixel already
// there by u_shade.
const char* kGroundShadowFragment = R"(#version 300 es
precision mediump float;
uniform vec4 u_shade;
out vec4 o_color;
void main() { o_color = u_shade; }
)";

// A small integer hash: the same burst scatters the same way every frame.
uint32_t Hash(uint32_t x) {
    // Every step can be undone (xor with a shifted copy, multiplication by an odd number), so
    // different inputs keep different outputs. Zero maps to zero, which is why Unit adds a
    // constant before hashing.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// Steps the state and returns a number from 0 to 1, both ends included. 24 bits are kept because a
// float holds integers of that size exactly. As the state moves on with each call, the order of
// calls decides which value goes where.
float Unit(uint32_t& state) {
    state = Hash(state + 0x9e3779b9U);
    return static_cast<float>(state & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Expects a unit vector. The helper axis switches to x when v is nearly vertical, since a cross
// product with a parallel axis is zero and cannot be normalised. For v = (0, 1, 0) the result is
// (0, 0, -1).
glm::vec3 AnyPerpendicular(glm::vec3 v) {
    glm::vec3 a = std::abs(v.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    return glm::normalize(glm::cross(v, a));
}

}  // namespace

// Needs a current GL context. On failure it returns false as soon as a program does not build,
// with the reason in error; what was made up to then is left to the destructor. A shadow
// framebuffer that cannot be completed is not a failure.
bool SceneRenderer::Init(const QualitySettings& q, std::string& error) {
    shadowSize_ = std::max(q.shadowMapSize, 0);
    // Zero or fewer taps mean no shadow map, 1 stays 1, and anything higher becomes 4, the counts
    // the fragment shader has code for.
    int shadowTaps = shadowSize_ == 0 ? 0 : q.shadowTaps <= 0 ? 0 : q.shadowTaps == 1 ? 1 : 4;
    // A map that nobody samples is not worth filling, so no taps also means no map. From here on
    // shadowSize_ alone tells whether there is one.
    if (shadowTaps == 0) shadowSize_ = 0;
    vertexLighting_ = !q.pixelLighting;
    // The two shadow methods exclude each other: a shadow map wins, and both use the one
    // shadowProgram_.
    groundShadows_ = q.groundShadows && shadowSize_ == 0;
    coarseMeshes_ = q.coarseMeshes;
    const std::string defines = "#define SHADOW_TAPS " + std::to_string(shadowTaps) + "\n#define VERTEX_LIGHTING " +
                                std::to_string(vertexLighting_ ? 1 : 0) + "\n#define FOG 1\n";
    const std::string vertex = WithDefines(kMeshVertex, defines);
    const std::string fragment = WithDefines(kMeshFragment, defines);
    meshProgram_ = BuildProgram(vertex.c_str(), fragment.c_str(), error);
    if (!meshProgram_) return false;
    // One second program either way: the depth-only pass into the shadow map, or the
    // flattened casters over the ground.
    if (groundShadows_) {
        shadowProgram_ = BuildProgram(kGroundShadowVertex, kGroundShadowFragment, error);
        if (!shadowProgram_) return false;
        // The locations are filled in by position, so this order must follow the fields of
        // uGround_.
        uGround_ = {glGetUniformLocation(shadowProgram_, "u_viewProj"), glGetUniformLocation(shadowProgram_, "u_lightDir"),
                    glGetUniformLocation(shadowProgram_, "u_groundY"), glGetUniformLocation(shadowProgram_, "u_shade")};
    } else if (shadowSize_ > 0) {
        shadowProgram_ = BuildProgram(kShadowVertex, kShadowFragment, error);
        if (!shadowProgram_) return false;
    }
    // Per-pixel light with no shadow map: a flat face comes out the same lit at its corners
    // (its normal is one, and the view's fog starts past the ground it shows), for a
    // fraction of the work a pixel.
    if (!vertexLighting_ && shadowSize_ == 0) {
        // Asks for vertex lighting whatever the main program uses. Nothing is lost by zero taps,
        // since this program exists only where there is no shadow map.
        const std::string flatDefines = "#define SHADOW_TAPS 0\n#define VERTEX_LIGHTING 1\n#define FOG 1\n";
        const std::string fv = WithDefines(kMeshVertex, flatDefines), ff = WithDefines(kMeshFragment, flatDefines);
        flatProgram_ = BuildProgram(fv.c_str(), ff.c_str(), error);
        if (!flatProgram_) return false;
    }
    // The vertex-lit program less its fog, for views that show none (the usual one looks
    // down on the site from well inside the fog's start): the same pixels for about a
    // tenth less work each on a software renderer, where a branch on a uniform cost more
    // than the fog it spared.
    if (vertexLighting_ || flatProgram_) {
        // Differs from the vertex-lit variant in FOG alone, so the two can be swapped from one
        // frame to the next. Only ViewOf's test that the view ends before the fog begins makes
        // that swap invisible.
        const std::string unfoggedDefines = "#define SHADOW_TAPS 0\n#define VERTEX_LIGHTING 1\n#define FOG 0\n";
        const std::string uv = WithDefines(kMeshVertex, unfoggedDefines), uf = WithDefines(kMeshFragment, unfoggedDefines);
        unfoggedProgram_ = BuildProgram(uv.c_str(), uf.c_str(), error);
        if (!unfoggedProgram_) return false;
    }
    // A uniform that a variant leaves out gives location -1, and GL ignores values set there.
    // DrawCamera can therefore set the whole list on whichever program it uses. The order must
    // follow the fields of Uniforms.
    auto uniforms = [](GLuint program) {
        auto loc = [&](const char* n) { return glGetUniformLocation(program, n); };
        return Uniforms{loc("u_viewProj"), loc("u_lightViewProj"), loc("u_lightDir"), loc("u_lightColor"), loc("u_ambSky"),
                        loc("u_ambGround"), loc("u_eye"), loc("u_fogColor"), loc("u_fog"), loc("u_shadowMap"),
                        loc("u_shadowStrength"), loc("u_shadowTexel"), loc("u_shadowOn"), loc("u_normalOffset"), loc("u_viewDir")};
    };
    u_ = uniforms(meshProgram_);
    if (flatProgram_) uFlat_ = uniforms(flatProgram_);
    if (unfoggedProgram_) uUnfogged_ = uniforms(unfoggedProgram_);
    if (shadowProgram_ && !groundShadows_) uShadowViewProj_ = glGetUniformLocation(shadowProgram_, "u_lightViewProj");

    // Every library mesh in one vertex and one index buffer; indices already point at
    // their mesh's vertices (GL ES 3.0 has no base vertex).
    std::vector<engine::Vertex> verts;
    std::vector<uint32_t> indices;
    // Full cuts take indices 0 to kKinds - 1 and coarse cuts the next kKinds, so adding kKinds to
    // a kind selects its coarse version. The other per-mesh tables use the same numbering.
    for (int k = 0; k < (coarseMeshes_ ? 2 : 1) * kKinds; ++k) {
        const engine::Mesh& m = engine::MeshLibrary::Get(static_cast<engine::MeshKind>(k % kKinds),
                                                         k < kKinds ? engine::MeshDetail::Full : engine::MeshDetail::Coarse);
        // Taken before the vertices are appended: with 24 vertices already stored, this mesh's
        // index 3 must become 27.
        auto base = static_cast<uint32_t>(verts.size());
        verts.insert(verts.end(), m.vertices.begin(), m.vertices.end());
        auto& ranges = ranges_[static_cast<size_t>(k)];
        for (const engine::SubMesh& s : m.submeshes) {
            // Flat means that the three corners of each triangle share exactly the same normal, so
            // light worked out at the corners equals light worked out per pixel. One rounded
            // triangle is enough to make the whole submesh smooth.
            bool flat = true;
            for (uint32_t i = 0; i + 2 < s.indexCount && flat; i += 3) {
                const glm::vec3& n = m.vertices[m.indices[s.firstIndex + i]].normal;
                flat = glm::all(glm::equal(n, m.vertices[m.indices[s.firstIndex + i + 1]].normal)) &&
                       glm::all(glm::equal(n, m.vertices[m.indices[s.firstIndex + i + 2]].normal));
            }
            // Pushed together with the range below, so flat_ and ranges_ stay in step by submesh
            // index.
            flat_[static_cast<size_t>(k)].push_back(flat);
            ranges.push_back({static_cast<uint32_t>(indices.size()), s.indexCount});
            for (uint32_t i = 0; i < s.indexCount; ++i) indices.push_back(base + m.indices[s.firstIndex + i]);
        }
        // Flattened, a shape casts no more than its outline: those shadows come from its
        // hull, the same for the full and the coarse cut.
        auto& shadowRanges = shadowRanges_[static_cast<size_t>(k)];
        // The full cuts come first in the loop, so the ranges copied here are already filled. No
        // extra vertices or indices are stored for the coarse cut's shadow.
        if (groundShadows_ && k >= kKinds) {
            shadowRanges = shadowRanges_[static_cast<size_t>(k - kKinds)];
            continue;
        }
        const engine::Mesh& sm =
            groundShadows_ ? engine::MeshLibrary::Get(static_cast<engine::MeshKind>(k), engine::MeshDetail::Hull) : m;
        // When the shadow shape is the mesh itself, its vertices were appended above and base
        // still points at them. Only a separate hull has to be added, with a base of its own.
        if (&sm != &m) {
            base = static_cast<uint32_t>(verts.size());
            verts.insert(verts.end(), sm.vertices.begin(), sm.vertices.end());
        }
        // The shadow passes need positions only. Flat faces give every corner its own
        // vertex for its normal; pointing each index at the first vertex in the same place
        // lets the vertex cache shade a corner once for all its faces: a third to a half
        // of the vertices.
        std::map<std::array<float, 3>, uint32_t> first;
        std::vector<uint32_t> same(sm.vertices.size());
        // emplace keeps the entry that is already there and hands it back, so each vertex maps to
        // the first one at its position. If vertices 0, 5 and 9 share a corner, all three map to
        // 0. The comparison is exact: corners a rounding error apart stay separate.
        for (size_t v = 0; v < sm.vertices.size(); ++v) {
            const glm::vec3& p = sm.vertices[v].position;
            same[v] = first.emplace(std::array<float, 3>{p.x, p.y, p.z}, static_cast<uint32_t>(v)).first->second;
        }
        for (const engine::SubMesh& s : sm.submeshes) {
            shadowRanges.push_back({static_cast<uint32_t>(indices.size()), s.indexCount});
            // Goes through same[] first and adds base afterwards, because same[] holds positions
            // within the mesh. The vertices themselves are not removed, so the lit pass keeps its
            // normals.
            for (uint32_t i = 0; i < s.indexCount; ++i) indices.push_back(base + same[sm.indices[s.firstIndex + i]]);
        }
    }
    // A coarse cut is used only where it saves a good share of a kind's triangles: each
    // kind drawn both ways is one more draw call.
    for (int k = 0; k < kKinds; ++k) {
        // Counts indices, three to a triangle; for the ratio below that makes no difference.
        auto tris = [&](int mesh) {
            uint32_t n = 0;
            for (const Range& r : ranges_[static_cast<size_t>(mesh)]) n += r.count;
            return n;
        };
        // True when the coarse cut has under 80% of the full cut's indices: against 300, 237
        // passes (1185 < 1200) and 240 does not (1200 < 1200). coarseMeshes_ has to be tested
        // first, since without coarse cuts their count is 0 and would look like a perfect saving.
        coarseWorth_[static_cast<size_t>(k)] = coarseMeshes_ && tris(k + kKinds) * 5 < tris(k) * 4;
    }
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(engine::Vertex)), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo_);
    glGenBuffers(1, &instanceVbo_);

    // Both vertex arrays get the same layout but are kept apart, so the pointers BindInstances
    // writes for a shadow pass do not disturb those of the lit pass.
    for (GLuint* vao : {&vao_, &shadowVao_}) {
        glGenVertexArrays(1, vao);
        glBindVertexArray(*vao);
        // The index buffer binding is stored in the vertex array, so it has to be made while that
        // array is bound. The plain array buffer binding is not: it is captured by each
        // glVertexAttribPointer call.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(engine::Vertex), reinterpret_cast<const void*>(offsetof(engine::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(engine::Vertex), reinterpret_cast<const void*>(offsetof(engine::Vertex, normal)));
        // The four matrix columns, the colour and the parameters step once per instance instead of
        // once per vertex. Their pointers are left unset here; BindInstances must supply them
        // before a draw.
        for (GLuint a = 2; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    // The index data goes in through vao_, which has ibo_ attached. shadowVao_ refers to the same
    // buffer and sees the data too.
    glBindVertexArray(vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    // Unbound so that a later index buffer binding elsewhere cannot replace the one stored in
    // vao_.
    glBindVertexArray(0);

    // One list per mesh cut and submesh, at kind * kMaxSub + sub. Upload divides by kMaxSub to get
    // both numbers back.
    byBatch_.resize(static_cast<size_t>(2 * kKinds) * kMaxSub);
    if (shadowSize_ == 0) return true;  // no shadow map at this level
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Turns a texture lookup into a depth comparison, which sampler2DShadow requires. It yields 1
    // where the tested depth is at most the stored one, that is, where the light reaches.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    GLenum none = GL_NONE;
    // With depth as the sole attachment there is no colour buffer to draw to or read from, so both
    // are switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        // The scene still draws, only without shadows.
        glDeleteFramebuffers(1, &shadowFbo_);
        // ShadowPass checks for this zero and returns early, leaving shadowsOn_ false, which makes
        // the shader treat everything as lit.
        shadowFbo_ = 0;
    }
    return true;
}

// Has to run while the GL context is still current. Zero handles are skipped, so it also cleans up
// after an Init that stopped halfway.
SceneRenderer::~SceneRenderer() {
    if (meshProgram_) glDeleteProgram(meshProgram_);
    if (flatProgram_) glDeleteProgram(flatProgram_);
    if (unfoggedProgram_) glDeleteProgram(unfoggedProgram_);
    if (shadowProgram_) glDeleteProgram(shadowProgram_);
    GLuint buffers[] = {vbo_, ibo_, instanceVbo_};
    for (GLuint b : buffers) {
        if (b) glDeleteBuffers(1, &b);
    }
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (shadowVao_) glDeleteVertexArrays(1, &shadowVao_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (!boxVbos_.empty()) glDeleteBuffers(static_cast<GLsizei>(boxVbos_.size()), boxVbos_.data());
}

// Rebuilds the frame's lists in one walk over the live components. See-through instances go
// straight into uploaded_ and keep their slots; solid ones wait in byBatch_ until Upload appends
// them. The collected pointers belong to the runtime and are good for this frame only.
void SceneRenderer::Collect(engine::Runtime& rt, float aspect) {
    // With one camera, what lies well outside its view is left out: most of the scenery
    // around the site is off screen at any time. The margin keeps what may cast a shadow
    // into view.
    // Flattened shadows reach less far past their casters than the shadow map's box.
    const float shadowMargin = groundShadows_ ? 4.0f : 10.0f;
    culled_ = 0;
    coarse_ = 0;
    const auto& cams = engine::Camera::allCameras();
    // With several cameras, culling for one would remove objects that another still sees.
    const bool cull = cams.size() == 1 && cams.front()->isActiveAndEnabled();
    std::array<glm::vec4, 6> planes{};
    if (cull) planes = FrustumPlanes(cams.front()->ProjectionMatrix(aspect) * cams.front()->ViewMatrix());
    // Tests a bounding sphere, with half the bounds' diagonal stretched by the largest axis scale,
    // so rotation cannot make it too small. A unit cube scaled by 2 has radius 0.87 * 2 = 1.73,
    // plus the margin.
    auto inView = [&](const glm::mat4& model, const engine::Mesh& mesh) {
        glm::vec3 centre = glm::vec3(model * glm::vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1.0f));
        glm::vec3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
        float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
        float radius = glm::length(half) * scale + shadowMargin;
        return SphereInFrustum(planes, centre, radius);
    };
    // Clears the lists but keeps their memory for the next frame. The caster counts must be reset
    // along with them, since they describe a prefix of each list.
    for (auto& b : byBatch_) b.clear();
    casters_.assign(byBatch_.size(), 0);
    seeThrough_.clear();
    cameras_.clear();
    spriteRenderers_.clear();
    particles_.clear();
    light_ = nullptr;
    lawnFound_ = false;
    lawnArea_ = 0;
    uploaded_.clear();
    // The coarse cuts leave out faces turned to the ground and parts hidden under others:
    // right only for what stands upright, seen from well above (26 degrees or more, where
    // the main view looks at least 29 degrees down).
    const bool coarse = coarseMeshes_ && cull;
    glm::vec3 eye(0.0f);
    if (coarse) eye = cams.front()->transform().position();
    // Accepts meshes whose up axis is within about 11 degrees of vertical and that are not
    // mirrored. The distance runs to the far side of the mesh, where the view is shallowest. With
    // the eye 20 above the top and a radius of 5, a centre 30 away passes (20 > 17.5) and one 40
    // away fails (20 < 22.5).
    auto seenFromAbove = [&](const glm::mat4& model, const engine::Mesh& mesh) {
        const glm::vec3 up = glm::vec3(model[1]);
        if (up.y < 0.98f * glm::length(up) || glm::determinant(glm::mat3(model)) <= 0) return false;
        const glm::vec3 mid = (mesh.boundsMin + mesh.boundsMax) * 0.5f, h = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
        const glm::vec3 centre = glm::vec3(model * glm::vec4(mid, 1.0f));
        const float top = WorldTop(model, mesh);
        const float radius = glm::length(glm::vec3(model * glm::vec4(h, 0.0f)));
        const float across = glm::length(glm::vec2(eye.x - centre.x, eye.z - centre.z)) + radius;
        return eye.y - top > 0.5f * across;
    };
    for (engine::Component* c : rt.liveComponents()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* mr = dynamic_cast<engine::MeshRenderer*>(c)) {
            auto kind = static_cast<size_t>(mr->mesh);
            // Values outside the library's range are dropped, as they would index past the
            // per-kind tables.
            if (kind >= static_cast<size_t>(kKinds)) continue;
            glm::mat4 model = mr->transform().localToWorldMatrix();
            // The full cut's bounds serve for culling, height and sorting even if the coarse cut
            // is drawn, so switching cuts does not change those results.
            const engine::Mesh& fullMesh = engine::MeshLibrary::Get(mr->mesh);
            if (cull && !inView(model, fullMesh)) {
                ++culled_;
                continue;
            }
            if (coarse && coarseWorth_[kind] && seenFromAbove(model, fullMesh)) {
                kind += kKinds;
                ++coarse_;
            }
            bool casts = mr->castShadows;
            if (casts && groundShadows_) {
                // What lies on the ground would only darken itself once flattened.
                casts = WorldTop(model, fullMesh) > kGroundShadowY + 0.05f && GroundLayer(static_cast<int>(kind)) != 2 &&
                        mr->mesh != engine::MeshKind::RoadPiece;
            }
            const auto& ranges = ranges_[kind];
            // The second limit matters for the layout of byBatch_: a submesh index of kMaxSub or
            // more would land in the next kind's lists.
            for (size_t s = 0; s < ranges.size() && s < static_cast<size_t>(kMaxSub); ++s) {
                const engine::Material& mat = mr->MaterialFor(s);
                if (mat.color.w <= 0.001f) continue;  // fully clear: nothing to draw
                // The parameters are gloss, an unlit flag and a caster flag. The mesh shaders read
                // the first two; Describe reads the third to decide whether a shadow belongs in an
                // item's box.
                Instance inst{model, mat.color, {mat.glossiness, mat.unlit ? 1.0f : 0.0f, casts ? 1.0f : 0.0f, 0}};
                if (mat.color.w < 0.999f) {
                    const engine::Mesh& mesh = fullMesh;
                    glm::vec3 center = glm::vec3(model * glm::vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1.0f));
                    inst.params.z = 0;  // see-through parts cast no shadow
                    // The slot is the size before the push, so it points at this very instance.
                    // The depth stays 0 here because it depends on the camera; DrawCamera fills it
                    // in before sorting.
                    seeThrough_.push_back({static_cast<int>(kind), static_cast<int>(s), static_cast<uint32_t>(uploaded_.size()), center, 0});
                    uploaded_.push_back(inst);
                } else {
                    // With flattened shadows, the largest solid plane is held back as the lawn, to
                    // be drawn after everything solid or replaced by the clear colour. LawnAsClear
                    // and DrawCamera handle that single instance.
                    if (groundShadows_ && mr->mesh == engine::MeshKind::Plane && s == 0 && !casts) {
                        const float area = glm::length(glm::vec3(model[0])) * glm::length(glm::vec3(model[2]));
                        if (area > lawnArea_) {
                            // A larger plane pushes the earlier choice back into an ordinary
                            // batch. With areas 100, 400 and 50 in that order, the first and last
                            // end up in the batch and the 400 is the lawn. At equal size the
                            // earlier one stays.
                            if (lawnFound_) byBatch_[kind * kMaxSub].push_back(lawn_);
                            lawnFound_ = true;
                            lawnArea_ = area;
                            lawn_ = inst;
                            continue;
                        }
                    }
                    // Casters first, so the shadow pass draws a prefix of each batch.
                    auto& list = byBatch_[kind * kMaxSub + s];
                    list.push_back(inst);
                    if (casts) {
                        uint32_t& casters = casters_[kind * kMaxSub + s];
                        // The newcomer trades places with the first non-caster. From [C1, N1, N2]
                        // with one caster, adding C2 gives [C1, C2, N2, N1] with two. If there are
                        // no non-casters the swap is with itself and changes nothing.
                        std::swap(list[casters], list.back());
                        ++casters;
                    }
                }
            }
        } else if (auto* cam = dynamic_cast<engine::Camera*>(c)) {
            cameras_.push_back(cam);
        } else if (auto* l = dynamic_cast<engine::Light*>(c)) {
            // The first active light in the list lights the scene; further ones are ignored.
            if (!light_) light_ = l;
        } else if (auto* sr = dynamic_cast<engine::SpriteRenderer*>(c)) {
            spriteRenderers_.push_back(sr);
        } else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(c)) {
            if (ps->played()) particles_.push_back(ps);
        }
    }
    // Cameras with a lower depth draw first. A stable sort keeps equal ones in component order, so
    // they do not trade places between frames.
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });
}

// Runs after Collect, which has already put the see-through instances at the front of uploaded_.
// The solid batches follow and the lawn comes last; the existing slots must not move, because
// seeThrough_ refers to them.
void SceneRenderer::Upload() {
    batches_.clear();
    for (size_t i = 0; i < byBatch_.size(); ++i) {
        const auto& list = byBatch_[i];
        if (list.empty()) continue;
        // The start is read before the instances are appended. The caster count goes along so that
        // shadow passes can draw just the front of the range.
        batches_.push_back({static_cast<int>(i / kMaxSub), static_cast<int>(i % kMaxSub),
                            static_cast<uint32_t>(uploaded_.size()), static_cast<uint32_t>(list.size()), casters_[i]});
        uploaded_.insert(uploaded_.end(), list.begin(), list.end());
    }
    // Set even when there is no lawn, in which case it points one past the end. Test lawnFound_
    // before using it.
    lawnSlot_ = static_cast<uint32_t>(uploaded_.size());
    if (lawnFound_) uploaded_.push_back(lawn_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    size_t bytes = uploaded_.size() * sizeof(Instance);
    // Grows to at least double, so a slowly growing scene does not resize each frame: from 1000
    // bytes, a need of 1100 gives 2000 and a need of 5000 gives 5000.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // Asking for new storage with no data lets the driver hand out a fresh block instead of
    // waiting for draws that still read the old one. At least one byte is requested so that an
    // empty scene still has a buffer.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(instanceCapacity_, 1)), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uploaded_.data());
}

// GL ES 3.0 draws have no starting instance, so the attribute pointers are moved to it instead.
// They are written into whichever vertex array is bound, which must be one prepared by Init.
void SceneRenderer::BindInstances(uint32_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    size_t base = static_cast<size_t>(first) * sizeof(Instance);
    for (GLuint col = 0; col < 4; ++col) {
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, model) + col * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(base + offsetof(Instance, params)));
}

// Draws instances first to first + count - 1 of one submesh, with the program and vertex array the
// caller has set. The submesh must have a range in the table chosen by positionsOnly. An empty
// range or count issues no draw call and leaves the statistics alone, which is the usual case for
// batches without casters in a shadow pass.
void SceneRenderer::DrawBatch(int kind, int sub, uint32_t first, uint32_t count, FrameStats& stats, bool positionsOnly) {
    const Range& r = (positionsOnly ? shadowRanges_ : ranges_)[static_cast<size_t>(kind)][static_cast<size_t>(sub)];
    if (r.count == 0 || count == 0) return;
    BindInstances(first);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<size_t>(r.firstIndex) * sizeof(uint32_t)),
                            static_cast<GLsizei>(count));
    ++stats.drawCalls;
    stats.instances += static_cast<int>(count);
    stats.triangles += static_cast<int>(r.count / 3 * count);
}

void SceneRenderer::ShadowPass(const engine::Camera& view, float aspect, FrameStats& stats) {
    // Set first so that the early returns below leave shadows off, even if the previous frame had
    // them.
    shadowsOn_ = false;
    if (!light_ || !light_->shadows || !shadowFbo_) return;
    glm::vec3 dir = glm::normalize(light_->transform().forward());

    // Fit the light's box around what the camera sees of the ground, and a little above.
    const engine::Transform& ct = view.transform();
    glm::vec3 eye = ct.position();
    // The field of view is in degrees and vertical: the sideways part is multiplied by aspect
    // below.
    float tanHalf = std::tan(glm::radians(view.fieldOfView) * 0.5f);
    std::vector<glm::vec3> pts;
    for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
            glm::vec3 ray = glm::normalize(ct.forward() + ct.right() * (sx * tanHalf * aspect) + ct.up() * (sy * tanHalf));
            float reach = 90.0f;
            // A downward ray stops where it meets y = 0, at most 90 units out. From a height of
            // 30, a slope of -0.6 gives 50, while -0.2 would give 150 and is cut to 90. Level and
            // rising rays miss the ground and keep the 90.
            if (ray.y < -1e-3f) reach = std::min(reach, (eye.y - 0.0f) / -ray.y);
            glm::vec3 g = eye + ray * reach;
            pts.push_back(g);
            // The raised point makes room for objects standing at the edge of the view; the
            // near-plane point below takes in what is close to the eye.
            pts.push_back(g + glm::vec3(0, 6, 0));
            pts.push_back(eye + ray * view.nearClip);
        }
    }
    glm::vec3 center(0.0f);
    for (auto& p : pts) center += p;
    center /= static_cast<float>(pts.size());
    // lookAt breaks down when its up vector is parallel to the view direction, so a light shining
    // almost straight down uses z.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAt(center - dir * 100.0f, center, up);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (auto& p : pts) {
        glm::vec3 q = glm::vec3(lightView * glm::vec4(p, 1.0f));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // Whole texels, so the shadows hold still while the view pans.
    float extent = std::max(hi.x - lo.x, hi.y - lo.y);
    // One extent serves both axes, so a texel is square. An extent of 64 over 2048 texels gives
    // 0.03125 per texel, and a left edge of 10.05 then snaps down to 10.03125.
    float texel = extent / static_cast<float>(shadowSize_);
    lo.x = std::floor(lo.x / texel) * texel;
    lo.y = std::floor(lo.y / texel) * texel;
    // The far edges are worked out again from the snapped ones, which keeps the box exactly extent
    // wide and the texel size as computed.
    hi.x = lo.x + extent;
    hi.y = lo.y + extent;
    shadowTexelWorld_ = texel;
    // View space looks down negative z, so hi.z is the side nearest the light. The near plane is
    // moved 60 towards the light to catch casters outside the fitted points, and the far plane 20
    // beyond the last one.
    glm::mat4 proj = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z - 60.0f, -lo.z + 20.0f);
    lightViewProj_ = proj * lightView;

    // The shadow framebuffer and its viewport stay bound on return. Draw binds its own target and
    // DrawCamera sets its own viewport before drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    // Both sides of a face are drawn, so open meshes and mirrored objects cast whichever way they
    // are wound.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more so on steep faces, so that
    // surfaces do not shade themselves.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(uShadowViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    glBindVertexArray(shadowVao_);
    // Counted apart so that the instances are not added to the frame's total a second time; calls
    // and triangles are carried over below.
    FrameStats shadowStats;
    for (const Batch& b : batches_) DrawBatch(b.kind, b.sub, b.first, b.casters, shadowStats, true);
    stats.drawCalls += shadowStats.drawCalls;
    stats.triangles += shadowStats.triangles;
    stats.shadowTriangles += shadowStats.triangles;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    shadowsOn_ = true;
}

// Has to follow the solid geometry and the lawn, because it darkens what is already in the colour
// buffer, and come before the see-through parts. It relies on DrawCamera having cleared the
// stencil to 0 and left depth testing on, which hides shadows behind nearer objects.
void SceneRenderer::GroundShadows(const glm::mat4& viewProj, FrameStats& stats) {
    if (!groundShadows_ || !light_ || !light_->shadows) return;
    glm::vec3 dir = glm::normalize(light_->transform().forward());
    if (dir.y > -0.05f) return;  // a sun this low casts no shadow worth the name
    // The shade a shadowed patch of ground has beside a lit one, as the mesh shader lights
    // an upward face: the sky's ambient alone against it plus the sun.
    glm::vec3 lit = light_->ambientSky + light_->color * light_->intensity * -dir.y;
    // For example, with a sky ambient of 0.4 and 0.6 of sun on the ground, lit is 1.0. A strength
    // of 0.5 leaves 0.3 of the sun, so dark is 0.7 and the shade 0.7. The small floor in the next
    // line prevents a division by zero in a black scene.
    glm::vec3 dark = light_->ambientSky + light_->color * light_->intensity * (-dir.y * (1.0f - light_->shadowStrength));
    glm::vec3 shade = glm::clamp(dark / glm::max(lit, glm::vec3(1e-3f)), 0.0f, 1.0f);

    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(uGround_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(uGround_.lightDir, 1, glm::value_ptr(dir));
    glUniform1f(uGround_.groundY, kGroundShadowY);
    glUniform4f(uGround_.shade, shade.x, shade.y, shade.z, 1.0f);
    glBindVertexArray(shadowVao_);
    glEnable(GL_BLEND);
    // The result is the old pixel times the shade. The shade's fourth component is 1, so the
    // target's alpha is unchanged.
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glDepthMask(GL_FALSE);
    // Each pixel is darkened once however many casters overlap there: the stencil marks it.
    glEnable(GL_STENCIL_TEST);
    // The first shadow fragment at a pixel finds 0 and raises it to 1; later ones fail the test.
    // The count goes up only if the depth test passes too, so a hidden fragment does not use up
    // the pixel.
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glStencilMask(0xFF);
    // Flattened, a closed mesh's faces turned one way cover its whole shadow and the others
    // repeat it: culling halves the triangles to fill.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    FrameStats shadowStats;
    for (const Batch& b : batches_) DrawBatch(b.kind, b.sub, b.first, b.casters, shadowStats, true);
    stats.drawCalls += shadowStats.drawCalls;
    stats.triangles += shadowStats.triangles;
    stats.shadowTriangles += shadowStats.triangles;
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glUseProgram(meshProgram_);
    // DrawCamera goes on to draw see-through parts and expects the lit vertex array. Its program
    // it chooses again itself, as it may not be meshProgram_.
    glBindVertexArray(vao_);
}

// Directions point the way the light travels, so shading uses their negative. Intensity scales the
// sun's colour but not the ambient terms. Without a light, fixed values keep the scene visible.
SceneRenderer::Lighting SceneRenderer::SceneLighting() const {
    if (!light_) return {glm::normalize(glm::vec3(-0.4f, -1.0f, 0.6f)), glm::vec3(0.9f), {0.55f, 0.6f, 0.7f}, glm::vec3(0.35f)};
    return {glm::normalize(light_->transform().forward()), light_->color * light_->intensity, light_->ambientSky,
            light_->ambientGround};
}

// Answers whether the lawn fills the whole background in a single colour, in which case clearing
// to it replaces a full-window draw. When it returns false, colour is left as it was.
bool SceneRenderer::LawnAsClear(const glm::mat4& viewProj, const glm::vec3& eye, const glm::vec3& viewDir, float fogStart,
                                const Lighting& lit, glm::vec3& colour) const {
    if (!lawnFound_) return false;
    const glm::mat4& m = lawn_.model;
    std::array<glm::vec3, 4> corners{};
    if (!ViewedGroundCorners(viewProj, m[3].y, corners)) return false;
    // The view's ground must lie wholly on the plane, and nearer than the fog begins.
    const glm::mat4 toLocal = glm::inverse(m);
    for (const glm::vec3& c : corners) {
        glm::vec3 local = glm::vec3(toLocal * glm::vec4(c, 1.0f));
        // In its own space the plane reaches from -0.5 to 0.5 in x and z. Testing the four corners
        // is enough because the ground in view between them is convex.
        if (std::abs(local.x) > 0.5f || std::abs(local.z) > 0.5f) return false;
        if (glm::length(c - eye) >= fogStart) return false;
    }
    // Lit as the mesh shader lights a face turned up to the sky, seen along the view's axis.
    glm::vec3 col = glm::vec3(lawn_.color);
    if (lawn_.params.y < 0.5f) {
        const glm::mat3 a(m);
        // The cross product of the z and x axes is what the vertex shader's cofactor matrix gives
        // for a normal of (0, 1, 0), with the same sign change for mirrored objects. This sum and
        // the shader's must be changed together, or the lawn changes colour when the view switches
        // between clearing and drawing.
        glm::vec3 n = glm::normalize(glm::cross(a[2], a[0])) * (glm::determinant(a) < 0 ? -1.0f : 1.0f);
        col *= glm::mix(lit.ground, lit.sky, n.y * 0.5f + 0.5f) + lit.color * std::max(glm::dot(n, -lit.dir), 0.0f);
        float rim = 1.0f - std::max(glm::dot(n, -viewDir), 0.0f);
        rim *= rim;
        col += lit.sky * (rim * rim * 0.12f);
    }
    // Brings bright values to the range the shader's output is held to when stored in a normalised
    // colour buffer.
    colour = glm::clamp(col, 0.0f, 1.0f);
    return true;
}

// Keeps no state per particle: position, size and colour follow from the burst's age and seed
// alone, so frames may be skipped or repeated freely. Outside the system's lifetime it adds
// nothing.
void SceneRenderer::AddParticles(const engine::ParticleSystem& ps, double now, const glm::vec3& eye,
                                 const glm::vec3& fwd) {
    float age = static_cast<float>(now - ps.playTime());
    if (age < 0 || age > ps.lifetime) return;
    // A zero direction cannot be normalised, so such a burst goes straight up.
    glm::vec3 axis = glm::length(ps.direction()) > 0 ? glm::normalize(ps.direction()) : glm::vec3(0, 1, 0);
    glm::vec3 side = AnyPerpendicular(axis);
    glm::vec3 side2 = glm::cross(axis, side);
    float spread = glm::radians(ps.spreadAngle);
    SpriteLook look = LookForSprite(ps.sprite);
    int shape = static_cast<int>(look.shape);
    for (int i = 0; i < ps.burstCount; ++i) {
        // Each particle gets a random stream of its own, from the burst's seed and its index. The
        // Unit calls below draw from it in a fixed order; adding or moving one changes the look of
        // existing bursts.
        uint32_t st = Hash(ps.burstSeed() * 7919u + static_cast<uint32_t>(i) * 104729u + 17u);
        // Particles live between 70% and 100% of the lifetime, so a burst thins out instead of
        // vanishing at once.
        float life = ps.lifetime * (0.7f + 0.3f * Unit(st));
        if (age > life) continue;
        // The square root spreads them evenly over the cone. Without it half of them would fall
        // within half the angle, which is about a quarter of the area; with it that share is a
        // quarter.
        float theta = spread * std::sqrt(Unit(st));
        float phi = 6.2831853f * Unit(st);
        glm::vec3 d = axis * std::cos(theta) + (side * std::cos(phi) + side2 * std::sin(phi)) * std::sin(theta);
        // Unit's 0 to 1 is stretched to -1 to 1: a speed of 4 with a jitter of 0.25 ranges from 3
        // to 5.
        float speed = ps.startSpeed * (1.0f + ps.speedJitter * (Unit(st) * 2.0f - 1.0f));
        glm::vec3 p = ps.origin() + d * speed * age + 0.5f * ps.gravity * age * age;
        float t = age / life;
        float fade = t * t;  // stay bright most of the way, then fade out
        SpriteItem item;
        item.particles = &ps;
        item.position = p;
        float size = ps.startSize + (ps.endSize - ps.startSize) * t;
        item.size = glm::vec2(size);
        // Colour follows the squared time while size follows plain time: halfway through its life
        // a particle has half its size change but a quarter of its colour change.
        item.color = (ps.startColor + (ps.endColor - ps.startColor) * fade) * look.tint;
        item.shape = shape;
        item.depth = glm::dot(p - eye, fwd);
        spriteItems_.push_back(item);
    }
}

// Rebuilds the sprite list for one camera, since facing and order depend on it. spritesFor_
// remembers which, so DrawCamera can reuse a list that Begin has already made.
void SceneRenderer::CollectSprites(const engine::Camera& cam) {
    spritesFor_ = &cam;
    const engine::Transform& ct = cam.transform();
    const glm::vec3 eye = ct.position(), fwd = ct.forward();
    spriteItems_.clear();
    for (const engine::SpriteRenderer* sr : spriteRenderers_) {
        SpriteItem item;
        item.sprite = sr;
        item.position = sr->transform().position();
        glm::vec3 ls = sr->transform().lossyScale();
        // A mirrored object has a negative scale; the absolute value keeps the quad's size
        // positive.
        item.size = sr->size * glm::vec2(std::abs(ls.x), std::abs(ls.y));
        SpriteLook look = LookForSprite(sr->sprite);
        item.color = sr->color * look.tint;
        item.shape = static_cast<int>(look.shape);
        item.onTop = sr->alwaysOnTop;
        item.depth = glm::dot(item.position - eye, fwd);
        spriteItems_.push_back(item);
    }
    for (const engine::ParticleSystem* ps : particles_) AddParticles(*ps, now_, eye, fwd);
    const glm::vec3 camRight = ct.right(), camUp = ct.up();
    for (SpriteItem& it : spriteItems_) {
        it.right = camRight;
        it.up = camUp;
        // Particles have no sprite renderer and face the camera; sprites that are not billboards
        // take their own object's axes.
        if (it.sprite && !it.sprite->billboard) {
            it.right = it.sprite->transform().right();
            it.up = it.sprite->transform().up();
        }
    }
    std::stable_sort(spriteItems_.begin(), spriteItems_.end(), [](const SpriteItem& a, const SpriteItem& b) {
        // Items that go on top sort to the end, which lets DrawCamera switch its depth state once.
        // Within each group the farthest come first, as blending needs.
        if (a.onTop != b.onTop) return !a.onTop;
        return a.depth > b.depth;
    });
}

// DrawCamera and Describe both take their view from here, so the boxes and fingerprints match what
// is drawn. The quarter of the far clip is where the fog starts and must stay equal to the value
// DrawCamera passes to the shader.
SceneRenderer::View SceneRenderer::ViewOf(const engine::Camera& cam) const {
    View v;
    const float aspect = height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f;
    v.viewProj = cam.ProjectionMatrix(aspect) * cam.ViewMatrix();
    v.eye = cam.transform().position();
    v.fwd = cam.transform().forward();
    v.lawnAsClear = LawnAsClear(v.viewProj, v.eye, v.fwd, cam.farClip * 0.25f, SceneLighting(), v.lawnColour);
    // Nothing in view reaches the fog: what is lit per vertex goes through the program
    // that leaves it out, which gives the same pixels.
    v.unfogged = unfoggedProgram_ && ViewNearerThan(v.viewProj, v.eye, cam.farClip * 0.25f);
    return v;
}

// Hands over the commands issued so far, so that a software rasteriser can work on them while the
// next part is prepared.
void SceneRenderer::FlushPart() const {
    if (flushParts_) glFlush();
}

// glClear obeys the depth and stencil write masks, so both are opened here; a mask left closed by
// earlier drawing would keep the old contents.
void SceneRenderer::UseClear(const Clear& c) {
    glClearColor(c.colour.x, c.colour.y, c.colour.z, c.colour.w);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearStencil(0);
}

// Guesses that this frame's clear will equal the last whole-window one and issues it early.
// DrawCamera compares the guess with what it needs and clears again if they differ, so a wrong
// guess costs time but not correctness. The return value tells whether a clear was issued.
bool SceneRenderer::ClearAhead(GLuint target, int width, int height) {
    clearedAhead_ = false;
    // Only where parts are flushed as they go (a software rasteriser): a GPU gains nothing
    // from the clear going first, and a tiling one would store its tiles at the flush.
    if (!flushParts_) return false;
    // After a miss one frame goes by without a guess, so a background that keeps changing is not
    // cleared twice every time.
    if (lastClear_.bits == 0 || aheadMissed_ || lastClear_.width != width || lastClear_.height != height) {
        aheadMissed_ = false;  // guessed again after a frame without
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glDisable(GL_SCISSOR_TEST);
    UseClear(lastClear_);
    glClear(lastClear_.bits);
    glFlush();
    ahead_ = lastClear_;
    clearedAhead_ = true;
    return true;
}

// Draws solids, lawn, ground shadows, see-through parts and sprites in that order: each later step
// blends over, or is depth tested against, the earlier ones. The underlay, if there is one, runs
// right after the clear and returns true if it drew something. The pointer may be null, but what
// it points to must hold a callable.
void SceneRenderer::DrawCamera(const engine::Camera& cam, int width, int height, SpriteBatch& sprites, GLuint font,
                               FrameStats& stats, const std::function<bool()>* underlay) {
    const View view = ViewOf(cam);
    const glm::mat4& viewProj = view.viewProj;
    const glm::vec3 eye = view.eye, fwd = view.fwd;

    glViewport(0, 0, width, height);
    const Lighting lit = SceneLighting();
    const glm::vec3 lawnColour = view.lawnColour;
    const bool lawnAsClear = view.lawnAsClear;
    Clear clear;
    clear.colour = lawnAsClear ? glm::vec4(lawnColour, 1.0f) : glm::vec4(glm::vec3(cam.backgroundColor), 1.0f);
    // The stencil is cleared just for flattened shadows, which need it at 0 before their first
    // fragment.
    clear.bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (groundShadows_ ? GL_STENCIL_BUFFER_BIT : 0);
    clear.width = width;
    clear.height = height;
    UseClear(clear);
    // Made ahead, with the same values, over the whole window (this is a whole frame: a
    // box would have its scissor on).
    const bool whole = !glIsEnabled(GL_SCISSOR_TEST);
    const bool done = clearedAhead_ && whole && clear == ahead_;
    // The early clear counts for the first camera drawn after it. The flag is dropped below,
    // because a second camera must make its own clear.
    if (clearedAhead_) aheadMissed_ = !done;
    clearedAhead_ = false;
    if (!done) {
        glClear(clear.bits);
        FlushPart();
    }
    // A clear limited to a box is no model for the next whole frame, so it is not remembered.
    if (whole) lastClear_ = clear;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The view flips X so the world is not mirrored on screen; that flips winding too.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    const bool underlaid = underlay && (*underlay)();
    if (underlaid) FlushPart();

    glm::vec3 fog(cam.backgroundColor);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    const bool unfogged = view.unfogged;
    // A vertex-lit setup swaps its single program for the fogless one when it can. A per-pixel
    // setup keeps its main program and swaps just the one for flat faces. With a shadow map and
    // per-pixel light there is no flat program, so flatFaces is 0 and everything goes through
    // mesh.
    const GLuint mesh = unfogged && vertexLighting_ ? unfoggedProgram_ : meshProgram_;
    const GLuint flatFaces = unfogged && flatProgram_ ? unfoggedProgram_ : flatProgram_;
    // Counts down so that mesh is set up last and is left in use for the case without a second
    // program.
    for (int p = flatFaces ? 1 : 0; p >= 0; --p) {
        const GLuint program = p == 1 ? flatFaces : mesh;
        // Locations belong to the program they were asked from, so the set has to match the
        // program in use.
        const Uniforms& u = program == unfoggedProgram_ ? uUnfogged_ : p == 1 ? uFlat_ : u_;
        glUseProgram(program);
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
        glUniform3fv(u.lightDir, 1, glm::value_ptr(lit.dir));
        glUniform3fv(u.lightColor, 1, glm::value_ptr(lit.color));
        glUniform3fv(u.ambSky, 1, glm::value_ptr(lit.sky));
        glUniform3fv(u.ambGround, 1, glm::value_ptr(lit.ground));
        glUniform3fv(u.eye, 1, glm::value_ptr(eye));
        glUniform3fv(u.viewDir, 1, glm::value_ptr(fwd));
        glUniform3fv(u.fogColor, 1, glm::value_ptr(fog));
        glUniform2f(u.fog, cam.farClip * 0.25f, cam.farClip * 0.9f);
        // The sampler takes the number of the texture unit, which is the one made active above,
        // not the texture's handle.
        glUniform1i(u.shadowMap, 1);
        glUniform1f(u.shadowStrength, light_ ? light_->shadowStrength : 0.0f);
        glUniform1f(u.shadowTexel, shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
        glUniform1i(u.shadowOn, shadowsOn_ ? 1 : 0);
        // One and a half shadow texels in world units, so the offset grows with the area the map
        // covers.
        glUniform1f(u.normalOffset, shadowTexelWorld_ * 1.5f);
    }

    glBindVertexArray(vao_);
    // What stands up first, then the slabs and roads lying on the ground, the lawn last:
    // the depth test spares what is covered its shading, which is most of a software
    // renderer's frame.
    // Flat faces, where there is a lighter program for them, go through it; smooth ones
    // keep the per-pixel light.
    for (int pass = 0; pass < 3; ++pass) {
        for (int flat = 0; flat < (flatFaces ? 2 : 1); ++flat) {
            if (flatFaces) glUseProgram(flat ? flatFaces : mesh);
            for (const Batch& b : batches_) {
                if (GroundLayer(b.kind) == pass && (!flatFaces || Flat(b.kind, b.sub) == (flat == 1))) {
                    DrawBatch(b.kind, b.sub, b.first, b.count, stats);
                }
            }
        }
        // The last pass is not flushed here, as the lawn and the ground shadows still belong to it
        // and are flushed together below.
        if (pass < 2) FlushPart();
    }
    // Uses the program the loop ended with: the one for flat faces if it exists, otherwise mesh.
    if (lawnFound_ && !lawnAsClear) DrawBatch(static_cast<int>(engine::MeshKind::Plane), 0, lawnSlot_, 1, stats);
    GroundShadows(viewProj, stats);
    FlushPart();
    // The loop may have ended on the flat program and GroundShadows on meshProgram_, so the choice
    // for see-through parts is made again.
    glUseProgram(mesh);

    if (!seeThrough_.empty()) {
        // Depth along the view direction, measured at the centre of the bounds, again for each
        // camera.
        for (auto& s : seeThrough_) s.depth = glm::dot(s.center - eye, fwd);
        // Stable, so that the parts one box draws keep the order they have in a whole frame.
        std::stable_sort(seeThrough_.begin(), seeThrough_.end(), [](const SeeThrough& a, const SeeThrough& b) { return a.depth > b.depth; });
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // See-through parts are tested against the solids but do not write depth, so one cannot
        // hide another that is drawn after it.
        glDepthMask(GL_FALSE);
        for (const SeeThrough& s : seeThrough_) DrawBatch(s.kind, s.sub, s.slot, 1, stats);
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);

    // World sprites and particles, far to near, over the solid scene.
    if (spritesFor_ != &cam) CollectSprites(cam);
    if (spriteItems_.empty()) return;
    // A sprite that is not a billboard may be seen from behind, so neither side is dropped.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    sprites.Begin(viewProj, font);
    bool onTopPhase = false;
    for (const SpriteItem& it : spriteItems_) {
        if (it.onTop && !onTopPhase) {
            // Quads added so far have to go out under the old depth state before it changes.
            sprites.Flush();
            if (underlaid) {
                // Over the whole scene but still under what the underlay put in front:
                // at the nearest depth, which passes wherever the scene is and not there.
                glDepthRangef(0.0f, 0.0f);
                glDepthFunc(GL_LESS);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            onTopPhase = true;
        }
        glm::vec3 hx = it.right * (it.size.x * 0.5f), hy = it.up * (it.size.y * 0.5f);
        SpriteBatch::Quad q;
        q.corners[0] = it.position - hx - hy;
        q.corners[1] = it.position + hx - hy;
        q.corners[2] = it.position + hx + hy;
        q.corners[3] = it.position - hx + hy;
        q.half = it.size * 0.5f;
        q.color = it.color;
        q.shape = static_cast<SpriteShape>(it.shape);
        q.radius = 0;
        sprites.Add(q);
    }
    sprites.Flush();
    // Undoes both ways of drawing on top, whichever was used, so the next camera starts from the
    // usual depth state.
    glDepthRangef(0.0f, 1.0f);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Prepares everything Draw needs. Returns false when no active camera exists; nothing is uploaded
// then and the statistics stay untouched.
bool SceneRenderer::Begin(engine::Runtime& rt, int width, int height, FrameStats& stats) {
    width_ = width;
    height_ = height;
    now_ = rt.time.time;
    // Compared by address, so a list from the previous frame must not pass for a current one.
    spritesFor_ = nullptr;
    boxesKnown_ = false;
    // The box buffers are kept from frame to frame and handed out again from the first.
    nextBoxVbo_ = 0;
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    Collect(rt, aspect);
    if (cameras_.empty()) return false;
    stats.culled += culled_;
    stats.coarse += coarse_;
    stats.cameras += static_cast<int>(cameras_.size());
    Upload();
    const engine::Camera* shadowView = engine::Camera::main();
    // The shadow map is fitted to a single view: the main camera, or the first in draw order if
    // that is missing or inactive.
    if (!shadowView || !shadowView->isActiveAndEnabled()) shadowView = cameras_.front();
    // Must follow Upload, as it draws from the batches and instance buffer filled there.
    ShadowPass(*shadowView, aspect, stats);
    // Describe needs the sprite list before anything is drawn.
    if (cameras_.size() == 1) CollectSprites(*cameras_.front());
    return true;
}

// Without a box it draws every camera in full. With one, it swaps in lists holding just what
// touches the box and runs the same DrawCamera. It sets no scissor itself: the caller must have it
// on for the box, or the clear would wipe the rest of the window. A box is ignored if Describe has
// not succeeded this frame.
void SceneRenderer::Draw(GLuint target, SpriteBatch& sprites, GLuint font, FrameStats& stats,
                         const std::function<bool()>* underlay, const glm::ivec4* box) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    if (!box || !boxesKnown_ || cameras_.size() != 1) {
        for (const engine::Camera* cam : cameras_) DrawCamera(*cam, width_, height_, sprites, font, stats, underlay);
        return;
    }
    // Only what touches the box, each list in the order a whole frame draws it: the
    // vertices of everything else would be shaded only to fall outside the scissor.
    const glm::ivec4 b = *box;
    // Upper edges are exclusive: a box ending at 10 and one starting at 10 do not touch.
    auto touches = [&](const glm::ivec4& o) { return o.x < b.z && o.z > b.x && o.y < b.w && o.w > b.y; };
    std::vector<Batch> batches;
    std::vector<SeeThrough> seeThrough;
    std::vector<SpriteItem> spriteItems;
    boxInstances_.clear();
    for (const Batch& all : batches_) {
        // The kept instances are copied next to each other, because one draw call reads a
        // continuous run of them.
        Batch part{all.kind, all.sub, static_cast<uint32_t>(boxInstances_.size()), 0, 0};
        for (uint32_t i = 0; i < all.count; ++i) {
            if (!touches(slotBoxes_[all.first + i])) continue;
            boxInstances_.push_back(uploaded_[all.first + i]);
            ++part.count;
            // Copying in order keeps the casters at the front, so the shorter count still
            // describes a prefix.
            if (i < all.casters) ++part.casters;
        }
        if (part.count > 0) batches.push_back(part);
    }
    for (const SeeThrough& st : seeThrough_) {
        if (!touches(slotBoxes_[st.slot])) continue;
        SeeThrough part = st;
        part.slot = static_cast<uint32_t>(boxInstances_.size());
        boxInstances_.push_back(uploaded_[st.slot]);
        seeThrough.push_back(part);
    }
    const bool lawnFound = lawnFound_;
    const uint32_t lawnSlot = lawnSlot_;
    // The boxes are looked up with the slot of the full upload; the new slot set below is valid in
    // the box's buffer alone.
    lawnFound_ = lawnFound && touches(slotBoxes_[lawnSlot]);
    if (lawnFound_) {
        lawnSlot_ = static_cast<uint32_t>(boxInstances_.size());
        boxInstances_.push_back(lawn_);
    }
    for (size_t i = 0; i < spriteItems_.size(); ++i) {
        if (touches(spriteBoxes_[i])) spriteItems.push_back(spriteItems_[i]);
    }
    // Every box in a frame gets a buffer of its own, so filling one does not touch data that an
    // earlier box's draws may still be reading. The list grows to the largest number of boxes seen
    // in a frame.
    if (nextBoxVbo_ == boxVbos_.size()) {
        boxVbos_.push_back(0);
        glGenBuffers(1, &boxVbos_.back());
    }
    const GLuint instances = instanceVbo_;
    instanceVbo_ = boxVbos_[nextBoxVbo_++];
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(boxInstances_.size(), 1) * sizeof(Instance)),
                 boxInstances_.empty() ? nullptr : boxInstances_.data(), GL_STREAM_DRAW);
    batches.swap(batches_);
    seeThrough.swap(seeThrough_);
    // Begin has already built the sprites for this camera, so DrawCamera sees spritesFor_ match
    // and leaves the shortened list alone.
    spriteItems.swap(spriteItems_);
    DrawCamera(*cameras_.front(), width_, height_, sprites, font, stats, underlay);
    // The full lists must be back before the next box is drawn, since slotBoxes_ and spriteBoxes_
    // are indexed by the full frame's slots.
    batches.swap(batches_);
    seeThrough.swap(seeThrough_);
    spriteItems.swap(spriteItems_);
    instanceVbo_ = instances;
    lawnFound_ = lawnFound;
    lawnSlot_ = lawnSlot;
}

namespace {

// The window pixels (x0, y0, x1, y1, from the bottom left) that `points` may cover once
// drawn, with a margin for the rasteriser's rounding and smoothed edges; the whole window
// when any lies behind the eye.
glm::ivec4 WindowBox(const glm::mat4& viewProj, const glm::vec3* points, size_t n, int width, int height) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec4 c = viewProj * glm::vec4(points[i], 1.0f);
        // Close to or behind the eye the division below would blow up or flip the point to the
        // other side, so the box gives up and covers everything.
        if (c.w < 1e-3f) return {0, 0, width, height};
        const glm::vec2 p = (glm::vec2(c) / c.w * 0.5f + 0.5f) * glm::vec2(static_cast<float>(width), static_cast<float>(height));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Limits far-off points to just outside the window, so one reaching far past its edge still
    // gives modest numbers. A shape wholly off to the left ends up with its right edge left of its
    // left edge and touches no box in the window.
    lo = glm::max(lo, glm::vec2(-4.0f));
    hi = glm::min(hi, glm::vec2(static_cast<float>(width), static_cast<float>(height)) + 4.0f);
    // Rounds outwards and adds two pixels: from 10.3 to 20.2 becomes 8 to 23.
    return {static_cast<int>(std::floor(lo.x)) - 2, static_cast<int>(std::floor(lo.y)) - 2,
            static_cast<int>(std::ceil(hi.x)) + 2, static_cast<int>(std::ceil(hi.y)) + 2};
}

// Chains a value's raw bytes onto an earlier fingerprint. T must have no padding, since stray
// bytes there could make equal values look different.
template <class T>
uint64_t Mix(const T& value, uint64_t h) {
    return Fingerprint(&value, sizeof(T), h);
}

}  // namespace

// Gives each drawn item a window box and a fingerprint of what it looks like, so areas can tell
// what changed. Call it after Begin and before Draw. It returns false with several cameras or an
// active shadow map, whose shadows can fall outside their caster's box; Draw then does whole
// frames.
bool SceneRenderer::Describe(RedrawAreas& areas) {
    if (cameras_.size() != 1 || shadowsOn_) return false;
    slotBoxes_.assign(uploaded_.size(), glm::ivec4(0));
    spriteBoxes_.assign(spriteItems_.size(), glm::ivec4(0));
    const engine::Camera& cam = *cameras_.front();
    const View view = ViewOf(cam);
    const Lighting lit = SceneLighting();
    // What every pixel depends on.
    uint64_t setting = Mix(view.viewProj, Fingerprint(&view.eye, sizeof(view.eye)));
    setting = Mix(view.fwd, setting);
    setting = Mix(lit.dir, Mix(lit.color, Mix(lit.sky, Mix(lit.ground, setting))));
    const float strength = light_ ? light_->shadowStrength : 0.0f;
    // Each yes-or-no choice gets its own bit so that no two combinations coincide: a light with
    // shadows over flattened shadows gives 4 + 8 + 16 = 28.
    const int flags = (view.lawnAsClear ? 1 : 0) | (view.unfogged ? 2 : 0) | (light_ ? 4 : 0) |
                      (light_ && light_->shadows ? 8 : 0) | (groundShadows_ ? 16 : 0) | (vertexLighting_ ? 32 : 0);
    setting = Mix(flags, Mix(strength, Mix(cam.backgroundColor, Mix(cam.farClip, setting))));
    if (view.lawnAsClear) setting = Mix(view.lawnColour, setting);
    areas.BeginFrame(width_, height_, setting);

    // Flattened shadows reach down the light from what casts them.
    glm::vec3 down(0.0f);
    const bool flattened = groundShadows_ && light_ && light_->shadows;
    if (flattened) down = glm::normalize(light_->transform().forward());
    // The same limit at which GroundShadows gives up; if the two differed, boxes would miss
    // shadows that are drawn or cover some that are not.
    const bool shadowsFall = flattened && down.y <= -0.05f;
    auto addMesh = [&](int kind, int sub, uint32_t slot, int layer) {
        const Instance& inst = uploaded_[slot];
        const engine::Mesh& mesh = engine::MeshLibrary::Get(static_cast<engine::MeshKind>(kind % kKinds));
        // Room for the eight corners of the bounds and, for a caster, the eight points where they
        // land on the ground.
        std::array<glm::vec3, 16> pts{};
        size_t n = 0;
        for (int c = 0; c < 8; ++c) {
            // The three bits of c choose minimum or maximum per axis: c = 5 takes the largest x,
            // the smallest y and the largest z.
            const glm::vec3 local((c & 1) ? mesh.boundsMax.x : mesh.boundsMin.x, (c & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                                  (c & 4) ? mesh.boundsMax.z : mesh.boundsMin.z);
            const glm::vec3 w = glm::vec3(inst.model * glm::vec4(local, 1.0f));
            pts[n++] = w;
            if (shadowsFall && inst.params.z > 0.5f) {
                // As the shadow's vertex shader flattens it.
                const float t = std::min((w.y - kGroundShadowY) / down.y, 0.0f);
                // For a point 2 above the shadow plane and a light of (0.6, -0.8, 0), t is 2 /
                // -0.8 = -2.5, so the shadow lands 1.5 further along x.
                const glm::vec3 p = w - down * t;
                pts[n++] = {p.x, kGroundShadowY, p.z};
            }
        }
        uint64_t h = Mix(inst, Fingerprint(&kind, sizeof(kind)));
        // The layer tells apart solid parts (0), see-through parts (1), the lawn (2) and sprites
        // (3), so an item that moves from one pass to another counts as changed even if its
        // instance is the same.
        h = Mix(layer, Mix(sub, h));
        slotBoxes_[slot] = WindowBox(view.viewProj, pts.data(), n, width_, height_);
        areas.Add(h, slotBoxes_[slot]);
    };
    for (const Batch& b : batches_) {
        for (uint32_t i = 0; i < b.count; ++i) addMesh(b.kind, b.sub, b.first + i, 0);
    }
    for (const SeeThrough& st : seeThrough_) addMesh(st.kind, st.sub, st.slot, 1);
    if (lawnFound_ && !view.lawnAsClear) addMesh(static_cast<int>(engine::MeshKind::Plane), 0, lawnSlot_, 2);
    // Painted by the clear, the lawn is in every box.
    if (lawnFound_ && view.lawnAsClear) slotBoxes_[lawnSlot_] = {0, 0, width_, height_};
    for (size_t i = 0; i < spriteItems_.size(); ++i) {
        const SpriteItem& it = spriteItems_[i];
        const glm::vec3 hx = it.right * (it.size.x * 0.5f), hy = it.up * (it.size.y * 0.5f);
        const std::array<glm::vec3, 4> pts{it.position - hx - hy, it.position + hx - hy, it.position + hx + hy,
                                           it.position - hx + hy};
        uint64_t h = Mix(it.position, Fingerprint(&it.size, sizeof(it.size)));
        h = Mix(it.color, Mix(it.right, Mix(it.up, h)));
        // Packs the shape and the on-top flag into one number: shape 3 on top gives 7, shape 3 in
        // the scene gives 6.
        const int kind = it.shape * 2 + (it.onTop ? 1 : 0);
        h = Mix(kind, Mix(3, h));
        spriteBoxes_[i] = WindowBox(view.viewProj, pts.data(), pts.size(), width_, height_);
        areas.Add(h, spriteBoxes_[i]);
    }
    // Set once both box lists are complete, because it is what allows Draw to read them.
    boxesKnown_ = true;
    return true;
}

}  // namespace render
