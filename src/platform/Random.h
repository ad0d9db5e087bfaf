#pragma once
#include <cstdint>
#include <random>

namespace platform {

// The game's one random source, seeded once (--seed).
class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    // Whole number in [minInclusive, maxExclusive); min when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in [min, max], both ends included.
    float Range(float minInclusive, float maxInclusive);

private:
    std::mt19937_64 engine_;
};

}  // namespace platform
