/*
 * Plays looping and one-shot sources through a real OpenAL output and checks what it reports of
 * them. Play on a loop not made yet sets the making going and returns, and Frames then calls
 * Update until it is done. Each test opens its own output, so no loop made in one is ready in
 * another.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/Audio.h"
#include "render/audio/OpenAlAudio.h"

namespace {

using render::audio::OpenAlAudio;

std::shared_ptr<engine::AudioSource> Source(const char* clip, bool loop) {
    auto s = std::make_shared<engine::AudioSource>();
    s->clip = std::make_shared<engine::AudioClip>(engine::AudioClip{clip, 1.0f});
    s->loop = loop;
    return s;
}

// Waits for the loops being made, as the window's frames would.
void Frames(OpenAlAudio& audio) {
    // Gives up after 1000 rounds of 10 ms, about ten seconds, so a loop that never gets made can't
    // hang the run.
    for (int i = 0; i < 1000 && audio.makingLoops(); ++i) {
        audio.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    audio.Update();
}

class OpenAlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio = OpenAlAudio::Open(nullptr);
        // A skip in SetUp keeps the test body from running, so the tests use audio without
        // checking it for null.
        if (!audio) GTEST_SKIP() << "no OpenAL output (the tests use ALSOFT_DRIVERS=null)";
    }
    std::unique_ptr<OpenAlAudio> audio;
};

TEST_F(OpenAlAudioTest, ALoopIsMadeAsideAndStartsOnceReady) {
    auto music = Source("music", true);
    audio->Play(*music);
    EXPECT_TRUE(audio->makingLoops());
    EXPECT_TRUE(audio->IsPlaying(*music)) << "a loop being made counts as playing, so it is not asked for again";
    Frames(*audio);
    EXPECT_FALSE(audio->makingLoops());
    EXPECT_TRUE(audio->IsPlaying(*music));
    audio->Stop(*music);
    EXPECT_FALSE(audio->IsPlaying(*music));
}

TEST_F(OpenAlAudioTest, ALoopStoppedWhileBeingMadeStaysQuiet) {
    auto bed = Source("ambient", true);
    audio->Play(*bed);
    // No Update comes between Play and Stop, so finishing the loop later must not start it.
    audio->Stop(*bed);
    EXPECT_FALSE(audio->IsPlaying(*bed));
    Frames(*audio);
    EXPECT_FALSE(audio->IsPlaying(*bed));
    audio->Play(*bed);  // made by now: starts at once
    EXPECT_FALSE(audio->makingLoops());
    EXPECT_TRUE(audio->IsPlaying(*bed));
}

TEST_F(OpenAlAudioTest, AShortSoundPlaysAtOnce) {
    auto tap = Source("tap", false);
    audio->Play(*tap);
    EXPECT_FALSE(audio->makingLoops());
    EXPECT_TRUE(audio->IsPlaying(*tap));
}

}  // namespace
