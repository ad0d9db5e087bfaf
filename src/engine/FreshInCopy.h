#pragma once

namespace engine {

// What a component keeps from frame to frame about its own object (a handle found, a
// placement made), which a copy made by Instantiate must find again for itself: copied or
// assigned, it starts as new.
template <class T>
struct FreshInCopy : T {
    FreshInCopy() = default;
    FreshInCopy(const FreshInCopy&) : T() {}
    FreshInCopy& operator=(const FreshInCopy&) {
        static_cast<T&>(*this) = T();
        return *this;
    }
};

}  // namespace engine
