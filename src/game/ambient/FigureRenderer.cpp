/*
 * Keeps the slot materials of a figure and the renderers of its pieces in step: setting a slot
 * stores the material and hands it to each live piece of that slot.
 */
#include "game/ambient/FigureRenderer.h"

#include "engine/GameObject.h"
#include "engine/rendering/MeshRenderer.h"

namespace game {

void FigureRenderer::SetMaterial(int slot, const engine::Material& material) {
    if (slot < 0 || static_cast<size_t>(slot) >= materials.size()) return;
    materials[static_cast<size_t>(slot)] = material;
    for (const Piece& p : pieces) {
        if (p.slot != slot) continue;
        if (engine::MeshRenderer* r = p.renderer.get()) r->materials = {material};
    }
}

void FigureRenderer::Show(bool shown) { gameObject().SetActive(shown); }

// Reads the object's own flag, so a figure under a hidden parent can still count as shown.
bool FigureRenderer::shown() const { return gameObject().activeSelf(); }

void FigureRenderer::RemapRefs(const engine::RefMap& m) {
    for (Piece& p : pieces) p.renderer.Remap(m);
}

}  // namespace game
