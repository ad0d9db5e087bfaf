#include "engine/rendering/WorldAnchor.h"

#include "engine/Camera.h"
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
    glm::vec3 s = cam->WorldToScreenPoint(t->transform.position() + worldOffset);
    float scale = 1.0f;
    if (Canvas* canvas = CanvasAbove()) scale = canvas->scaleFactor;
    glm::vec2 p = glm::vec2(s.x, s.y) + screenOffset * scale;
    if (s.z <= cam->nearClip) p = glm::vec2(-1e5f);
    Transform& tr = transform();
    glm::vec3 world = tr.position();
    tr.SetPosition(glm::vec3(p, world.z));
}

}  // namespace engine
