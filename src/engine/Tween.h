#pragma once
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/Ease.h"
#include "engine/Ref.h"

namespace engine {

class GameObject;

enum class LoopType { Restart, Yoyo };

// One running tween of a transform. Start values are taken when the delay runs out.
class Tween {
public:
    enum class Property { Position, LocalPosition, LocalScale };

    Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
    Tween& SetEase(Ease e) { ease_ = e; return *this; }
    // loops < 0 repeats for ever; a yoyo loop of 2 goes there and back.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart) {
        loops_ = loops;
        loopType_ = type;
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }
    void Kill() { killed_ = true; }
    bool active() const { return !killed_ && !done_; }

private:
    friend class TweenManager;
    Ref<GameObject> target_;
    Property property_ = Property::Position;
    glm::vec3 from_{0.0f}, to_{0.0f};
    float duration_ = 0, delay_ = 0, elapsed_ = 0;
    Ease ease_ = Ease::Default;
    int loops_ = 1, loopsDone_ = 0;
    LoopType loopType_ = LoopType::Restart;
    std::function<void()> onComplete_;
    bool started_ = false, killed_ = false, done_ = false;
};

// Advances every tween once per frame by the scaled frame time.
class TweenManager {
public:
    Tween& Move(GameObject& target, const glm::vec3& worldTo, float duration);
    Tween& MoveLocal(GameObject& target, const glm::vec3& localTo, float duration);
    Tween& Scale(GameObject& target, const glm::vec3& to, float duration);
    Tween& Scale(GameObject& target, float to, float duration) {
        return Scale(target, glm::vec3(to), duration);
    }
    void Kill(const GameObject& target);
    void Tick(float dt);
    size_t count() const { return tweens_.size(); }

private:
    Tween& Add(GameObject& target, Tween::Property p, const glm::vec3& to, float duration);
    std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace engine
