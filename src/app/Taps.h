#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string_view>

namespace engine {
class Collider;
class GameObject;
class Runtime;
}  // namespace engine

namespace app {

// Where a player would put a finger to press something, found the way a finger would:
// through the screen, the interface hit test and the scene pick.

// The centre of an interface element, if a press there lands on it (or a child of it).
std::optional<glm::vec2> UiPoint(engine::Runtime& rt, const engine::GameObject& element);
// A point on a scene object's collider that the pick from the camera reaches and the
// interface does not cover, if the object is in view.
std::optional<glm::vec2> ScenePoint(engine::Runtime& rt, const engine::Collider& target);
// The screen point of a world position (which may lie off screen).
glm::vec2 ScreenOf(const glm::vec3& world);

class Tapper;
// Taps the collider if it is in view; otherwise drags the view so that the world point
// comes to the upper middle of the screen, clear of the bottom panels. True on a tap.
bool TapOrPan(engine::Runtime& rt, Tapper& tapper, const engine::Collider& target, const glm::vec3& world);

// Starts a tap on an interface element if a finger can reach it (see UiPoint); true if so.
bool TapUiElement(engine::Runtime& rt, Tapper& tapper, const engine::GameObject* element);

// The first shown object of that name under root, at most `depth` levels down (the HUD's
// buttons, a panel's close button).
engine::GameObject* FindShown(const engine::GameObject& root, std::string_view name, int depth = 2);

// A press in one frame and its release in the next, as a short tap.
class Tapper {
public:
    void Tap(glm::vec2 at) {
        at_ = at;
        step_ = 1;
    }
    // A drag from one point to another over a few frames (pans the view, scrolls a list).
    void Drag(glm::vec2 from, glm::vec2 to, int frames = 8);
    bool busy() const { return step_ != 0; }
    // Feeds the next pointer event; call once before each frame.
    void BeforeFrame(engine::Runtime& rt);

private:
    glm::vec2 at_{0.0f}, to_{0.0f};
    int step_ = 0;       // 0 idle; tap: 1 press, 2 release; drag: counts frames
    int dragFrames_ = 0;
    bool dragging_ = false;
};

}  // namespace app
