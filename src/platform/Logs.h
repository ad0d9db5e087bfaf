#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace platform {

// Writes to stderr, so stdout stays free for machine-readable output.
class ConsoleLog : public Log {
public:
    void Write(std::string_view line) override;
};

// Keeps every line, for tests and scripted runs to inspect.
class MemoryLog : public Log {
public:
    void Write(std::string_view line) override;
    bool Contains(std::string_view substring) const;
    // Lines that contain the substring.
    std::size_t Count(std::string_view substring) const;
    void Clear() { lines.clear(); }

    std::vector<std::string> lines;
};

}  // namespace platform
