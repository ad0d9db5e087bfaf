#pragma once
#include <iosfwd>

#include "app/Options.h"

namespace app {

// Runs the game with no window at full speed with a fixed frame step and prints one JSON
// summary. Returns the process exit status.
int RunHeadless(const Options& options, std::ostream& out);

}  // namespace app
