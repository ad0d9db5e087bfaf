#pragma once
// Equality to the bit, for caches of plain values: a float compare takes -0 for 0 and
// never finds a NaN equal to itself, and either would make a cache keep a stale result.
#include <cstring>

namespace engine {

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace engine
