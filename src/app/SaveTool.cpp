#include "app/SaveTool.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "engine/NumberFormat.h"
#include "game/scene/Content.h"
#include "game/state/SaveHelper.h"
#include "platform/Logs.h"
#include "platform/SqliteStore.h"

namespace app {

nlohmann::json DescribeSave(const game::SaveState& s) {
    auto stations = nlohmann::json::array();
    for (const auto& g : s.gasStationDetails) {
        stations.push_back({{"level", g.currLevel}, {"stepLevel", g.currStepLvl}, {"stars", g.stepIndex},
                            {"maxed", g.isMaxed}, {"waitTime", g.waitTime}, {"earning", g.earnAmt},
                            {"upgradePrice", g.upgradeAmt}});
    }
    auto events = nlohmann::json::array();
    for (const auto& e : s.currEvent) {
        events.push_back({{"task", e.eventTask.value_or("")}, {"progress", e.minNumber}, {"goal", e.maxNumber},
                          {"type", game::EventTypeName(e.eventType)}, {"qualifier", game::EventTypeName(e.secondaryType)}});
    }
    return {{"coins", s.totalCoins},
            {"diamonds", s.totalDiamonds},
            {"stars", s.starCount},
            {"stationsUnlocked", s.stationsUnlocked},
            {"stations", stations},
            {"tasks", events},
            {"upgradesBought", s.addedUpgradeIndex},
            {"environmentItems", s.buyItemIndex},
            {"playTimeSeconds", s.playTime},
            {"settings", {{"music", s.isMusicOn}, {"sound", s.isSoundOn}, {"vibration", s.isVibrationOn}}},
            {"tutorialDone", s.isGameStarted}};
}

int RunSaveTool(const std::vector<std::string>& args, const std::string& storePath, std::ostream& out,
                std::ostream& err) {
    const std::string verb = args.size() > 1 ? args[1] : "";
    platform::ConsoleLog log;
    platform::SqliteStore store(storePath.empty() ? platform::SqliteStore::DefaultPath() : storePath, &log);
    const std::string key = game::SaveKeySetting();

    if (verb == "export" || verb == "show") {
        auto text = store.Get(key);
        if (!text) {
            err << "No saved game in " << store.Path() << "\n";
            return 1;
        }
        if (verb == "export") {
            out << *text;
            return 0;
        }
        std::string why;
        auto state = game::SaveHelper::Deserialize(*text, &why);
        if (!state) {
            err << "The saved game cannot be read: " << why << "\n";
            return 2;
        }
        out << DescribeSave(*state).dump(2) << "\n";
        return 0;
    }
    if (verb == "import" && args.size() == 3) {
        std::ifstream in(args[2], std::ios::binary);
        if (!in) {
            err << "Cannot open " << args[2] << "\n";
            return 2;
        }
        std::ostringstream buffer;
        buffer << in.rdbuf();
        std::string why;
        auto state = game::SaveHelper::Deserialize(buffer.str(), &why);
        if (!state) {
            err << "Not a saved game, nothing imported: " << why << "\n";
            return 2;
        }
        if (auto previous = store.Get(key)) {
            if (!store.Set(key + ".backup", *previous)) {
                err << "Cannot keep the current save aside in " << store.Path() << ", nothing imported\n";
                return 2;
            }
        }
        if (!store.Set(key, game::SaveHelper::Serialize(*state))) {
            err << "Cannot write " << store.Path() << "\n";
            return 2;
        }
        store.Checkpoint();
        out << "Imported " << args[2] << " (the previous save is kept as '" << key << ".backup')\n";
        return 0;
    }
    err << "usage: roadside save export|show [--store PATH]\n"
           "       roadside save import FILE [--store PATH]\n";
    return 2;
}

}  // namespace app
