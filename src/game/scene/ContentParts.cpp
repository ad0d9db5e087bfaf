/*
 * Turns a JSON list of parts into props under one parent. BuildParts resolves each mesh name
 * through KindOf, picks a glowing or a plain material, and hands shape, placement and look to
 * props::Prop; a value that is not an array builds nothing.
 */
#include "game/scene/ContentParts.h"

#include <nlohmann/json.hpp>

#include "engine/Scene.h"
#include "engine/rendering/Mesh.h"
#include "game/scene/Content.h"
#include "game/scene/Props.h"
#include "platform/Services.h"

namespace game {

namespace {

// Walks the enum from 0 to Count, so a kind added before Count is found with no change here. The
// comparison is case-sensitive.
std::optional<engine::MeshKind> KindOf(const std::string& name) {
    for (int k = 0; k < static_cast<int>(engine::MeshKind::Count); ++k) {
        const auto kind = static_cast<engine::MeshKind>(k);
        if (engine::MeshLibrary::Name(kind) == name) return kind;
    }
    return std::nullopt;
}

}  // namespace

void BuildParts(engine::Scene& scene, const nlohmann::json& parts, engine::Transform& parent, const std::string& where) {
    if (!parts.is_array()) return;
    for (const nlohmann::json& p : parts) {
        const std::string mesh = p.value("mesh", std::string("Box"));
        const std::optional<engine::MeshKind> kind = KindOf(mesh);
        if (!kind) platform::WriteLog(where + " names no mesh \"" + mesh + "\"; drawn as a box");
        const glm::vec4 color = Color(p, "color", {1, 1, 1, 1});
        // A part with "glow" set to true ignores its "gloss".
        const engine::Material look = p.value("glow", false) ? props::Glow(color) : props::M(color, p.value("gloss", 0.0f));
        props::Prop(scene, "Part", kind.value_or(engine::MeshKind::Box), Vec3(p, "at", glm::vec3(0.0f)),
                    Vec3(p, "size", glm::vec3(1.0f)), p.value("yaw", 0.0f), {look}, &parent);
    }
}

}  // namespace game
