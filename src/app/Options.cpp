/*
 * Turns the command line into an Options value and supplies the usage, version and error texts
 * that go with it. ParseOptions walks argv once, storing values as it meets them and keeping the
 * first complaint; bare words are gathered in command and checked by CheckCommand after the loop,
 * so options may stand before, between or after them. Nothing is printed or thrown here: the
 * outcome travels in help, version and error. A refused number may already be stored in its field,
 * so the other fields count only while error is empty.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace app {

namespace {

constexpr const char* kVersion = "0.8.0";
// 3,155,760,000 seconds, counting a year as 365.25 days. It bounds --clock-offset both ways, and
// four times this bounds --clock-start.
constexpr double kCentury = 100 * 365.25 * 86400;
// The --fps error text spells this limit out as 1000, so change both together.
constexpr int kMaxFps = 1000;

// Reads the whole of s as one number, with no leading space or plus sign, since std::from_chars
// takes neither. A false return does not mean out is untouched: "12x" stores 12 and then fails
// because the x is left over. Callers that need a clean default after a failure put it back
// themselves.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return !s.empty() && r.ec == std::errc() && r.ptr == end;
}

// Builds the message for a refused value, such as: bad --size '540': expected WxH. With a null
// expected the hint is left off.
std::string Bad(const std::string& name, const std::string& value, const char* expected = nullptr) {
    std::string e = "bad " + name + " '" + value + "'";
    if (expected) e += std::string(": expected ") + expected;
    return e;
}

// The save verbs and the arguments each takes, checked here so that every wrong command
// line fails the same way, before anything is opened.
std::string CheckCommand(const std::vector<std::string>& c) {
    // No command at all is valid. An empty return means there is nothing to complain about.
    if (c.empty()) return "";
    if (c[0] == "simulate") return c.size() > 1 ? "unexpected argument '" + c[1] + "' after simulate" : "";
    if (c[0] != "save") return "unknown command '" + c[0] + "'";
    if (c.size() < 2) return "save needs one of export, import FILE, show";
    const std::string& verb = c[1];
    // How many words may follow the verb: one for import, none for export and show.
    size_t args = 0;
    if (verb == "import") {
        if (c.size() < 3) return "save import needs a FILE";
        args = 1;
    } else if (verb != "export" && verb != "show") {
        return "unknown command 'save " + verb + "'";
    }
    // The first surplus word sits at index 2 + args: c[2] after export or show, c[3] after import
    // FILE. The size test guarantees that it exists.
    if (c.size() > 2 + args) return "unexpected argument '" + c[2 + args] + "' after save " + verb;
    return "";
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    std::string error;  // the first problem; later ones are noise
    // Parsing goes on after a failure, so a --help or --version further along is still seen.
    auto fail = [&](std::string e) {
        if (error.empty()) error = std::move(e);
    };
    // Starts at 1 because argv[0] is the program's name. The value lambda below also moves i on
    // when it consumes an argument.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The next argument, unless it is missing or is itself an option: `--store --headless`
        // is a forgotten path, not a store named "--headless".
        auto value = [&](std::string& out) {
            // Only a double dash marks an option here, so negative values such as `--clock-offset
            // -3600` or `--drag -10,20` get through. On refusal i stays put, and the next turn of
            // the loop reads the following argument as the option it is.
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
                fail(a + " needs a value");
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Fresh for each argument, and left empty when value() fails; --clock-start relies on
        // that.
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--game-seconds") {
            // std::from_chars accepts "inf" and "nan", so finiteness needs its own test; nan < 0
            // is false and would slip past the range check.
            if (value(v) && (!ParseNumber(v, o.gameSeconds) || !std::isfinite(o.gameSeconds) || o.gameSeconds < 0))
                fail(Bad(a, v, "seconds, 0 or more"));
        } else if (a == "--frame-step") {
            if (value(v) && (!ParseNumber(v, o.frameStep) || !std::isfinite(o.frameStep) || o.frameStep <= 0))
                fail(Bad(a, v, "seconds, more than 0"));
        } else if (a == "--clock-offset") {
            // A century either way covers any test of time away and keeps tick sums in range.
            if (value(v) && (!ParseNumber(v, o.clockOffsetSeconds) || !(std::fabs(o.clockOffsetSeconds) <= kCentury)))
                fail(Bad(a, v, "seconds, negative allowed, within a century"));
        } else if (a == "--seed") {
            // For an unsigned type std::from_chars takes no minus sign, so "-1" is refused rather
            // than wrapped to a huge seed. A number too big for 64 bits fails as well.
            if (value(v) && !ParseNumber(v, o.seed)) fail(Bad(a, v, "a whole number, 0 or more"));
        } else if (a == "--store") {
            if (value(v)) o.storePath = v;
        } else if (a == "--screenshot") {
            if (value(v)) o.screenshot = v;
        } else if (a == "--frames") {
            if (value(v) && (!ParseNumber(v, o.frames) || o.frames < 0)) fail(Bad(a, v, "a whole number, 0 or more"));
        } else if (a == "--open-panel") {
            if (value(v) && (!ParseNumber(v, o.openPanel) || o.openPanel < 0)) {
                // Back to "none": ParseNumber may already have stored the refused number, such as
                // -3, or 12 from "12x".
                o.openPanel = -1;
                fail(Bad(a, v, "a station number, 0 or more"));
            }
        } else if (a == "--open-settings") {
            o.openSettings = true;
        } else if (a == "--open-conference") {
            o.openConference = true;
        } else if (a == "--open-shop") {
            if (value(v) && (!ParseNumber(v, o.openShop) || o.openShop < 0)) {
                o.openShop = -1;
                fail(Bad(a, v, "a tab number, 0 or more"));
            }
        } else if (a == "--wait-for-car") {
            o.waitForCar = true;
        } else if (a == "--drag") {
            if (value(v)) {
                // Splits at the first comma: "10,-20" gives 10 and -20, while "10,20,30" fails
                // because "20,30" is not one number. The npos test has to come first, as npos + 1
                // wraps to 0 and would parse the whole text as the second half.
                auto comma = v.find(',');
                if (comma == std::string::npos || !ParseNumber(v.substr(0, comma), o.dragX) ||
                    !ParseNumber(v.substr(comma + 1), o.dragY) || !std::isfinite(o.dragX) || !std::isfinite(o.dragY)) {
                    // The first half may have been stored before the second was refused, so both
                    // are cleared.
                    o.dragX = o.dragY = 0;
                    fail(Bad(a, v, "DX,DY in pixels"));
                }
            }
        } else if (a == "--fps") {
            // A typed -1 is refused, so the display's own rate is had only by leaving the option
            // out.
            if (value(v) && (!ParseNumber(v, o.fps) || o.fps < 0 || o.fps > kMaxFps)) {
                o.fps = -1;
                fail(Bad(a, v, "frames a second, 0 (uncapped) to 1000"));
            }
        } else if (a == "--quality") {
            if (value(v)) {
                if (v == "low" || v == "medium" || v == "high") {
                    o.quality = v;
                } else {
                    fail(Bad(a, v, "low, medium or high"));
                }
            }
        } else if (a == "--size") {
            if (value(v)) {
                // "540x960" splits into 540 and 960. Only a lower-case x separates them, and both
                // sides must be above zero.
                auto x = v.find('x');
                if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) ||
                    !ParseNumber(v.substr(x + 1), o.height) || o.width <= 0 || o.height <= 0) {
                    fail(Bad(a, v, "WxH"));
                }
            }
        } else if (a == "--player") {
            if (value(v)) {
                // These are the names PlayerKindNamed knows; a new kind of player has to be added
                // in both places.
                if (v != "greedy" && v != "casual" && v != "idle") fail(Bad(a, v, "greedy, casual or idle"));
                o.player = v;
            }
        } else if (a == "--clock-start") {
            // Parsed into a local so that clockStart stays unset unless the number is accepted.
            double s = 0;
            // The range is tested as "not inside" because every comparison with NaN is false,
            // which makes this form refuse it.
            if (value(v) && (!ParseNumber(v, s) || !(s >= 0 && s <= 4 * kCentury))) {
                fail(Bad(a, v, "seconds after 1970-01-01 00:00, 0 or more"));
            } else if (!v.empty()) {
                // The else branch is also reached when the value is missing. Then v is empty, and
                // without that test the clock would be set to start at 0.
                o.clockStart = s;
            }
        } else if (a == "--seeds") {
            if (value(v) && (!ParseNumber(v, o.seeds) || o.seeds < 1 || o.seeds > 1000))
                fail(Bad(a, v, "a whole number from 1 to 1000"));
        } else if (a == "--out") {
            if (value(v)) o.outDir = v;
        } else if (a.size() > 1 && a[0] == '-') {
            // Catches single-dash words too, such as -x. A lone "-" is too short for this test and
            // counts as a command word.
            fail("unknown option '" + a + "'");
        } else {
            // Words keep their order whatever stands between them: `save --store P import F` gives
            // save, import, F.
            o.command.push_back(a);
        }
    }
    // For a good command this passes an empty string, which leaves error empty, so the --out check
    // after it can still report.
    fail(CheckCommand(o.command));
    if (!o.command.empty() && o.command[0] == "simulate" && o.outDir.empty()) fail("simulate needs --out DIR");
    // --version drops the error just as --help does.
    if (!o.help && !o.version) o.error = error;
    return o;
}

// The defaults quoted in this text, such as 60 seconds, 120 frames and 540x960, are written by
// hand and must follow the initialisers in Options. The string is a literal, so the caller has
// nothing to free.
const char* UsageText() {
    return "usage: roadside [options]\n"
           "       roadside save export|show [--store PATH]\n"
           "       roadside save import FILE [--store PATH]\n"
           "       roadside simulate --game-seconds N --seeds K --out DIR [--player P]\n"
           "\n"
           "Plays the game in a window; --headless plays it with no window and prints a JSON summary.\n"
           "\n"
           "options:\n"
           "  --headless         run with no window, GPU or audio, at full speed; print one JSON summary\n"
           "  --autoplay         let a simple bot play: it taps jammed cars free\n"
           "  --game-seconds N   with --headless: seconds to play on the player's clock (default 60; SPEED UP\n"
           "                     plays more game time in them)\n"
           "  --frame-step S     fixed game seconds per frame, headless and screenshots (default 1/60)\n"
           "  --seed N           seed of the game's random source (default 1)\n"
           "  --store PATH       save database (default $XDG_DATA_HOME/roadside/roadside.db)\n"
           "  --clock-offset S   shift the wall clock the game reads by S seconds (negative allowed), to test time away\n"
           "  --screenshot FILE  run --frames frames, write the window to FILE as PNG and quit\n"
           "  --frames N         with --screenshot: frames before the shot (default 120)\n"
           "  --open-panel N     with --screenshot: open station N's upgrade panel (0 = first station) before the shot\n"
           "  --open-shop N      with --screenshot: open the shop on tab N (0 = stations, 1 = surroundings) before the shot\n"
           "  --open-conference  with --screenshot: accept the press conference's invitation when it comes\n"
           "  --open-settings    with --screenshot: open the settings panel before the shot\n"
           "  --drag DX,DY       with --screenshot: drag the view by DX,DY pixels (right and down), as a finger would\n"
           "  --wait-for-car     with --screenshot: after --frames, go on until a car is being served (at most a minute)\n"
           "  --size WxH         window size in pixels (default 540x960)\n"
           "  --fps N            frame cap of the window (default: the display's refresh, vsync); 0 = uncapped\n"
           "  --quality Q        low, medium or high: multisampling, shadow detail, scene resolution\n"
           "                     (default: low on software GL such as llvmpipe, medium on phone GPUs, else high)\n"
           "  --player P         the bot's way of playing: greedy (always there, the default), casual (looks in\n"
           "                     for 30 s every 5 minutes), idle (a 3-minute session every 12 hours of the clock)\n"
           "  --clock-start S    with --headless: the wall clock starts S seconds after 1970-01-01 00:00 local\n"
           "                     time instead of now, so that a run replays exactly\n"
           "  --seeds K          with simulate: run seeds 1..K (default 1)\n"
           "  --out DIR          with simulate: the report folder to write\n"
           "  -h, --help         print this help and exit\n"
           "  --version          print the version and exit\n"
           "\n"
           "commands:\n"
           "  save export [--store PATH]       print the stored save exactly as stored\n"
           "  save import FILE [--store PATH]  replace the stored save with FILE; the old one is kept aside\n"
           "  save show [--store PATH]         print the stored save's fields as JSON\n"
           "  simulate --game-seconds N --seeds K --out DIR [--player P]\n"
           "                                   play seeds 1..K headless with the bot, in parallel, and write\n"
           "                                   timelines (CSV), summaries (JSON, Markdown) and plots (PNG) to DIR\n"
           "\n"
           "exit status: 0 done; 2 a bad option or value; for the save commands also 1 no saved game,\n"
           "2 not a readable save (nothing imported), 3 the store cannot be read or written\n";
}

std::string VersionText() { return std::string("roadside ") + kVersion; }

// Adds no newline; the caller ends the line.
std::string ErrorLine(const std::string& error) {
    return "roadside: " + error + " (see roadside --help)";
}

}  // namespace app
