#pragma once
#include <ostream>

#include "app/Options.h"

namespace app {

// `roadside simulate`: plays seeds 1..K headless with the autoplay bot, one process a seed
// on every core, and writes the report folder: a timeline CSV a seed, summary.json,
// summary.md and the plots (gnuplot). Progress and problems go to `log`, one line each.
int RunSimulate(const Options& options, const char* argv0, std::ostream& log);

}  // namespace app
