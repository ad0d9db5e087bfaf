#pragma once

namespace app {
struct Options;
}

namespace render {

// The game in a window: SDL2 input and focus, GL ES 3.0 drawing, OpenAL sound. With
// --screenshot it runs --frames frames of 1/60 s of game time each, writes the last one
// as a PNG and returns. Returns the process exit code.
int RunWindow(const app::Options& options);

}  // namespace render
