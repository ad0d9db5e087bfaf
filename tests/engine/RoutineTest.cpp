/*
 * Tests coroutine routines and delayed calls owned by a component: when they resume, and what
 * stops them. The fixture's scene builder makes one object with a Sequencer, whose routines write
 * to a log or count frames. A test starts a routine, steps the runtime by fixed amounts of time
 * and compares the log or the count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {

class Sequencer : public Behaviour<Sequencer> {
public:
    std::vector<std::string> log;
    int frames = 0;

    // The mark is taken by value so that the coroutine keeps its own copy. A reference would
    // dangle, since the routine resumes long after the caller's temporary string is gone.
    Routine WaitThenMark(float seconds, std::string mark) {
        co_await Wait(seconds);
        log.push_back(mark);
    }
    // Each kind of wait in turn, each longer or shorter than the one before; logs the frame
    // each part begins in.
    bool go = false;
    Routine MixedWaits() {
        log.push_back("start " + std::to_string(Runtime::Current().time.frameCount));
        co_await NextFrame();
        log.push_back("next " + std::to_string(Runtime::Current().time.frameCount));
        co_await Wait(0.05f);
        log.push_back("waited " + std::to_string(Runtime::Current().time.frameCount));
        WaitUntil until{[this] { return go; }};
        co_await until;
        log.push_back("until " + std::to_string(Runtime::Current().time.frameCount));
        co_await Wait(0.025f);
        log.push_back("waited " + std::to_string(Runtime::Current().time.frameCount));
        co_await NextFrame();
        log.push_back("next " + std::to_string(Runtime::Current().time.frameCount));
    }
    // Counts before it waits, so starting it already gives 1. It has no end of its own and runs
    // until it is stopped or its owner goes.
    Routine EveryFrame() {
        for (;;) {
            ++frames;
            co_await NextFrame();
        }
    }
};

struct RoutineFixture : ::testing::Test {
    Runtime rt;
    // Both pointers are filled by the scene builder, which runs in the first step and not in
    // LoadScene. They are plain pointers and dangle once the object has been destroyed.
    Sequencer* seq = nullptr;
    GameObject* go = nullptr;
    void SetUp() override {
        rt.RegisterScene(0, "s", [this](Scene& s) {
            go = &s.CreateObject("seq");
            seq = go->AddComponent<Sequencer>();
        });
        rt.LoadScene(0);
        rt.Step(0.0f);
    }
    void Run(float seconds, float dt = 0.01f) {
        // The small margin keeps a float sum that lands just short of the target from adding one
        // more frame.
        for (float t = 0; t < seconds - 1e-6f; t += dt) rt.Step(dt);
    }
};

}  // namespace

TEST_F(RoutineFixture, WaitCountsScaledGameTime) {
    rt.time.timeScale = 1.7f;
    seq->StartRoutine(seq->WaitThenMark(3.0f, "done"));
    Run(1.75f);
    EXPECT_TRUE(seq->log.empty()) << "1.75 s real is 2.975 s of game time";
    // Three more frames add 0.03 * 1.7 = 0.051 s of game time, about 3.026 s in all, which is past
    // the 3 s wait.
    Run(0.03f);
    EXPECT_EQ(seq->log, std::vector<std::string>{"done"});
}

TEST_F(RoutineFixture, RunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    seq->StartRoutine(seq->EveryFrame());
    EXPECT_EQ(seq->frames, 1);
    rt.Step(0.016f);
    rt.Step(0.016f);
    EXPECT_EQ(seq->frames, 3);
}

TEST_F(RoutineFixture, StopByHandleAndStopsWithItsObject) {
    RoutineHandle h = seq->StartRoutine(seq->WaitThenMark(0.5f, "stopped one"));
    seq->StartRoutine(seq->WaitThenMark(0.5f, "kept"));
    seq->StopRoutine(h);
    EXPECT_TRUE(h) << "a handle stays set until cleared";
    Run(0.6f);
    EXPECT_EQ(seq->log, std::vector<std::string>{"kept"});

    seq->StartRoutine(seq->EveryFrame());
    go->SetActive(false);
    int at = seq->frames;
    Run(0.1f);
    EXPECT_EQ(seq->frames, at);
    EXPECT_FALSE(seq->StartRoutine(seq->EveryFrame())) << "a hidden object starts nothing";
}

TEST_F(RoutineFixture, DiesWithItsComponent) {
    seq->StartRoutine(seq->EveryFrame());
    seq->Invoke([this] { seq->log.push_back("late"); }, 0.2f);
    // The pending invoke is not counted among the routines.
    EXPECT_EQ(rt.routines.count(), 1u);
    rt.Destroy(*go);
    // Destroying is deferred, so it takes this step for the object and its routine to go.
    rt.Step(0.016f);
    EXPECT_EQ(rt.routines.count(), 0u);
    Run(0.3f);  // the invoke must not run on a destroyed component
}

TEST_F(RoutineFixture, InvokeRunsAfterItsDelayOnce) {
    int calls = 0;
    seq->Invoke([&] { ++calls; }, 2.0f);
    Run(1.99f);
    EXPECT_EQ(calls, 0);
    Run(0.05f);
    // A further second shows that the call does not repeat.
    Run(1.0f);
    EXPECT_EQ(calls, 1);
}

// A routine waits for each of its waits in turn, whatever kind the one before was: the frame,
// a time, a condition.
TEST_F(RoutineFixture, EachWaitIsTheOneTheRoutineIsAt) {
    const uint64_t f0 = rt.time.frameCount;
    seq->StartRoutine(seq->MixedWaits());
    for (int i = 0; i < 8; ++i) rt.Step(0.01f);
    seq->go = true;
    for (int i = 0; i < 8; ++i) rt.Step(0.01f);
    auto at = [&](const char* what, uint64_t frame) { return std::string(what) + " " + std::to_string(f0 + frame); };
    // The first timed wait starts in frame 1 and ends in frame 7. The condition is set after 8
    // steps, so frame 9 is the first to see it. From there 0.025 s needs three frames of 0.01 s,
    // as two give only 0.02, which makes 12, and the last wait ends one frame later.
    EXPECT_EQ(seq->log, (std::vector<std::string>{at("start", 0), at("next", 1), at("waited", 7), at("until", 9),
                                                  at("waited", 12), at("next", 13)}));
}
