#include "engine/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace engine {

namespace {
// Live cameras, so finding the main one costs a short walk, not a scene search.
std::vector<Camera*> g_cameras;
}  // namespace

void Camera::OnEnable() { g_cameras.push_back(this); }
void Camera::OnDisable() { std::erase(g_cameras, this); }
const std::vector<Camera*>& Camera::allCameras() { return g_cameras; }

Camera* Camera::main() {
    for (Camera* c : g_cameras) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    glm::vec3 eye = t.position();
    // Our +Z forward / +X right frame mirrors GL's; flip X in view space to match.
    glm::mat4 look = glm::lookAt(eye, eye + t.forward(), t.up());
    return glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) * look;
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

namespace {

float Aspect() {
    const Screen& s = Runtime::Current().screen;
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

}  // namespace

// The direction through a screen point, scaled so its forward part is 1.
glm::vec3 Camera::ViewDirection(const glm::vec2& screen) const {
    const Screen& s = Runtime::Current().screen;
    float nx = screen.x / static_cast<float>(s.width) * 2.0f - 1.0f;
    float ny = screen.y / static_cast<float>(s.height) * 2.0f - 1.0f;
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // The three axes from one world rotation (what forward(), right() and up() each make).
    const glm::quat q = transform().rotation();
    return q * glm::vec3(0, 0, 1) + q * glm::vec3(1, 0, 0) * (nx * tanHalf * Aspect()) +
           q * glm::vec3(0, 1, 0) * (ny * tanHalf);
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    return Ray{transform().position(), glm::normalize(ViewDirection(screen))};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    // z is the distance along the forward axis, as for a perspective camera.
    return transform().position() + ViewDirection(glm::vec2(screen)) * screen.z;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const Screen& s = Runtime::Current().screen;
    const Transform& t = transform();
    glm::vec3 d = world - t.position();
    // Anchors ask for every one of their points every frame: one world rotation for the
    // three axes, as forward(), right() and up() each make it.
    const glm::quat q = t.rotation();
    float z = glm::dot(d, q * glm::vec3(0, 0, 1));
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    if (std::abs(z) < 1e-6f) return {0, 0, z};
    float nx = glm::dot(d, q * glm::vec3(1, 0, 0)) / (z * tanHalf * Aspect());
    float ny = glm::dot(d, q * glm::vec3(0, 1, 0)) / (z * tanHalf);
    return {(nx + 1.0f) * 0.5f * static_cast<float>(s.width), (ny + 1.0f) * 0.5f * static_cast<float>(s.height), z};
}

}  // namespace engine
