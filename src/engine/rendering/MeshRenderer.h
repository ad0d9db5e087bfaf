#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"

namespace engine {

// Draws one library mesh at its object's transform. materials[i] colours submesh i; a
// mesh with more submeshes than materials repeats the last material.
class MeshRenderer : public Behaviour<MeshRenderer> {
public:
    MeshKind mesh = MeshKind::Box;
    std::vector<Material> materials{Material{}};
    bool castShadows = true;

    MeshRenderer() = default;
    explicit MeshRenderer(MeshKind kind, std::vector<Material> mats = {Material{}})
        : mesh(kind), materials(std::move(mats)) {}

    const Material& MaterialFor(size_t submesh) const {
        static const Material fallback;
        if (materials.empty()) return fallback;
        return materials[submesh < materials.size() ? submesh : materials.size() - 1];
    }
};

}  // namespace engine
