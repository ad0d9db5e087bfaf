#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/rendering/Material.h"

namespace engine {
class MeshRenderer;
}  // namespace engine

namespace game {

// One part of a figure (a body, a hairstyle, a hat) built from several primitive pieces
// that share numbered material slots, as one mesh with several materials would. Shown
// and hidden through its object.
class FigureRenderer : public engine::Behaviour<FigureRenderer> {
public:
    struct Piece {
        engine::Ref<engine::MeshRenderer> renderer;
        int slot = 0;  // the material slot that colours it
    };
    std::vector<engine::Material> materials;  // one per slot
    std::vector<Piece> pieces;

    // Gives a slot its material and paints every piece of that slot. A slot past the
    // end is ignored.
    void SetMaterial(int slot, const engine::Material& material);
    void Show(bool shown);
    bool shown() const;

    void RemapRefs(const engine::RefMap& m) override;
};

}  // namespace game
