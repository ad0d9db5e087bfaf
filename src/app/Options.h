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
    int fps = -1;                      // frame cap of the window; -1: the display's rate; 0: uncapped
    std::string quality;               // low, medium or high; empty: chosen from the GL renderer
    bool autoplay = false;
    double clockOffsetSeconds = 0;     // shifts the wall clock the game reads (time away, boosts)
    bool openSettings = false;         // the screenshot shows the settings panel
    bool openConference = false;       // the screenshot goes to the press conference when invited
    int openShop = -1;                 // shop tab the screenshot shows open; -1: none
    int openPanel = -1;                // station whose upgrade panel the screenshot shows; -1: none
    float dragX = 0, dragY = 0;        // the screenshot's view dragged by this many pixels
    bool waitForCar = false;           // the screenshot waits for a car being served
    std::string player = "greedy";     // how the autoplay bot plays: greedy, casual or idle
    std::optional<double> clockStart;  // headless: the wall clock's start, seconds after 1970-01-01 00:00 local
    int seeds = 1;                     // simulate: seeds 1..seeds
    std::string outDir;                // simulate: the report folder
    bool help = false;                 // --help / -h: print UsageText() and stop
    bool version = false;              // --version: print VersionText() and stop
    std::vector<std::string> command;  // e.g. {"save", "export"}
    std::string error;                 // set when the arguments cannot be read: what is wrong, in one line
};

// Reads the arguments. A bad option, value or command sets `error`; --help anywhere wins
// over an error so that a broken command line can be followed by --help.
Options ParseOptions(int argc, char** argv);

// The text --help prints: every option and command, one line each.
const char* UsageText();

// The line --version prints: "roadside" and the version.
std::string VersionText();

// The one stderr line for a parse error, with the hint where to look.
std::string ErrorLine(const std::string& error);

}  // namespace app
