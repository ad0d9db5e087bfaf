/*
 * Keeps a component's own flags and leaves lists, routines and delayed calls to the current
 * runtime.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace engine {

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!owner_ || !Runtime::HasCurrent()) return;
    Runtime& rt = Runtime::Current();
    if (value) {
        rt.Activate(this);
    } else if (live_) {
        // Cleared before the callback, so isActiveAndEnabled() is already false inside OnDisable.
        live_ = false;
        Restep();
        // Off the per-frame lists too, as when its object goes inactive: a destroy then
        // need not sweep them for it.
        rt.Unlist(this);
        rt.StopAwaitingStart(this);
        OnDisable();
    }
}

void Component::SetStepIdle(Phase step, bool idle) {
    // With kUpdate (2) idle, idling kLateUpdate (4) gives 6; waking kUpdate then leaves 4.
    const uint8_t mask = static_cast<uint8_t>(idle ? (idle_ | step) : (idle_ & ~step));
    if (mask == idle_) return;
    if (listed_) {
        // While listed, the change goes through the runtime, since its phase lists must agree with
        // the mask.
        Runtime::Current().SetIdleSteps(this, mask);
    } else {
        idle_ = mask;
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // An inactive or destroyed component gets an empty handle, and the routine never runs.
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return {};
    Runtime& rt = Runtime::Current();
    return rt.routines.Start(this, std::move(routine), rt.time.frameCount);
}

void Component::StopRoutine(RoutineHandle handle) { Runtime::Current().routines.Stop(handle); }

void Component::StopAllRoutines() { Runtime::Current().routines.StopAll(this); }

void Component::Invoke(std::function<void()> fn, float delaySeconds) {
    Runtime& rt = Runtime::Current();
    // Due in game time: a delay of 0.5 asked at 10.0 falls due at 10.5.
    rt.routines.Invoke(this, std::move(fn), rt.time.time + delaySeconds);
}

void Component::CancelInvoke() { Runtime::Current().routines.CancelInvoke(this); }

bool Component::IsInvoking() const { return Runtime::Current().routines.IsInvoking(this); }

}  // namespace engine
