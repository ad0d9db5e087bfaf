#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace app {

// The numbers of a list, for asking about many of them each frame: small ones in bits, any
// other by search of the list (which must outlive the set).
class NumberSet {
public:
    explicit NumberSet(const std::vector<int>& v) : all_(v) {
        for (int x : v) {
            if (x >= 0 && x < kBits) bits_[static_cast<size_t>(x) / 64] |= uint64_t{1} << (x % 64);
        }
    }
    bool Has(int x) const {
        if (x >= 0 && x < kBits) return (bits_[static_cast<size_t>(x) / 64] >> (x % 64)) & 1;
        return std::find(all_.begin(), all_.end(), x) != all_.end();
    }

private:
    static constexpr int kBits = 256;
    std::array<uint64_t, kBits / 64> bits_{};
    const std::vector<int>& all_;
};

}  // namespace app
