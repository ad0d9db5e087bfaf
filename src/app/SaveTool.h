#pragma once
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/state/SaveState.h"

namespace app {

// The fields of a save as `save show` prints them.
nlohmann::json DescribeSave(const game::SaveState& s);

// `roadside save export|import FILE|show`: back up, move and read a player's progress.
// Returns the exit status: 0 done, 1 nothing stored, 2 refused input (a FILE or stored save
// that is not a readable save, or a wrong command), 3 the store cannot be read or written.
int RunSaveTool(const std::vector<std::string>& args, const std::string& storePath, std::ostream& out,
                std::ostream& err);

}  // namespace app
