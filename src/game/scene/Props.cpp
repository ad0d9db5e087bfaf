/*
 * Creates single scene objects from a few parameters, either a visible mesh or an invisible
 * collider box, and returns a reference so that the caller can go on configuring it.
 */
#include "game/scene/Props.h"

namespace game::props {

engine::GameObject& Prop(engine::Scene& scene, std::string name, engine::MeshKind kind, glm::vec3 position,
                         glm::vec3 scale, float yawDegrees, std::initializer_list<engine::Material> materials,
                         engine::Transform* parent) {
    engine::GameObject& go = scene.CreateObject(std::move(name), parent);
    go.transform.SetLocalPosition(position);
    go.transform.SetLocalScale(scale);
    go.transform.SetLocalEulerAngles({0, yawDegrees, 0});
    // Copied into a vector because the array behind an initializer_list lives no longer than the
    // caller's expression.
    go.AddComponent<engine::MeshRenderer>(kind, std::vector<engine::Material>(materials));
    return go;
}

engine::BoxCollider& Volume(engine::Scene& scene, std::string name, glm::vec3 position, glm::vec3 size,
                            engine::Transform* parent, bool trigger) {
    engine::GameObject& go = scene.CreateObject(std::move(name), parent);
    go.transform.SetLocalPosition(position);
    auto* box = go.AddComponent<engine::BoxCollider>();
    // Sized on the collider, so the object's scale is left alone.
    box->SetSize(size);
    box->SetTrigger(trigger);
    return *box;
}

}  // namespace game::props
