/*
 * Moves or scales objects over time. Move, MoveLocal and Scale queue a tween through Add, and Tick
 * advances the queue by the time given, writing the eased value to the target's transform. Kill
 * and Tick mark tweens as ended, and the end of Tick is the one place that removes them, so the
 * list doesn't shrink while it is being walked.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <glm/common.hpp>

#include "engine/GameObject.h"

namespace engine {

namespace {

glm::vec3 Read(const GameObject& go, Tween::Property p) {
    switch (p) {
        case Tween::Property::Position: return go.transform.position();
        case Tween::Property::LocalPosition: return go.transform.localPosition();
        case Tween::Property::LocalScale: return go.transform.localScale();
    }
    return {};
}

void Write(GameObject& go, Tween::Property p, const glm::vec3& v) {
    switch (p) {
        case Tween::Property::Position: go.transform.SetPosition(v); break;
        case Tween::Property::LocalPosition: go.transform.SetLocalPosition(v); break;
        case Tween::Property::LocalScale: go.transform.SetLocalScale(v); break;
    }
}

}  // namespace

// The returned reference survives growth of the list, as the tween has its own allocation, but
// dies in the Tick that removes the tween.
Tween& TweenManager::Add(GameObject& target, Tween::Property p, const glm::vec3& to, float duration) {
    auto t = std::make_unique<Tween>();
    t->target_ = Ref<GameObject>(&target);
    t->property_ = p;
    t->to_ = to;
    t->duration_ = duration;
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

Tween& TweenManager::Move(GameObject& target, const glm::vec3& worldTo, float duration) {
    return Add(target, Tween::Property::Position, worldTo, duration);
}
Tween& TweenManager::MoveLocal(GameObject& target, const glm::vec3& localTo, float duration) {
    return Add(target, Tween::Property::LocalPosition, localTo, duration);
}
Tween& TweenManager::Scale(GameObject& target, const glm::vec3& to, float duration) {
    return Add(target, Tween::Property::LocalScale, to, duration);
}

void TweenManager::Kill(const GameObject& target) {
    for (auto& t : tweens_) {
        // A killed tween stops where it is, without its onComplete_.
        if (t->target_.get() == &target) t->killed_ = true;
    }
}

void TweenManager::Tick(float dt) {
    // Callbacks may start new tweens; those begin next frame.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];
        if (t.killed_ || t.done_) continue;
        GameObject* go = t.target_.get();
        if (!go) {
            t.killed_ = true;
            continue;
        }
        float step = dt;
        if (!t.started_) {
            t.delay_ -= step;
            if (t.delay_ > 0) continue;
            // A delay of 0.05 with steps of 0.02 runs out in the third, leaving 0.01 to play.
            step = -t.delay_;  // what is left of this frame after the delay
            t.started_ = true;
            // Read now and not in Add, so a delayed tween starts from wherever the target has got
            // to.
            t.from_ = Read(*go, t.property_);
        }
        t.elapsed_ += step;
        // Negative loops run without end; 0 counts as 1.
        int total = t.loops_ < 0 ? -1 : std::max(t.loops_, 1);
        bool finished = false;
        if (t.duration_ <= 0) {
            // Ends at once, even with endless loops: subtracting a zero duration below would not
            // get anywhere.
            t.loopsDone_ = total < 0 ? 1 : total;
            finished = true;
        }
        // A long frame can pass several loops: 1.2 elapsed at duration 0.5 makes two, with 0.2
        // left.
        while (!finished && t.elapsed_ >= t.duration_) {
            ++t.loopsDone_;
            if (total >= 0 && t.loopsDone_ >= total) {
                finished = true;
            } else {
                t.elapsed_ -= t.duration_;
            }
        }
        // A yoyo plays every odd loop backwards, its ease mirrored in time.
        int loop = finished ? t.loopsDone_ - 1 : t.loopsDone_;
        // A yoyo of two loops finishes with loop = 1, so it ends back at from_.
        bool backwards = t.loopType_ == LoopType::Yoyo && loop % 2 == 1;
        float f = finished ? 1.0f : glm::clamp(t.elapsed_ / t.duration_, 0.0f, 1.0f);
        float e = Evaluate(t.ease_, backwards ? 1.0f - f : f);
        // Lands exactly on an end, whatever the ease returns there.
        if (finished) e = backwards ? 0.0f : 1.0f;
        Write(*go, t.property_, t.from_ + (t.to_ - t.from_) * e);
        if (finished) {
            t.done_ = true;
            if (t.onComplete_) {
                // Runs after the last value is written and done_ is set.
                auto fn = std::move(t.onComplete_);
                fn();
            }
        }
    }
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->killed_ || t->done_; });
}

}  // namespace engine
