#pragma once
#include "engine/Coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace engine {

class Component;

// What a suspended routine waits for.
struct WaitCondition {
    enum class Kind { NextFrame, GameTime, Predicate };
    Kind kind = Kind::NextFrame;
    double untilTime = 0;  // game time (scaled) at which a GameTime wait ends
    std::function<bool()> predicate;
};

// A timed sequence written as a C++20 coroutine: `co_await Wait(1.0f)`,
// `co_await NextFrame()`, `co_await WaitUntil(pred)`. Started by Component::StartRoutine.
class Routine {
public:
    struct promise_type {
        WaitCondition wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_ = nullptr;
};

// Waits the given seconds of scaled game time (at least one frame).
struct Wait {
    // Spelled out: clang before 16 has no aggregate initialisation from parentheses.
    constexpr explicit Wait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitCondition{WaitCondition::Kind::NextFrame, 0, {}};
    }
    void await_resume() const noexcept {}
};

// Waits until the predicate holds, tested once per frame from the next frame on.
// Await it as a named local (`WaitUntil w{pred}; co_await w;`): g++ 12 destroys
// temporaries with destructors inside a co_await expression twice.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = WaitCondition{WaitCondition::Kind::Predicate, 0, std::move(predicate)};
    }
    void await_resume() const noexcept {}
};

// A value naming a started routine; stays set after the routine ends until cleared.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Runs routines and delayed calls, in the order they were started.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    RoutineHandle Start(Component* owner, Routine routine, uint64_t frame);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    void Tick(uint64_t frame, double time);
    size_t count() const { return slots_.size(); }

    void Invoke(Component* owner, std::function<void()> fn, double dueTime);
    void CancelInvoke(const Component* owner);
    bool IsInvoking(const Component* owner) const;

private:
    struct Slot {
        uint64_t id;
        Component* owner;
        Routine::Handle handle;
        uint64_t suspendedFrame;
        bool running = false;
        bool dead = false;
        // The routine's wait as it suspended, but for a predicate: only the routine sets its
        // wait, and only while it runs, so the pass need not read the routine's own frame (a
        // cache miss each) to find a timed wait not yet over.
        WaitCondition::Kind waitKind = WaitCondition::Kind::NextFrame;
        double waitUntil = 0;
    };
    struct Call {
        Component* owner;
        std::function<void()> fn;
        double due;
        bool dead = false;
    };
    void Resume(size_t index, uint64_t frame);
    void Sweep();

    std::vector<Slot> slots_;
    std::vector<Call> calls_;
    uint64_t nextId_ = 1;
    int ticking_ = 0;
};

}  // namespace engine
