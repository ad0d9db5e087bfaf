#include "engine/rendering/WorldAnchor.h"

#include "engine/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {

void WorldAnchor::LateUpdate() {
    GameObject* t = target.get();
    Camera* cam = Camera::main();
    if (!t || !cam) return;
    glm::vec3 s = cam->WorldToScreenPoint(t->transform.position() + worldOffset);
    float scale = 1.0f;
    if (auto* canvas = gameObject().GetComponentInParent<Canvas>()) scale = canvas->scaleFactor;
    glm::vec2 p = glm::vec2(s.x, s.y) + screenOffset * scale;
    if (s.z <= cam->nearClip) p = glm::vec2(-1e5f);
    Transform& tr = transform();
    glm::vec3 world = tr.position();
    tr.SetPosition(glm::vec3(p, world.z));
}

}  // namespace engine
