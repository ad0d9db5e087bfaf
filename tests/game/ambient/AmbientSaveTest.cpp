#include "game/SiteFixture.h"
#include "game/ambient/GeneratePedestrians.h"
#include "game/ambient/NpcCharacters.h"

// The people of the site are never saved. On the real site every service is made endless,
// so once the cars are in their slots nothing else has cause to save: minutes of walking,
// with the whole crowd out and every station's staff at work, leave the store as it was.
TEST_F(SiteFixture, WalkingFiguresWriteNothingToTheStore) {
    savedGame = [](game::SaveState& s) {
        s.isGameStarted = true;
        s.starCount = 5;
        s.stationsUnlocked = {0, 1, 2, 3, 4};
        for (int i = 0; i < 5; ++i) s.gasStationDetails.push_back({false, 1, 1, 0, 1e6f, 10, 40});
    };
    OpenGame();
    Run(60);  // the first cars drive into their slots and stay
    const auto before = store.values;
    const int writes = store.writes;
    const size_t crowd = game::GeneratePedestrians::instance->pedestrians.size();
    Run(300);
    EXPECT_GT(game::GeneratePedestrians::instance->pedestrians.size(), crowd) << "new pedestrians came meanwhile";
    EXPECT_EQ(game::NpcCharacters::Working().size(), 5u);
    EXPECT_EQ(store.writes, writes);
    EXPECT_EQ(store.values, before);
}
