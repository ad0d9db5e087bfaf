#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What the command line asks for.
struct Options {
    bool headless = false;
    double gameSeconds = 60.0;
    float frameStep = 1.0f / 60.0f;
    uint64_t seed = 1;
    std::string storePath;  // empty: the user's data folder
    std::string screenshot;
    int frames = 120;
    int width = 540, height = 960;
    bool autoplay = false;
    std::vector<std::string> command;  // e.g. {"save", "export"}
    std::string error;                 // set when the arguments cannot be read
};

Options ParseOptions(int argc, char** argv);

}  // namespace app
