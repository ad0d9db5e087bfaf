#pragma once
#include <array>
#include <cstdint>

namespace app {

// Frame times of a run of any length in fixed memory: counts in logarithmic bins 1 % wide
// from 0.1 µs to 100 s, so a percentile reads back within 1 % of the exact value.
class FrameTimes {
public:
    void Add(double micros);
    // The time below which the fraction `p` of frames fall; 0 with no frames.
    double Percentile(double p) const;
    uint64_t count() const { return count_; }

private:
    static constexpr int kBins = 2100;  // log(1e9) / log(1.01), rounded up
    std::array<uint64_t, kBins> bins_{};
    uint64_t count_ = 0;
};

}  // namespace app
