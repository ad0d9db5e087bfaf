/*
 * Each late update projects the target's world point through the main camera and writes the result
 * to this element's position. The work is skipped while the inputs compared by Inputs::Same are
 * equal, with transform stamps standing in for the transforms themselves. The canvas lookup
 * supplies the scale and keeps a cache of its own.
 */
#include "engine/rendering/WorldAnchor.h"

#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "engine/SameBits.h"
#include "engine/ui/Canvas.h"

namespace engine {

Canvas* WorldAnchor::CanvasAbove() {
    CanvasCache& c = canvas_;
    const uint64_t hierarchy = Transform::hierarchyChanges(), components = GameObject::componentsAdded();
    Canvas* canvas = c.canvas.get();
    // hadCanvas tells a canvas that went away, which needs a new search, from a search that found
    // none, whose null stays valid.
    if (!c.looked || c.hierarchyAt != hierarchy || c.componentsAt != components || (c.hadCanvas && !canvas)) {
        canvas = gameObject().GetComponentInParent<Canvas>();
        c.canvas = Ref<Canvas>(canvas);
        c.hierarchyAt = hierarchy;
        c.componentsAt = components;
        c.looked = true;
        c.hadCanvas = canvas != nullptr;
    }
    return canvas;
}

void WorldAnchor::LateUpdate() {
    GameObject* t = target.get();
    Camera* cam = Camera::main();
    if (!t || !cam) return;
    float scale = 1.0f;
    if (Canvas* canvas = CanvasAbove()) scale = canvas->scaleFactor;
    const Screen& screen = Runtime::Current().screen;
    Transform& tr = transform();
    Placed& k = placed_;
    const Inputs now{t,
                     cam,
                     t->transform.worldStamp(),
                     cam->transform().worldStamp(),
                     tr.worldStamp(),
                     cam->fieldOfView,
                     cam->nearClip,
                     scale,
                     screen.width,
                     screen.height,
                     worldOffset,
                     screenOffset};
    if (k.valid && k.from.Same(now)) {
        if (k.settled) return;
        // Placing it again would take this depth: the same as last time, the same write.
        if (SameBits(tr.position().z, k.z)) {
            k.settled = true;
            return;
        }
    }
    glm::vec3 s = cam->WorldToScreenPoint(t->transform.position() + worldOffset);
    // With scale 0.5, a screenOffset of 10 moves the point by 5.
    glm::vec2 p = glm::vec2(s.x, s.y) + screenOffset * scale;
    if (s.z <= cam->nearClip) p = glm::vec2(-1e5f);
    glm::vec3 world = tr.position();
    // Only x and y come from the projection; the element keeps its own depth.
    tr.SetPosition(glm::vec3(p, world.z));
    k.from = now;
    // The stamp in now was read before the write, so keeping it could make the next frame look
    // changed by this very move.
    k.from.ownStamp = tr.worldStamp();  // as the write left it
    k.z = world.z;
    k.valid = true;
    k.settled = false;
}

bool WorldAnchor::Inputs::Same(const Inputs& o) const {
    return target == o.target && camera == o.camera && targetStamp == o.targetStamp && cameraStamp == o.cameraStamp &&
           ownStamp == o.ownStamp && SameBits(fieldOfView, o.fieldOfView) && SameBits(nearClip, o.nearClip) &&
           SameBits(scale, o.scale) && width == o.width && height == o.height && SameBits(worldOffset, o.worldOffset) &&
           SameBits(screenOffset, o.screenOffset);
}

}  // namespace engine
