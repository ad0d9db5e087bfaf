#pragma once
#include <vector>

namespace app {

// How often the window front end steps and draws the game. Pure: the loop feeds it what
// it knows (focus, visibility, the last input) and sleeps as told, so the policy can be
// tested without a window.
//
// - Minimised or hidden: nothing is drawn; the game still steps 4 times a second so that
//   its clocks, queues and earnings keep their time.
// - Open but not focused: 2 frames a second, the game still stepped in full.
// - Focused: the display's rate (vsync, or --fps N as the cap); after kIdleSeconds with no
//   pointer or key input, at most 30 frames a second, back to full at the next input.
// - --fps 0: uncapped while focused (benchmarks, profiling).
struct PaceState {
    bool visible = true;
    bool focused = true;
    double secondsSinceInput = 0;
    int fpsCap = 60;  // frames a second; 0: uncapped
};

struct Pace {
    double interval = 0;  // seconds from one frame's start to the next; 0: at once
    bool draw = true;     // false: step the game, draw and present nothing
};

constexpr double kIdleSeconds = 5.0;
constexpr int kIdleFps = 30;
constexpr int kUnfocusedFps = 2;
constexpr double kHiddenStepSeconds = 0.25;
// The longest single game step; a longer gap between frames is taken in steps this long.
constexpr double kMaxStepSeconds = 0.25;
// A gap longer than this (the process was stopped, a debugger held it) is not played out.
constexpr double kMaxGapSeconds = 2.0;

Pace PaceFor(const PaceState& s);

// Whether presenting really waits for the display: the frame periods measured while the
// loop did not sleep, against the display's refresh period. Swaps that return much faster
// than the refresh mean vsync is not in force (no display, a driver that ignores it), and
// the cap has to be kept by sleeping.
bool VsyncHolds(std::vector<double> periods, double refreshPeriod);

// The game steps that cover `gap` seconds of real time: none longer than kMaxStepSeconds,
// and no more than kMaxGapSeconds in all.
std::vector<float> StepsFor(double gap);

}  // namespace app
