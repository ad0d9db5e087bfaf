#pragma once
#include <glm/vec2.hpp>
#include <unordered_set>

namespace engine {

enum class Key : int {
    A = 'a', C = 'c', D = 'd', F = 'f', S = 's', Space = ' ', Escape = 27,
};

// Pointer and keyboard state of the current frame. The front end (or a bot) feeds
// events in; the runtime clears the went-down / went-up edges after every frame.
// Screen positions are pixels with the origin at the bottom left.
class Input {
public:
    glm::vec2 mousePosition{0.0f};
    bool multiTouchEnabled = true;

    bool GetMouseButtonDown() const { return down_; }
    bool GetMouseButton() const { return held_; }
    bool GetMouseButtonUp() const { return up_; }
    bool GetKeyDown(Key k) const { return keysDown_.count(static_cast<int>(k)) != 0; }
    bool GetKey(Key k) const { return keysHeld_.count(static_cast<int>(k)) != 0; }

    void PointerDown(glm::vec2 pos) {
        mousePosition = pos;
        down_ = true;
        held_ = true;
    }
    void PointerMove(glm::vec2 pos) { mousePosition = pos; }
    void PointerUp(glm::vec2 pos) {
        mousePosition = pos;
        up_ = true;
        held_ = false;
    }
    void KeyDown(Key k) {
        if (keysHeld_.insert(static_cast<int>(k)).second) keysDown_.insert(static_cast<int>(k));
    }
    void KeyUp(Key k) { keysHeld_.erase(static_cast<int>(k)); }
    void EndFrame() {
        down_ = false;
        up_ = false;
        keysDown_.clear();
    }

private:
    bool down_ = false, held_ = false, up_ = false;
    std::unordered_set<int> keysHeld_, keysDown_;
};

}  // namespace engine
