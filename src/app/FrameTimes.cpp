#include "app/FrameTimes.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr double kLowest = 0.1;  // µs
const double kLogStep = std::log(1.01);

}  // namespace

void FrameTimes::Add(double micros) {
    const double bin = micros > kLowest ? std::floor(std::log(micros / kLowest) / kLogStep) : 0.0;
    // NaN and times beyond the range land in the end bins rather than nowhere.
    const int i = std::isnan(bin) ? 0 : static_cast<int>(std::clamp(bin, 0.0, double(kBins - 1)));
    ++bins_[static_cast<size_t>(i)];
    ++count_;
}

double FrameTimes::Percentile(double p) const {
    if (count_ == 0) return 0;
    // The rank of the frame asked for, as an exact sort would pick it.
    const auto rank = static_cast<uint64_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(count_ - 1) + 0.5);
    uint64_t seen = 0;
    for (int i = 0; i < kBins; ++i) {
        seen += bins_[static_cast<size_t>(i)];
        // The middle of the bin, on the logarithmic scale.
        if (seen > rank) return kLowest * std::exp((i + 0.5) * kLogStep);
    }
    return kLowest * std::exp((kBins - 0.5) * kLogStep);
}

}  // namespace app
