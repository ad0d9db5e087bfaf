#include "app/Options.h"

#include <charconv>
#include <cstring>

namespace app {

namespace {

template <class T>
bool ParseNumber(const char* s, T& out) {
    const char* end = s + std::strlen(s);
    auto r = std::from_chars(s, end, out);
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                o.error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--game-seconds") {
            if ((v = value("--game-seconds")) && !ParseNumber(v, o.gameSeconds)) o.error = "bad --game-seconds";
        } else if (a == "--frame-step") {
            if ((v = value("--frame-step")) && !ParseNumber(v, o.frameStep)) o.error = "bad --frame-step";
        } else if (a == "--seed") {
            if ((v = value("--seed")) && !ParseNumber(v, o.seed)) o.error = "bad --seed";
        } else if (a == "--store") {
            if ((v = value("--store"))) o.storePath = v;
        } else if (a == "--screenshot") {
            if ((v = value("--screenshot"))) o.screenshot = v;
        } else if (a == "--frames") {
            if ((v = value("--frames")) && !ParseNumber(v, o.frames)) o.error = "bad --frames";
        } else if (a == "--size") {
            if ((v = value("--size"))) {
                std::string s = v;
                auto x = s.find('x');
                if (x == std::string::npos || !ParseNumber(s.substr(0, x).c_str(), o.width) ||
                    !ParseNumber(s.substr(x + 1).c_str(), o.height) || o.width <= 0 || o.height <= 0) {
                    o.error = "bad --size (expected WxH)";
                }
            }
        } else if (!a.empty() && a[0] == '-') {
            o.error = "unknown option " + a;
        } else {
            o.command.push_back(a);
        }
        if (!o.error.empty()) break;
    }
    if (o.frameStep <= 0 && o.error.empty()) o.error = "bad --frame-step";
    return o;
}

}  // namespace app
