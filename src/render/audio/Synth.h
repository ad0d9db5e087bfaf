#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace render::audio {

constexpr int kSampleRate = 44100;
// The loops are soft and low-passed, with nothing above a few kilohertz: at half the rate
// they sound the same and keep half the memory, for as long as the game runs.
constexpr int kLoopSampleRate = 22050;

// Mono 16-bit samples at `rate` a second.
struct Clip {
    std::vector<int16_t> pcm;
    int rate = kSampleRate;
};

// The game's sounds, made from oscillators and noise when first needed: "tap", "click",
// "coin", "horn", "cheering", "levelup", "unlock", and two seamless loops, "music" (a calm
// tune) and "ambient" (distant traffic and birds). Any other name gets a soft blip, and
// `known` says so.
Clip SynthesizeClip(std::string_view name, bool* known = nullptr);

}  // namespace render::audio
