#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <initializer_list>
#include <string>

#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/MeshRenderer.h"

namespace game::props {

// Half the width of the road pieces, kerbs included: the main road's, and the exit
// road's, which is laid at three quarters of the width.
constexpr float kRoadHalfWidth = 3.8f;
constexpr float kExitRoadHalfWidth = 2.9f;

inline engine::Material M(glm::vec4 c, float gloss = 0.0f) { return engine::Material::Of(c, gloss); }
inline engine::Material Glow(glm::vec4 c) { return engine::Material{c, 0.0f, true}; }

// A mesh placed in the scene, optionally under a parent.
engine::GameObject& Prop(engine::Scene& scene, std::string name, engine::MeshKind kind, glm::vec3 position,
                         glm::vec3 scale = glm::vec3(1.0f), float yawDegrees = 0.0f,
                         std::initializer_list<engine::Material> materials = {engine::Material{}},
                         engine::Transform* parent = nullptr);

// An invisible box volume; a trigger unless told otherwise.
engine::BoxCollider& Volume(engine::Scene& scene, std::string name, glm::vec3 position, glm::vec3 size,
                            engine::Transform* parent = nullptr, bool trigger = true);

}  // namespace game::props
