/*
 * Keeps started coroutines and delayed calls in two vectors and advances them once per Tick. An
 * awaiter writes its condition into the coroutine's promise, Resume copies the kind and time into
 * the slot, and Tick tests them to choose what to resume. Stopping and cancelling only mark
 * entries dead. Sweep frees them, and runs only while ticking_ is zero, so indexes stay valid
 * during a pass.
 */
#include "engine/Routine.h"

#include <algorithm>

#include "engine/Runtime.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

void Wait::await_suspend(Routine::Handle h) const {
    double now = Runtime::Current().time.time;
    // The deadline is absolute: at game time 10, a wait of 1.5 seconds stores 11.5.
    h.promise().wait = WaitCondition{WaitCondition::Kind::GameTime, now + seconds, {}};
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : slots_) {
        if (s.handle) s.handle.destroy();
    }
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, uint64_t frame) {
    // The scheduler owns the coroutine frame from here on, so the Routine parameter's destructor
    // finds nothing to destroy.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint64_t id = nextId_++;
    slots_.push_back(Slot{id, owner, h, frame});
    // Like a plain call, the routine runs at once up to its first wait.
    Resume(slots_.size() - 1, frame);
    if (ticking_ == 0) Sweep();
    return RoutineHandle{id};
}

void RoutineScheduler::Resume(size_t index, uint64_t frame) {
    slots_[index].running = true;
    Routine::Handle h = slots_[index].handle;
    ++ticking_;  // no sweeping while a routine runs: slot indexes must stay put
    h.resume();
    --ticking_;
    // The vector may have grown while the routine ran; look the slot up again.
    Slot& s = slots_[index];
    s.running = false;
    // Tick skips slots suspended in its own frame, so a routine started in frame 7 is first tested
    // in frame 8.
    s.suspendedFrame = frame;
    if (h.done()) {
        s.dead = true;
        return;
    }
    const WaitCondition& w = h.promise().wait;
    s.waitKind = w.kind;
    s.waitUntil = w.untilTime;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& s : slots_) {
        // A routine that stops itself still runs on to its next suspension; it is just never
        // resumed after that.
        if (s.id == handle.id) s.dead = true;
    }
    if (ticking_ == 0) Sweep();
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& s : slots_) {
        if (s.owner == owner) s.dead = true;
    }
    if (ticking_ == 0) Sweep();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (const auto& s : slots_) {
        if (s.id == handle.id) return !s.dead;
    }
    return false;
}

void RoutineScheduler::Tick(uint64_t frame, double time) {
    ++ticking_;
    // Routines started during this pass wait for the next frame.
    size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
        Slot& s = slots_[i];
        if (s.dead || s.running || s.suspendedFrame >= frame) continue;
        bool ready = false;
        switch (s.waitKind) {
            case WaitCondition::Kind::NextFrame: ready = true; break;
            case WaitCondition::Kind::GameTime: ready = time >= s.waitUntil; break;
            case WaitCondition::Kind::Predicate: {
                const WaitCondition& w = s.handle.promise().wait;
                ready = w.predicate && w.predicate();
                break;
            }
        }
        if (ready) Resume(i, frame);
    }
    // Counted after the routines have run, so a call they queue can run in this pass, while one
    // queued by another call waits for the next Tick.
    size_t m = calls_.size();
    for (size_t i = 0; i < m; ++i) {
        if (calls_[i].dead || calls_[i].due > time) continue;
        calls_[i].dead = true;
        // Moved to a local because the function may queue more calls and reallocate calls_ while
        // it runs.
        auto fn = std::move(calls_[i].fn);
        fn();
    }
    --ticking_;
    Sweep();
}

void RoutineScheduler::Sweep() {
    for (auto& s : slots_) {
        // A coroutine may only be destroyed while suspended, so running slots are kept.
        if (s.dead && !s.running && s.handle) {
            s.handle.destroy();
            s.handle = nullptr;
        }
    }
    std::erase_if(slots_, [](const Slot& s) { return s.dead && !s.running && !s.handle; });
    std::erase_if(calls_, [](const Call& c) { return c.dead; });
}

void RoutineScheduler::Invoke(Component* owner, std::function<void()> fn, double dueTime) {
    calls_.push_back(Call{owner, std::move(fn), dueTime});
}

void RoutineScheduler::CancelInvoke(const Component* owner) {
    for (auto& c : calls_) {
        if (c.owner == owner) c.dead = true;
    }
}

bool RoutineScheduler::IsInvoking(const Component* owner) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return c.owner == owner && !c.dead; });
}

}  // namespace engine
