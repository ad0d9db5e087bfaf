#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace render::audio {

constexpr int kSampleRate = 44100;

// The game's sounds, made from oscillators and noise when first needed: "tap", "click",
// "coin", "horn", "cheering", "levelup", "unlock", and two seamless loops, "music" (a calm
// tune) and "ambient" (distant traffic and birds). Any other name gets a soft blip, and
// `known` says so.
std::vector<int16_t> SynthesizeClip(std::string_view name, bool* known = nullptr);

}  // namespace render::audio
