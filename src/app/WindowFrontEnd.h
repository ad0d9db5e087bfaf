#pragma once

namespace app {

struct Options;

// The game in a window: SDL2 input and focus, GL ES 3.0 drawing, OpenAL sound, paced by
// FramePacing. With --screenshot it runs --frames frames of --frame-step game seconds
// each as fast as it can, writes the last one as a PNG and returns. Returns the process
// exit code.
int RunWindow(const Options& options);

}  // namespace app
