/*
 * Carries out the save verbs directly on the store and returns the process's exit status. Export
 * copies the stored text out, show parses it and prints DescribeSave's JSON, and import puts a
 * file's save in its place. An import does everything that can refuse the file before its first
 * write, then sets the old save aside, then writes the new one. Results go to out and complaints
 * to err, so piped output stays free of messages.
 */
#include "app/SaveTool.h"

#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/NumberFormat.h"
#include "game/scene/Content.h"
#include "game/state/SaveHelper.h"
#include "platform/Logs.h"
#include "platform/DeviceStore.h"

namespace app {

nlohmann::json DescribeSave(const game::SaveState& s) {
    // Made as an array explicitly, so a save with no stations prints [] and not null.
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
    // nlohmann::json turns a braced list into an object only if each entry is a pair that starts
    // with a string; one stray entry would make the whole an array. Its default object type sorts
    // the keys, so the printed order is not the order here.
    return {{"coins", s.totalCoins},
            {"diamonds", s.totalDiamonds},
            {"stars", s.starCount},
            {"stationsUnlocked", s.stationsUnlocked},
            {"stations", stations},
            {"tasks", events},
            {"taskCatalogueIndex", s.currEventIndex},
            {"lastTaskHandedOut", s.lastMaxIndex},
            {"upgradesBought", s.addedUpgradeIndex},
            {"environmentItems", s.buyItemIndex},
            {"playTimeSeconds", s.playTime},
            {"settings", {{"music", s.isMusicOn}, {"sound", s.isSoundOn}, {"vibration", s.isVibrationOn}}},
            {"tutorialDone", s.isGameStarted}};
}

namespace {

// Exit statuses, as the usage text and the README list them.
constexpr int kDone = 0, kNothingStored = 1, kRefused = 2, kStoreFailed = 3;

// Repeats part of UsageText() in Options.cpp; a change to the verbs or statuses belongs in both.
constexpr const char* kUsage =
    "usage: roadside save export|show [--store PATH]\n"
    "       roadside save import FILE [--store PATH]\n"
    "exit status: 0 done, 1 no saved game, 2 FILE or the stored save is not a readable save\n"
    "             (nothing imported), 3 the store cannot be read or written (locked or unreadable)\n";

// At most one byte over the limit, so that an endless or huge file (a device, a mistaken
// path) is refused after a bounded read instead of filling memory.
std::optional<std::string> ReadBounded(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "Cannot open " + path + ", nothing imported";
        return std::nullopt;
    }
    // The extra byte tells a file of exactly the limit, which is accepted, from a longer one.
    std::string text(game::SaveHelper::kMaxTextBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case here; only
    // badbit means that reading went wrong.
    if (in.bad()) {
        why = "Cannot read " + path + ", nothing imported";
        return std::nullopt;
    }
    // Cuts the zero filling down to the bytes really read.
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > game::SaveHelper::kMaxTextBytes) {
        why = path + " is larger than " + std::to_string(game::SaveHelper::kMaxTextBytes) +
              " bytes, more than any save; nothing imported";
        return std::nullopt;
    }
    return text;
}

}  // namespace

int RunSaveTool(const std::vector<std::string>& args, const std::string& storePath, std::ostream& out,
                std::ostream& err) {
    const std::string verb = args.size() > 1 ? args[1] : "";
    // The exact count guarantees that args[2] exists in the import part below.
    const bool importing = verb == "import" && args.size() == 3;
    if (verb != "export" && verb != "show" && !importing) {
        err << kUsage;
        return kRefused;
    }
    // Declared before the store, which is given its address, so that it is destroyed after it.
    platform::ConsoleLog log;
    platform::DeviceStore store(storePath.empty() ? platform::DeviceStore::DefaultPath() : storePath, &log);
    // Not bound to a frame: worth waiting a moment for a running game to finish its save.
    store.SetBusyWaitMs(platform::DeviceStore::kClosingBusyWaitMs);
    const std::string key = game::SaveKeySetting();
    const std::string cannotRead =
        "The store " + store.Path() + " cannot be read (locked by another program, or unreadable)";

    if (!importing) {
        platform::StoreRead stored = store.Read(key);
        // Asked before absent(), so that a locked store is not reported as having no saved game.
        if (stored.failed()) {
            err << cannotRead << "\n";
            return kStoreFailed;
        }
        if (stored.absent()) {
            err << "No saved game in " << store.Path() << "\n";
            return kNothingStored;
        }
        if (verb == "export") {
            // Written without parsing and with no newline added, so even a save that show refuses
            // can be exported.
            out << stored.value;
            return kDone;
        }
        std::string why;
        auto state = game::SaveHelper::Deserialize(stored.value, &why);
        if (!state) {
            err << "The saved game cannot be read: " << why << "\n";
            return kRefused;
        }
        out << DescribeSave(*state).dump(2) << "\n";
        return kDone;
    }

    const std::string& file = args[2];
    std::string why;
    const std::optional<std::string> text = ReadBounded(file, why);
    if (!text) {
        err << why << "\n";
        return kRefused;
    }
    // What gets stored is the text Rewrite returns, not the file's own bytes.
    const std::optional<std::string> rewritten = game::SaveHelper::Rewrite(*text, &why);
    if (!rewritten) {
        err << "Not a saved game, nothing imported: " << why << "\n";
        return kRefused;
    }
    // The save it replaces is kept aside first; one that cannot be read cannot be kept, so
    // nothing is written over it.
    const platform::StoreRead previous = store.Read(key);
    if (previous.failed()) {
        err << cannotRead << "; nothing imported\n";
        return kStoreFailed;
    }
    // With no previous save there is nothing to keep and the import goes ahead. The backup key is
    // the same each time, so an import that finds a save puts it where the earlier backup was.
    if (previous.found() && !store.Set(key + ".backup", previous.value)) {
        err << "Cannot keep the current save aside in " << store.Path() << ", nothing imported\n";
        return kStoreFailed;
    }
    // Should this fail, the backup has already been written under its own key.
    if (!store.Set(key, *rewritten)) {
        err << "Cannot write " << store.Path() << ", nothing imported\n";
        return kStoreFailed;
    }
    store.Checkpoint();
    out << "Imported " << file;
    if (previous.found()) out << " (the previous save is kept as '" << key << ".backup')";
    out << "\n";
    return kDone;
}

}  // namespace app
