#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The debug log. One line per call, no levels.
class Log {
public:
    virtual ~Log() = default;
    virtual void Write(std::string_view line) = 0;
};

}  // namespace platform
