#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {
class Scene;
class Transform;
}  // namespace engine

namespace game {

// A model described in content as a list of parts, each
// {"mesh", "at", "size", "yaw", "color", "glow", "gloss"}, built under `parent`. A mesh
// name the game does not know is drawn as a box, with a line naming `where` it was.
void BuildParts(engine::Scene& scene, const nlohmann::json& parts, engine::Transform& parent, const std::string& where);

}  // namespace game
