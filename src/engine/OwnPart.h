#pragma once
#include <cstdint>

#include "engine/Ref.h"
#include "engine/Transform.h"

namespace engine {

// What a handle points at, read without a look at its target's count while that target is
// known to be part of the reader: on the reader's own object, or under it, or above it, as
// the game builds a car or a walker. Such a part goes only with its object, or with a change
// of parents (a destroy unhooks its object first), so while the handle still points where it
// did and no object has changed parents since, the target lives as long as the reader. The
// count is a cache miss a read, and the frame reads these for every car and walker.
//
// A copy starts with nothing kept: the copy's handles point elsewhere.
template <class T>
class OwnPart {
public:
    OwnPart() = default;
    OwnPart(const OwnPart&) {}
    OwnPart& operator=(const OwnPart&) { return *this; }

    // `ref`'s target, or null. `isPart(target)` says whether a live target is part of the
    // reader; it is asked only when the handle or the parents changed.
    template <class IsPart>
    T* Get(const Ref<T>& ref, IsPart&& isPart) {
        const uint64_t hierarchy = Transform::hierarchyChanges();
        if (kept_ && ref.address() == kept_ && hierarchy_ == hierarchy) return kept_;
        T* target = ref.get();
        kept_ = target && isPart(*target) ? target : nullptr;
        hierarchy_ = hierarchy;
        return target;
    }

private:
    T* kept_ = nullptr;
    uint64_t hierarchy_ = 0;
};

}  // namespace engine
