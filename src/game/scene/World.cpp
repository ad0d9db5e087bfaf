#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "game/scene/Scenes.h"

namespace game {

void BuildWorld(engine::Scene& scene) {
    engine::GameObject& rig = scene.CreateObject("CameraRig");
    rig.transform.localPosition = {0, 18, -14};
    engine::GameObject& cam = scene.CreateObject("Main Camera", &rig.transform);
    cam.tag = "MainCamera";
    cam.transform.SetLocalEulerAngles({55, 0, 0});
    cam.AddComponent<engine::Camera>();
}

}  // namespace game
