#pragma once
#include <nlohmann/json.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

namespace game {

// Scene data from content/<name>.json. A missing or broken file reads as empty, so
// every value falls back to the default its reader names.
nlohmann::json LoadContent(const std::string& name);
// The folder: $ROADSIDE_CONTENT if set, else the one beside the sources.
std::string ContentDir();
// The key the save is stored under: the scene's setting, "RoadsideSave" by default.
std::string SaveKeySetting();

glm::vec2 Vec2(const nlohmann::json& j, const char* key, glm::vec2 fallback);
glm::vec3 Vec3(const nlohmann::json& j, const char* key, glm::vec3 fallback);
glm::vec4 Color(const nlohmann::json& j, const char* key, glm::vec4 fallback);

}  // namespace game
