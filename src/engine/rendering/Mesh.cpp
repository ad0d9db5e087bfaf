#include "engine/rendering/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Collects triangles in submeshes. Every shape is written in its own unit space and
// placed by the current transform; triangles are turned to face along their normals, so
// the shapes below need not care about vertex order.
class Builder {
public:
    explicit Builder(std::string name, MeshDetail detail = MeshDetail::Full)
        : coarse_(detail != MeshDetail::Full), hull_(detail == MeshDetail::Hull) {
        mesh_.name = std::move(name);
    }
    bool coarse() const { return coarse_; }
    bool hull() const { return hull_; }
    // The steps or segments a shape is cut into at each detail; a hull as coarse unless told.
    int Cut(int full, int coarse) const { return coarse_ ? coarse : full; }
    int Cut(int full, int coarse, int hull) const { return hull_ ? hull : coarse_ ? coarse : full; }

    void Place(const glm::mat4& t) {
        m_ = t;
        nm_ = glm::transpose(glm::inverse(glm::mat3(t)));
    }
    void Place(glm::vec3 at, glm::vec3 scale = glm::vec3(1.0f), glm::vec3 eulerDeg = glm::vec3(0.0f)) {
        glm::mat4 t = glm::translate(glm::mat4(1.0f), at);
        t = glm::rotate(t, glm::radians(eulerDeg.y), glm::vec3(0, 1, 0));
        t = glm::rotate(t, glm::radians(eulerDeg.x), glm::vec3(1, 0, 0));
        t = glm::rotate(t, glm::radians(eulerDeg.z), glm::vec3(0, 0, 1));
        Place(glm::scale(t, scale));
    }

    uint32_t V(glm::vec3 p, glm::vec3 n) {
        glm::vec3 wp = glm::vec3(m_ * glm::vec4(p, 1.0f));
        glm::vec3 wn = nm_ * n;
        float len = glm::length(wn);
        mesh_.vertices.push_back({wp, len > 0 ? wn / len : glm::vec3(0, 1, 0)});
        return static_cast<uint32_t>(mesh_.vertices.size() - 1);
    }

    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const auto& v = mesh_.vertices;
        glm::vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        if (glm::dot(face, face) < 1e-14f) return;  // degenerate slivers only cost fill
        glm::vec3 want = v[a].normal + v[b].normal + v[c].normal;
        if (glm::dot(face, want) < 0) {
            std::swap(b, c);
            face = -face;
        }
        // Coarse shapes leave out what faces the ground: from above it is never in view, and
        // a flattened shadow is covered by the faces turned up.
        if (coarse_ && face.y < -0.9f * glm::length(face)) return;
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // A flat quad, corners in order around it, facing along n.
    void Quad(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 n) {
        uint32_t a = V(p0, n), b = V(p1, n), c = V(p2, n), d = V(p3, n);
        Tri(a, b, c);
        Tri(a, c, d);
    }
    void FlatTri(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 n) { Tri(V(p0, n), V(p1, n), V(p2, n)); }

    void Box(glm::vec3 c, glm::vec3 h) {
        glm::vec3 lo = c - h, hi = c + h;
        Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
        Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {-1, 0, 0});
        Quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0});
        Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
        Quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
        Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1});
    }

    // Radius 0.5, height 1 about Y; smooth sides read as round even with few segments.
    void Cylinder(int segments, bool smooth = true, bool bottomCap = true) {
        for (int i = 0; i < segments; ++i) {
            float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            glm::vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
            glm::vec3 p0 = d0 * 0.5f, p1 = d1 * 0.5f;
            glm::vec3 up{0, 0.5f, 0};
            if (smooth) {
                uint32_t a = V(p0 - up, d0), b = V(p1 - up, d1), c = V(p1 + up, d1), d = V(p0 + up, d0);
                Tri(a, b, c);
                Tri(a, c, d);
            } else {
                Quad(p0 - up, p1 - up, p1 + up, p0 + up, glm::normalize(d0 + d1));
            }
            FlatTri(up, p0 + up, p1 + up, {0, 1, 0});
            if (bottomCap) FlatTri(-up, p0 - up, p1 - up, {0, -1, 0});
        }
    }

    void Cone(int segments) {
        glm::vec3 tip{0, 0.5f, 0}, base{0, -0.5f, 0};
        for (int i = 0; i < segments; ++i) {
            float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            glm::vec3 p0 = base + glm::vec3(std::cos(a0), 0, std::sin(a0)) * 0.5f;
            glm::vec3 p1 = base + glm::vec3(std::cos(a1), 0, std::sin(a1)) * 0.5f;
            glm::vec3 mid = glm::normalize(glm::vec3(std::cos((a0 + a1) / 2), 0, std::sin((a0 + a1) / 2)));
            FlatTri(p0, p1, tip, glm::normalize(mid + glm::vec3(0, 0.5f, 0)));
            FlatTri(base, p0, p1, {0, -1, 0});
        }
    }

    // Faceted icosphere of radius 0.5: the low-poly look of tree crowns and bushes.
    void Sphere(int subdivisions) {
        const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
        std::vector<glm::vec3> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                    {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
        std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                             {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                             {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                             {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
        for (auto& q : p) q = glm::normalize(q);
        for (int s = 0; s < subdivisions; ++s) {
            std::vector<std::array<int, 3>> next;
            auto mid = [&](int a, int b) {
                p.push_back(glm::normalize(p[static_cast<size_t>(a)] + p[static_cast<size_t>(b)]));
                return static_cast<int>(p.size() - 1);
            };
            for (auto& tri : f) {
                int ab = mid(tri[0], tri[1]), bc = mid(tri[1], tri[2]), ca = mid(tri[2], tri[0]);
                next.push_back({tri[0], ab, ca});
                next.push_back({tri[1], bc, ab});
                next.push_back({tri[2], ca, bc});
                next.push_back({ab, bc, ca});
            }
            f = std::move(next);
        }
        for (auto& tri : f) {
            glm::vec3 a = p[static_cast<size_t>(tri[0])], b = p[static_cast<size_t>(tri[1])], c = p[static_cast<size_t>(tri[2])];
            FlatTri(a * 0.5f, b * 0.5f, c * 0.5f, glm::normalize(a + b + c));
        }
    }

    // Unit box whose top runs from y = 0.5 at z = -0.5 down to y = -0.5 at z = 0.5.
    void Wedge() {
        float h = 0.5f;
        Quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
        Quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
        Quad({-h, h, -h}, {h, h, -h}, {h, -h, h}, {-h, -h, h}, glm::normalize(glm::vec3(0, 1, 1)));
        FlatTri({h, -h, -h}, {h, h, -h}, {h, -h, h}, {1, 0, 0});
        FlatTri({-h, -h, -h}, {-h, h, -h}, {-h, -h, h}, {-1, 0, 0});
    }

    // A box with its edges rounded to radius r, smooth normals: each face is a grid whose
    // outer rows are pushed onto the rounding.
    void RoundedBox(glm::vec3 c, glm::vec3 h, float r, int steps) {
        r = std::min({r, h.x, h.y, h.z});
        auto axisCoords = [&](float half) {
            std::vector<float> out;
            float inner = half - r;
            for (int k = steps; k >= 1; --k) out.push_back(-inner - r * std::tan(kPi / 4 * static_cast<float>(k) / static_cast<float>(steps)));
            out.push_back(-inner);
            out.push_back(inner);
            for (int k = 1; k <= steps; ++k) out.push_back(inner + r * std::tan(kPi / 4 * static_cast<float>(k) / static_cast<float>(steps)));
            return out;
        };
        std::array<std::vector<float>, 3> coords = {axisCoords(h.x), axisCoords(h.y), axisCoords(h.z)};
        glm::vec3 inner = h - glm::vec3(r);
        for (int axis = 0; axis < 3; ++axis) {
            int u = (axis + 1) % 3, w = (axis + 2) % 3;
            for (float sign : {-1.0f, 1.0f}) {
                const auto& cu = coords[static_cast<size_t>(u)];
                const auto& cw = coords[static_cast<size_t>(w)];
                uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
                for (float a : cu) {
                    for (float b : cw) {
                        glm::vec3 p(0.0f);
                        p[axis] = sign * h[axis];
                        p[u] = a;
                        p[w] = b;
                        glm::vec3 q = glm::clamp(p, -inner, inner);
                        glm::vec3 d = p - q;
                        glm::vec3 n = glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0.0f);
                        if (glm::length(d) <= 1e-6f) n[axis] = sign;
                        V(c + q + n * r, n);
                    }
                }
                uint32_t nw = static_cast<uint32_t>(cw.size());
                for (uint32_t i = 0; i + 1 < cu.size(); ++i) {
                    for (uint32_t j = 0; j + 1 < nw; ++j) {
                        uint32_t a = base + i * nw + j, b = a + 1, cc = a + nw + 1, d = a + nw;
                        Tri(a, b, cc);
                        Tri(a, cc, d);
                    }
                }
            }
        }
    }

    // Closes the current submesh; the next triangles start the next one.
    void Sub() {
        uint32_t end = static_cast<uint32_t>(mesh_.indices.size());
        mesh_.submeshes.push_back({subStart_, end - subStart_});
        subStart_ = end;
    }

    Mesh Finish() {
        Sub();
        if (!mesh_.vertices.empty()) {
            mesh_.boundsMin = mesh_.boundsMax = mesh_.vertices.front().position;
            for (const auto& v : mesh_.vertices) {
                mesh_.boundsMin = glm::min(mesh_.boundsMin, v.position);
                mesh_.boundsMax = glm::max(mesh_.boundsMax, v.position);
            }
        }
        return std::move(mesh_);
    }

private:
    bool coarse_ = false, hull_ = false;
    Mesh mesh_;
    glm::mat4 m_{1.0f};
    glm::mat3 nm_{1.0f};
    uint32_t subStart_ = 0;
};

Mesh MakeBox(MeshDetail detail) {
    Builder b("Box", detail);
    b.Box(glm::vec3(0.0f), glm::vec3(0.5f));
    return b.Finish();
}

Mesh MakeCylinder(MeshDetail detail) {
    Builder b("Cylinder", detail);
    b.Cylinder(b.Cut(18, 12, 8));
    return b.Finish();
}

Mesh MakeWedge(MeshDetail detail) {
    Builder b("Wedge", detail);
    b.Wedge();
    return b.Finish();
}

Mesh MakeSphere(MeshDetail detail) {
    Builder b("Sphere", detail);
    // Twenty faces would cast a shadow a sixth smaller: every cut keeps eighty.
    b.Sphere(1);
    return b.Finish();
}

Mesh MakeCone(MeshDetail detail) {
    Builder b("Cone", detail);
    b.Cone(b.Cut(10, 8));
    return b.Finish();
}

Mesh MakePlane(MeshDetail detail) {
    Builder b("Plane", detail);
    b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
    return b.Finish();
}

Mesh MakeCarBody(MeshDetail detail) {
    Builder b("CarBody", detail);
    const glm::vec3 bodyC{0, 0.74f, 0}, bodyH{1.0f, 0.36f, 2.1f};
    const glm::vec3 roofC{0, 1.6f, -0.3f}, roofH{0.8f, 0.07f, 0.98f};
    const glm::vec3 cabinC{0, 1.3f, -0.3f}, cabinH{0.76f, 0.3f, 0.92f};
    if (b.hull()) {
        // The body's shadow covers the wheels' and bumpers' but for a few centimetres; the
        // cabin and roof are plain boxes, their rounding a pixel of shadow.
        b.RoundedBox(bodyC, bodyH, 0.3f, 1);
        b.Box(cabinC, cabinH);
        b.Box(roofC, roofH);
        for (int s = 0; s < 3; ++s) b.Sub();  // trim, glass, skin: nothing of their own
        return b.Finish();
    }
    // Paint: the lower body and the roof.
    const int bodySteps = b.Cut(3, 2);
    b.RoundedBox(bodyC, bodyH, 0.3f, bodySteps);
    b.RoundedBox(roofC, roofH, 0.06f, 1);
    b.Sub();
    // Tyres and trim: wheels, bumpers. A wheel's inner side lies under the body, where no
    // view from above reaches: coarse wheels have no cap there.
    for (float x : {-0.86f, 0.86f}) {
        for (float z : {-1.3f, 1.3f}) {
            // Turned about Z, the cylinder's bottom cap faces +X on the left (x < 0) wheels.
            b.Place({x, 0.38f, z}, {0.76f, 0.3f, 0.76f}, {0, 0, x < 0 ? 90.0f : -90.0f});
            b.Cylinder(b.Cut(14, 10), true, !b.coarse());
        }
    }
    b.Place(glm::mat4(1.0f));
    b.RoundedBox({0, 0.5f, 2.08f}, {0.96f, 0.1f, 0.1f}, 0.06f, 1);
    b.RoundedBox({0, 0.5f, -2.08f}, {0.96f, 0.1f, 0.1f}, 0.06f, 1);
    b.Sub();
    // Glass: the cabin under the roof, and the lamps front and back.
    b.RoundedBox(cabinC, cabinH, 0.14f, b.Cut(2, 1));
    // Plain boxes: lamps are a few pixels across, and rounded they were a fifth of a car's
    // triangles.
    for (float x : {-0.68f, 0.68f}) {
        b.Box({x, 0.86f, 2.12f}, {0.17f, 0.08f, 0.05f});
        b.Box({x, 0.86f, -2.12f}, {0.17f, 0.07f, 0.05f});
    }
    b.Sub();
    // A skin just over the paint, for a layer of dirt (or any tint) drawn over the body.
    const glm::vec3 skin(0.025f);
    b.RoundedBox(bodyC, bodyH + skin, 0.3f + skin.x, bodySteps);
    b.RoundedBox(roofC, roofH + skin, 0.06f + skin.x, 1);
    return b.Finish();
}

Mesh MakeRoadPiece(MeshDetail detail) {
    Builder b("RoadPiece", detail);
    b.Box({0, 0.0f, 0}, {3.5f, 0.02f, 5.0f});
    b.Sub();
    float y = 0.021f;
    auto stripe = [&](float x, float z, float hx, float hz) {
        b.Quad({x - hx, y, z - hz}, {x + hx, y, z - hz}, {x + hx, y, z + hz}, {x - hx, y, z + hz}, {0, 1, 0});
    };
    stripe(0, -2.5f, 0.09f, 1.3f);
    stripe(0, 2.5f, 0.09f, 1.3f);
    stripe(-3.1f, 0, 0.08f, 5.0f);
    stripe(3.1f, 0, 0.08f, 5.0f);
    b.Sub();
    b.Box({-3.68f, 0.07f, 0}, {0.18f, 0.07f, 5.0f});
    b.Box({3.68f, 0.07f, 0}, {0.18f, 0.07f, 5.0f});
    return b.Finish();
}

Mesh MakePump(MeshDetail detail) {
    Builder b("Pump", detail);
    if (b.hull()) {
        b.Box({0, 0.98f, 0}, {0.36f, 0.72f, 0.26f});
        b.Sub();
        b.Box({0, 0.1f, 0}, {0.52f, 0.1f, 0.42f});
        b.Box({0, 1.76f, 0}, {0.42f, 0.12f, 0.32f});
        b.Box({0.4f, 0.95f, 0}, {0.05f, 0.22f, 0.1f});
        b.Sub();
        return b.Finish();
    }
    b.RoundedBox({0, 0.98f, 0}, {0.36f, 0.72f, 0.26f}, 0.07f, b.Cut(2, 1));
    b.Sub();
    b.Box({0, 0.1f, 0}, {0.52f, 0.1f, 0.42f});
    b.RoundedBox({0, 1.76f, 0}, {0.42f, 0.12f, 0.32f}, 0.05f, 1);
    // Nozzle holster and hose on the side.
    b.Box({0.4f, 0.95f, 0}, {0.05f, 0.22f, 0.1f});
    b.Place({0.44f, 0.6f, 0}, {0.07f, 0.6f, 0.07f});
    b.Cylinder(b.Cut(8, 6));
    b.Place(glm::mat4(1.0f));
    b.Sub();
    for (float z : {-0.27f, 0.27f}) b.Box({0, 1.28f, z}, {0.24f, 0.15f, 0.015f});
    return b.Finish();
}

Mesh MakeCanopy(MeshDetail detail) {
    Builder b("Canopy", detail);
    // Paint: a deep fascia round the roof, standing proud of it so it frames the roof seen
    // from above.
    const float fy = 4.62f, fh = 0.4f, ft = 0.16f;
    b.Box({0, fy, 3.5f - ft}, {5.0f, fh, ft});
    b.Box({0, fy, -3.5f + ft}, {5.0f, fh, ft});
    b.Box({5.0f - ft, fy, 0}, {ft, fh, 3.5f - 2 * ft});
    b.Box({-5.0f + ft, fy, 0}, {ft, fh, 3.5f - 2 * ft});
    b.Sub();
    // The roof panel on its own, so it can be made see-through over the cars below.
    b.Box({0, 4.6f, 0}, {5.0f - 2 * ft, 0.08f, 3.5f - 2 * ft});
    b.Sub();
    // Columns and their footings.
    for (float x : {-3.6f, 3.6f}) {
        for (float z : {-2.2f, 2.2f}) {
            b.Place({x, 2.16f, z}, {0.36f, 4.32f, 0.36f});
            b.Cylinder(b.Cut(12, 8, 6));
            b.Place({x, 0.12f, z}, {0.6f, 0.24f, 0.6f});
            b.Cylinder(b.Cut(12, 8, 6));
        }
    }
    return b.Finish();
}

using Library = std::array<Mesh, static_cast<size_t>(MeshKind::Count)>;

Library Make(MeshDetail d) {
    return {MakeBox(d),   MakeCylinder(d), MakeWedge(d),     MakeSphere(d), MakeCone(d),
            MakePlane(d), MakeCarBody(d),  MakeRoadPiece(d), MakePump(d),   MakeCanopy(d)};
}

const Library& All(MeshDetail d = MeshDetail::Full) {
    static const Library full = Make(MeshDetail::Full);
    if (d == MeshDetail::Full) return full;
    if (d == MeshDetail::Coarse) {
        static const Library coarse = Make(MeshDetail::Coarse);
        return coarse;
    }
    static const Library hull = Make(MeshDetail::Hull);
    return hull;
}

}  // namespace

const Mesh& MeshLibrary::Get(MeshKind kind) { return Get(kind, MeshDetail::Full); }

const Mesh& MeshLibrary::Get(MeshKind kind, MeshDetail detail) {
    auto i = static_cast<size_t>(kind);
    const auto& all = All(detail);
    return all[i < all.size() ? i : 0];
}

const Mesh* MeshLibrary::Find(std::string_view name) {
    for (const Mesh& m : All()) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

std::string_view MeshLibrary::Name(MeshKind kind) { return Get(kind).name; }

}  // namespace engine
