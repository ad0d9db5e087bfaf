#pragma once
// A store holding a game already under way (the first station open, coins to spend), in a
// directory of its own that goes with it: what the tests drawing the game scene start from.
#include <string>

#include "game/state/SaveHelper.h"
#include "platform/SqliteStore.h"
#include "platform/TempDir.h"

namespace render_test {

class StartedGameStore {
public:
    explicit StartedGameStore(double coins, double diamonds = 0) {
        game::SaveState save;
        save.isGameStarted = true;
        save.stationsUnlocked = {0};
        save.totalCoins = coins;
        save.totalDiamonds = diamonds;
        platform::SqliteStore store(path());
        store.Set(game::SaveKeySetting(), game::SaveHelper::Serialize(save));
    }
    std::string path() const { return dir_ / "save.db"; }

private:
    platform_test::TempDir dir_;
};

}  // namespace render_test
