/*
 * Finds and parses the scene's JSON files and reads number arrays out of them, turning each
 * failure it detects into a usable value. LoadContent builds its path on ContentDir and returns an
 * empty object after logging a file it can't open or parse. Vec2, Vec3 and Color then read the
 * result through ReadFloats, which leaves the caller's fallback in force when a key is absent or
 * its array is malformed.
 */
#include "game/scene/Content.h"

#include <cstdlib>
#include <fstream>

#include "platform/Services.h"

namespace game {

std::string ContentDir() {
    if (const char* dir = std::getenv("ROADSIDE_CONTENT"); dir && *dir) return dir;
    return ROADSIDE_CONTENT_DIR;
}

std::string SaveKeySetting() { return LoadContent("startup").value("saveKey", std::string("RoadsideSave")); }

nlohmann::json LoadContent(const std::string& name) {
    std::string path = ContentDir() + "/" + name + ".json";
    std::ifstream in(path);
    auto* log = platform::Services::Current().log;
    if (!in) {
        if (log) log->Write("Content file missing: " + path);
        return nlohmann::json::object();
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        if (log) log->Write("Content file unreadable: " + path);
        return nlohmann::json::object();
    }
    return j;
}

namespace {

// N comes from the caller's array and the JSON length must match it exactly, so a colour given as
// three numbers yields the fallback. A bad element can leave out half filled; read it only after
// true.
template <int N>
bool ReadFloats(const nlohmann::json& j, const char* key, float (&out)[N]) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != N) return false;
    for (int i = 0; i < N; ++i) {
        if (!(*it)[i].is_number()) return false;
        out[i] = (*it)[i].get<float>();
    }
    return true;
}

}  // namespace

glm::vec2 Vec2(const nlohmann::json& j, const char* key, glm::vec2 fallback) {
    float v[2];
    return ReadFloats(j, key, v) ? glm::vec2(v[0], v[1]) : fallback;
}

glm::vec3 Vec3(const nlohmann::json& j, const char* key, glm::vec3 fallback) {
    float v[3];
    return ReadFloats(j, key, v) ? glm::vec3(v[0], v[1], v[2]) : fallback;
}

glm::vec4 Color(const nlohmann::json& j, const char* key, glm::vec4 fallback) {
    float v[4];
    return ReadFloats(j, key, v) ? glm::vec4(v[0], v[1], v[2], v[3]) : fallback;
}

}  // namespace game
