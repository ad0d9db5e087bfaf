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
    const uint64_t targetStamp = t->transform.worldStamp(), cameraStamp = cam->transform().worldStamp();
    const bool same = k.valid && k.target == t && k.camera == cam && k.targetStamp == targetStamp &&
                      k.cameraStamp == cameraStamp && SameBits(k.fieldOfView, cam->fieldOfView) &&
                      SameBits(k.nearClip, cam->nearClip) && SameBits(k.scale, scale) && k.width == screen.width &&
                      k.height == screen.height && SameBits(k.worldOffset, worldOffset) &&
                      SameBits(k.screenOffset, screenOffset) && k.ownStamp == tr.worldStamp();
    if (same) {
        if (k.settled) return;
        // Placing it again would take this depth: the same as last time, the same write.
        if (SameBits(tr.position().z, k.z)) {
            k.settled = true;
            return;
        }
    }
    glm::vec3 s = cam->WorldToScreenPoint(t->transform.position() + worldOffset);
    glm::vec2 p = glm::vec2(s.x, s.y) + screenOffset * scale;
    if (s.z <= cam->nearClip) p = glm::vec2(-1e5f);
    glm::vec3 world = tr.position();
    tr.SetPosition(glm::vec3(p, world.z));
    k.target = t;
    k.camera = cam;
    k.targetStamp = targetStamp;
    k.cameraStamp = cameraStamp;
    k.fieldOfView = cam->fieldOfView;
    k.nearClip = cam->nearClip;
    k.scale = scale;
    k.width = screen.width;
    k.height = screen.height;
    k.worldOffset = worldOffset;
    k.screenOffset = screenOffset;
    k.z = world.z;
    k.ownStamp = tr.worldStamp();
    k.valid = true;
    k.settled = false;
}

}  // namespace engine
