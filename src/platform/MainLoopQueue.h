#pragma once
#include <functional>
#include <vector>

namespace platform {

// Completions of device services arrive here and run on the main loop, after a delay in
// real (unscaled) seconds, when the frame loop calls Advance.
class MainLoopQueue {
public:
    void Post(double delaySeconds, std::function<void()> fn);
    void Advance(double seconds);
    bool Empty() const { return items_.empty(); }
    double Now() const { return now_; }

private:
    struct Item {
        double due;
        unsigned long long order;
        std::function<void()> fn;
    };
    std::vector<Item> items_;
    double now_ = 0;
    unsigned long long next_ = 0;
};

}  // namespace platform
