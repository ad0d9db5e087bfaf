#include "platform/Logs.h"

#include <algorithm>
#include <cstdio>

namespace platform {

void ConsoleLog::Write(std::string_view line) {
    // One write per line keeps lines whole when several processes share the terminal.
    std::string out;
    out.reserve(line.size() + 1);
    out.append(line);
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
}

void MemoryLog::Write(std::string_view line) { lines.emplace_back(line); }

bool MemoryLog::Contains(std::string_view substring) const { return Count(substring) > 0; }

std::size_t MemoryLog::Count(std::string_view substring) const {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(substring) != std::string::npos;
    }));
}

}  // namespace platform
