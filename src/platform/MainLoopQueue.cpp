#include "platform/MainLoopQueue.h"

#include <algorithm>
#include <utility>

namespace platform {

void MainLoopQueue::Post(double delaySeconds, std::function<void()> fn) {
    if (!fn) return;
    // A negative or NaN delay means "as soon as possible", never "in the past".
    const double delay = delaySeconds > 0 ? delaySeconds : 0.0;
    items_.push_back(Item{now_ + delay, next_++, std::move(fn)});
}

void MainLoopQueue::Advance(double seconds) {
    const double target = now_ + (seconds > 0 ? seconds : 0.0);
    // Time moves to each item's due time before it runs, so one long Advance behaves like
    // many short ones: a callback's follow-up that falls due before the target runs too.
    for (;;) {
        auto next = items_.end();
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->due > target) continue;
            if (next == items_.end() || it->due < next->due ||
                (it->due == next->due && it->order < next->order)) {
                next = it;
            }
        }
        if (next == items_.end()) break;
        // Take the item out before running it: the callback may post (and so reallocate).
        std::function<void()> fn = std::move(next->fn);
        now_ = std::max(now_, next->due);
        items_.erase(next);
        fn();
    }
    now_ = target;
}

}  // namespace platform
