#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// `roadside save export|import FILE|show`: back up, move and read a player's progress.
// Returns the exit status: 0 done, 1 nothing stored, 2 refused input.
int RunSaveTool(const std::vector<std::string>& args, const std::string& storePath, std::ostream& out,
                std::ostream& err);

}  // namespace app
