#pragma once
#include <functional>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

// Drag-to-pan on the camera rig (the object whose world position is the view's), held
// inside the box of six scene markers, and the drag flag that taps on scene objects obey.
class CameraMovement : public engine::Behaviour<CameraMovement> {
public:
    static CameraMovement* instance;

    glm::vec3 camAtStart{0.0f};
    glm::vec3 hit_position{0.0f};      // screen pixels; z carries the depth of the pan
    glm::vec3 current_position{0.0f};
    glm::vec3 camera_position{0.0f};   // rig's world position when the press began
    engine::Ref<engine::GameObject> minX, maxX, minZ, maxZ, minY, maxY;
    bool isDragOn = false;

    // Presses that move no further than this (pixels) stay taps.
    static constexpr float kDragThreshold = 1.5f;

    // The conference quiz sets this when it exists; while it answers true the camera
    // ignores the pointer.
    static std::function<bool()> conferenceActiveCheck;
    static bool IsConferenceActive() { return conferenceActiveCheck && conferenceActiveCheck(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void LeftMouseDrag();

    void RemapRefs(const engine::RefMap& m) override;

private:
    bool pressBeganOnUi_ = false;
};

}  // namespace game
