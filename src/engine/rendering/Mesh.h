#pragma once
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The low-poly shapes the game builds its world from. Each is generated in code once.
enum class MeshKind : int {
    Box,       // unit cube centred on the origin
    Cylinder,  // radius 0.5, height 1, axis Y, centred
    Wedge,     // unit box whose top slopes from full height at -Z down to the floor at +Z
    Sphere,    // radius 0.5, faceted
    Cone,      // base radius 0.5 at y = -0.5, tip at y = 0.5
    Plane,     // 1 x 1 in XZ, facing +Y
    CarBody,   // rounded car, 2 wide, 1.7 tall, 4.3 long, nose to +Z, wheels on y = 0
    RoadPiece, // straight road, 7 wide, 10 long along Z, top at y = 0.02
    Pump,      // fuel dispenser on its plinth, 1.9 tall, standing on y = 0
    Canopy,    // forecourt roof on four columns, 10 x 7, 5 tall, standing on y = 0
    Count
};

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// A range of the index list drawn with one material.
struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Triangles wound so that (b - a) x (c - a) points out of the surface.
struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SubMesh> submeshes;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

// How finely a kind is cut. Coarse keeps every submesh (so every material slot) and the
// same outline, with fewer rounding steps and segments and without the faces turned to the
// ground or hidden inside another part, which a view from above never shows: for small
// screens and software renderers, where triangles cost more than the roundness they give.
//
// Hull is only the outline a shape casts, for shadows flattened onto the ground: the same
// submeshes (some of them empty), the parts that stand out of the shape's shadow cut as
// plainly as their shadow allows, the parts whose shadow the others cover left out.
enum class MeshDetail { Full, Coarse, Hull };

// What each submesh of a kind is for, so game code knows which material slot to set.
//   CarBody:   0 paint, 1 tyres and trim, 2 windows and lamps, 3 a skin over the paint
//              (dirt: give it a see-through colour, alpha 0 hides it)
//   RoadPiece: 0 asphalt, 1 lane markings, 2 kerbs
//   Pump:      0 body paint, 1 trim, 2 display
//   Canopy:    0 fascia paint, 1 roof panel, 2 columns
//   others:    one submesh
class MeshLibrary {
public:
    static const Mesh& Get(MeshKind kind);
    static const Mesh& Get(MeshKind kind, MeshDetail detail);
    // By name ("Box", "CarBody", ...); null when there is no such mesh.
    static const Mesh* Find(std::string_view name);
    static std::string_view Name(MeshKind kind);
};

}  // namespace engine
