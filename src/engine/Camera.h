#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/Component.h"

namespace engine {

struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;
};

// A perspective camera looking down its object's forward axis.
class Camera : public Behaviour<Camera> {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec4 backgroundColor{0.53f, 0.76f, 0.9f, 1.0f};
    int depth = 0;  // higher draws later, on top

    static Camera* main();  // the live camera tagged "MainCamera"
    static const std::vector<Camera*>& allCameras();  // every live camera

    void OnEnable() override;
    void OnDisable() override;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Screen pixels (origin bottom left) with z = distance along the view axis.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;

private:
    glm::vec3 ViewDirection(const glm::vec2& screen) const;
};

}  // namespace engine
