/*
 * Eases a target's local scale from rest to a squashed factor and back, shifting its position so
 * that a chosen pivot stays put. Press, Release and Punch only set up a leg through Begin;
 * LateUpdate advances it and writes through Apply, and Settle ends it at rest. Track keeps a
 * shared list of the squashes in motion, which AtRest walks to stand their targets at rest for a
 * while and then squash them again.
 */
#include "engine/PressSquash.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/Ease.h"
#include "engine/Runtime.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// The squashes away from rest; few at a time, so hit tests can afford to visit them.
std::vector<PressSquash*>& Moving() {
    static std::vector<PressSquash*> moving;
    return moving;
}

int& RestDepth() {
    static int depth = 0;
    return depth;
}

// A handle that was never set shares no ownership, so it orders equal to an empty weak_ptr; one
// whose target was destroyed still has its control block and does not. The first means "use my own
// object", the second "nothing left to move".
template <class T>
bool NeverSet(const Ref<T>& r) {
    const std::weak_ptr<T>& w = r.weak();
    std::weak_ptr<T> none;
    return !w.owner_before(none) && !none.owner_before(w);
}

}  // namespace

PressSquash::PressSquash(const PressSquash& other)
    : Behaviour(other),
      target(other.target),
      pressedScale(other.pressedScale),
      pivot(other.pivot),
      pressSeconds(other.pressSeconds),
      releaseSeconds(other.releaseSeconds) {
    SetStepIdle(kLateUpdate, true);
}

// The shared list holds raw pointers, so a squash must leave it before it dies.
PressSquash::~PressSquash() { Track(false); }

GameObject& PressSquash::Target() const {
    // Only called while the target lives; see the checks in the callers.
    GameObject* t = target.get();
    return t ? *t : gameObject();
}

void PressSquash::Track(bool on) {
    if (on == tracked_) return;
    tracked_ = on;
    // At rest its LateUpdate has nothing to do, and most squashes are at rest.
    SetStepIdle(kLateUpdate, !on);
    auto& m = Moving();
    if (on) {
        m.push_back(this);
    } else {
        std::erase(m, this);
    }
}

void PressSquash::Begin(glm::vec3 toward, Phase phase, float seconds) {
    if (!hasOwner() || (!NeverSet(target) && !target)) return;
    if (phase_ == Phase::Rest) {
        Transform& tr = Target().transform;
        restScale_ = wroteScale_ = tr.localScale();
        restPos_ = wrotePos_ = tr.localPosition();
        factor_ = glm::vec3(1.0f);
        Track(true);
    }
    // Starting from the current factor lets a leg cut short turn round without a jump: released at
    // 0.95 on the way to 0.9, it springs back from 0.95.
    from_ = factor_;
    to_ = toward;
    t_ = 0;
    seconds_ = seconds;
    phase_ = phase;
}

void PressSquash::Apply(glm::vec3 factor) {
    Transform& tr = Target().transform;
    // With rest 2 and factor 0.9 this wrote 1.8; if a tween has since set 3, rest becomes 3 and
    // the next write is 2.7.
    if (tr.localScale() != wroteScale_) restScale_ = tr.localScale();
    if (tr.localPosition() != wrotePos_) restPos_ = tr.localPosition();
    const glm::vec3 s = restScale_ * factor;
    tr.SetLocalScale(s);
    // Shrinking pulls the pivot towards the origin, and this shift cancels it: rest scale 1,
    // factor 0.86 and pivot 0.5 on y move the target up by 0.07.
    if (pivot != glm::vec3(0.0f)) tr.SetLocalPosition(restPos_ + tr.localRotation() * ((restScale_ - s) * pivot));
    // Read back from the transform, since later checks compare for exact equality.
    wroteScale_ = tr.localScale();
    wrotePos_ = tr.localPosition();
    factor_ = factor;
}

void PressSquash::Settle() {
    if (phase_ != Phase::Rest && (NeverSet(target) || target)) {
        Transform& tr = Target().transform;
        // Only a value still as written here is undone; one set by other code stays.
        if (tr.localScale() == wroteScale_) tr.SetLocalScale(restScale_);
        if (pivot != glm::vec3(0.0f) && tr.localPosition() == wrotePos_) tr.SetLocalPosition(restPos_);
    }
    phase_ = Phase::Rest;
    held_ = punch_ = false;
    factor_ = glm::vec3(1.0f);
    Track(false);
}

void PressSquash::Press() {
    if (!isActiveAndEnabled()) return;
    held_ = true;
    punch_ = false;
    pressAt_ = Runtime::Current().input.mousePosition;
    Begin(pressedScale, Phase::Pressing, pressSeconds);
}

void PressSquash::Release() {
    held_ = false;
    punch_ = false;
    // A second release must not restart the spring.
    if (phase_ == Phase::Rest || phase_ == Phase::Releasing) return;
    Begin(glm::vec3(1.0f), Phase::Releasing, releaseSeconds);
}

void PressSquash::Punch(glm::vec3 factor) {
    if (!isActiveAndEnabled()) return;
    held_ = false;
    Begin(factor, Phase::Pressing, pressSeconds);
    punch_ = true;
}

void PressSquash::OnPointerDown() {
    // A press on the interface over the object is not a press on the object.
    Runtime& rt = Runtime::Current();
    if (rt.ui().IsPointerOver(rt.input.mousePosition)) return;
    Press();
}

void PressSquash::OnPointerUp() {
    // A punch is not held, so the pointer going up does not cut it short.
    if (held_) Release();
}

void PressSquash::LateUpdate() {
    if (phase_ == Phase::Rest) return;
    if (!NeverSet(target) && !target) {
        Settle();
        return;
    }
    Runtime& rt = Runtime::Current();
    // Let go or dragged off (a camera pan, a list scroll): no longer a press.
    if (held_ && (!rt.input.GetMouseButton() ||
                  glm::distance(rt.input.mousePosition, pressAt_) > rt.ui().dragThreshold)) {
        Release();
    }
    // Unscaled time keeps the squash running while game time is slowed or stopped.
    t_ += rt.time.unscaledDeltaTime;
    const float f = seconds_ > 0 ? std::min(1.0f, t_ / seconds_) : 1.0f;
    if (f >= 1.0f) {
        if (phase_ == Phase::Releasing) {
            Settle();
            return;
        }
        // A held press comes here every frame until let go, so the target stays squashed even if
        // its rest changes.
        Apply(to_);
        if (punch_) Begin(glm::vec3(1.0f), Phase::Releasing, releaseSeconds);
        return;
    }
    const float e = Evaluate(phase_ == Phase::Releasing ? Ease::OutBack : Ease::OutQuad, f);
    Apply(from_ + (to_ - from_) * e);
}

void PressSquash::OnDisable() { Settle(); }

void PressSquash::RemapRefs(const RefMap& m) { target.Remap(m); }

PressSquash::AtRest::AtRest() {
    if (RestDepth()++ > 0) return;
    for (PressSquash* s : Moving()) {
        if (!NeverSet(s->target) && !s->target) continue;
        Transform& tr = s->Target().transform;
        // Noted per target, so that the destructor puts back only what was swapped here.
        s->swappedScale_ = tr.localScale() == s->wroteScale_;
        s->swappedPos_ = s->pivot != glm::vec3(0.0f) && tr.localPosition() == s->wrotePos_;
        if (s->swappedScale_) tr.SetLocalScale(s->restScale_);
        if (s->swappedPos_) tr.SetLocalPosition(s->restPos_);
    }
}

PressSquash::AtRest::~AtRest() {
    if (--RestDepth() > 0) return;
    for (PressSquash* s : Moving()) {
        if (!NeverSet(s->target) && !s->target) continue;
        Transform& tr = s->Target().transform;
        // Restoring the exact written value keeps the next Apply from taking it for a new rest.
        if (s->swappedScale_) tr.SetLocalScale(s->wroteScale_);
        if (s->swappedPos_) tr.SetLocalPosition(s->wrotePos_);
        s->swappedScale_ = s->swappedPos_ = false;
    }
}

}  // namespace engine
