#include "game/ui/CameraMovement.h"

#include <glm/geometric.hpp>

#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "game/ui/PointerOverUi.h"

namespace game {

CameraMovement* CameraMovement::instance = nullptr;
std::function<bool()> CameraMovement::conferenceActiveCheck;

void CameraMovement::Awake() {
    instance = this;
    // One finger pans; there is no pinch or twist to track.
    engine::Runtime::Current().input.multiTouchEnabled = false;
}

void CameraMovement::Start() { transform().SetPosition(camAtStart); }

void CameraMovement::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CameraMovement::Update() {
    const engine::Input& input = engine::Runtime::Current().input;
    // With no press, hold or release there is nothing to pan, and the hit test is the cost.
    if (!input.GetMouseButtonDown() && !input.GetMouseButton() && !input.GetMouseButtonUp()) return;
    bool overUi = IsPointerOverUIObject();
    // A press that begins on the interface belongs to it: sliding off it onto the scene
    // must not pan from the previous press's start and make the view jump.
    if (input.GetMouseButtonDown()) pressBeganOnUi_ = overUi;
    // A release over the interface leaves the flag set until a release elsewhere.
    if (overUi || IsConferenceActive()) return;
    if (input.GetMouseButtonDown()) {
        hit_position = glm::vec3(input.mousePosition, 0.0f);
        camera_position = transform().position();
    }
    if (input.GetMouseButton() && !pressBeganOnUi_) {
        current_position = glm::vec3(input.mousePosition, 0.0f);
        if (glm::distance(hit_position, current_position) > kDragThreshold) {
            isDragOn = true;
            LeftMouseDrag();
        }
    }
    if (input.GetMouseButtonUp()) isDragOn = false;
}

void CameraMovement::LeftMouseDrag() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    hit_position.z = camera_position.y;
    current_position.z = camera_position.y;
    // The world point first touched stays under the finger.
    glm::vec3 a = cam->ScreenToWorldPoint(current_position);
    glm::vec3 b = cam->ScreenToWorldPoint(hit_position);
    glm::vec3 p = camera_position - (a - b);

    auto clampAxis = [](float v, const engine::Ref<engine::GameObject>& lo, const engine::Ref<engine::GameObject>& hi,
                        int axis) {
        if (engine::GameObject* l = lo.get(); l && v < l->transform.position()[axis]) return l->transform.position()[axis];
        if (engine::GameObject* h = hi.get(); h && v > h->transform.position()[axis]) return h->transform.position()[axis];
        return v;
    };
    p.x = clampAxis(p.x, minX, maxX, 0);
    p.y = clampAxis(p.y, minY, maxY, 1);
    p.z = clampAxis(p.z, minZ, maxZ, 2);
    transform().SetPosition(p);
}

void CameraMovement::RemapRefs(const engine::RefMap& m) {
    for (auto* r : {&minX, &maxX, &minZ, &maxZ, &minY, &maxY}) r->Remap(m);
}

}  // namespace game
