#include "game/state/SaveStateCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "engine/NumberFormat.h"
#include "game/scene/Content.h"
#include "game/stations/StationRecordCheck.h"

namespace game {
namespace {

std::string Num(int v) { return std::to_string(v); }
std::string Num(int64_t v) { return std::to_string(v); }
std::string Num(double v) { return engine::FormatRoundTrip(v); }
std::string Num(float v) { return engine::FormatRoundTrip(v); }

// One line per changed value, up to a point: a file of fifty thousand broken records
// must not flood the log at every load.
class Changes {
public:
    explicit Changes(platform::Log* log) : log_(log) {}
    ~Changes() {
        if (log_ && count_ > kMostLines) {
            log_->Write("Saved game: " + std::to_string(count_ - kMostLines) +
                        " more values set to sound ones");
        }
    }
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;

    void Add(const std::string& field, const std::string& line) {
        if (log_ && count_ < kMostLines) log_->Write("Saved game: " + field + ": " + line);
        ++count_;
    }

private:
    static constexpr int kMostLines = 20;
    platform::Log* log_;
    int count_ = 0;
};

std::string Item(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }
std::string Field(const std::string& record, const char* name) { return record + "/" + name; }

// Coins, prices, incomes, times: the game only ever holds finite amounts of zero or more.
template <class T>
void Amount(T& v, const std::string& field, Changes& changes) {
    if (std::isfinite(v) && v >= 0) return;
    changes.Add(field, Num(v) + " not a finite amount of zero or more, set to 0");
    v = 0;
}

template <class T>
void AtLeast(T& v, T least, const std::string& field, Changes& changes) {
    if (v >= least) return;
    changes.Add(field, Num(v) + " below " + Num(least) + ", set to " + Num(least));
    v = least;
}

// A list of things bought, each once: an index that names nothing (below 0, or past the
// content's count when it is known) or that repeats an earlier one is dropped. Clamping it
// instead would buy something the player never bought.
void BoughtOnce(std::vector<int>& list, std::optional<size_t> count, const char* name, Changes& changes) {
    std::vector<int> kept;
    kept.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const int v = list[i];
        const bool names = v >= 0 && (!count || static_cast<size_t>(v) < *count);
        const bool repeats = std::find(kept.begin(), kept.end(), v) != kept.end();
        if (names && !repeats) {
            kept.push_back(v);
            continue;
        }
        changes.Add(Item(name, i), Num(v) + (repeats ? " bought already" : " names nothing to buy") + ", dropped");
    }
    list = std::move(kept);
}

// Catalogue positions, one per card or deal: the list keeps its length.
void Positions(std::vector<int>& list, const char* name, Changes& changes) {
    for (size_t i = 0; i < list.size(); ++i) AtLeast(list[i], 0, Item(name, i), changes);
}

void Vanity(std::vector<TabPanelsDetials>& list, const char* name, Changes& changes) {
    for (size_t i = 0; i < list.size(); ++i) {
        TabPanelsDetials& t = list[i];
        const std::string at = Item(name, i);
        AtLeast(t.upgradeIndex, 0, Field(at, "upgradeIndex"), changes);
        AtLeast(t.itemIndex, 0, Field(at, "itemIndex"), changes);
        Amount(t.coinAmt, Field(at, "coinAmt"), changes);
        AtLeast(t.diamondAmt, 0, Field(at, "diamondAmt"), changes);
        AtLeast(t.incomeValue, 0, Field(at, "incomeValue"), changes);
    }
}

}  // namespace

SoundLimits SoundLimitsOfContent() {
    SoundLimits limits;
    const nlohmann::json stations = LoadContent("stations");
    if (auto it = stations.find("stations"); it != stations.end() && it->is_array() && !it->empty()) {
        limits.stations = it->size();
        // The default is the scene's, for a station that names no wait time.
        for (const auto& st : *it) limits.newGameWaitTimes.push_back(st.value("waitTime", 3.0f));
    }
    const nlohmann::json upgrades = LoadContent("upgrades");
    if (auto it = upgrades.find("entries"); it != upgrades.end() && it->is_array()) {
        limits.upgrades = it->size();
        // Each addCar entry is bought once and adds its amount (2 unless it says), as the
        // upgrade list reads it.
        long long fewest = limits.fewestCars, most = limits.fewestCars;
        for (const auto& e : *it) {
            if (e.value("effect", std::string()) != "addCar") continue;
            const int amount = e.value("amount", 2);
            (amount < 0 ? fewest : most) += amount;
        }
        limits.fewestCars = static_cast<int>(std::clamp<long long>(fewest, 0, INT_MAX));
        limits.mostCars = static_cast<int>(std::clamp<long long>(most, limits.fewestCars, INT_MAX));
    }
    const nlohmann::json envItems = LoadContent("envitems");
    if (auto it = envItems.find("items"); it != envItems.end() && it->is_array()) limits.envItems = it->size();
    return limits;
}

void ClampToSoundValues(SaveState& s, const SoundLimits& limits, platform::Log* log) {
    Changes changes(log);

    for (auto [amount, name] : {std::pair<double*, const char*>{&s.totalCoins, "totalCoins"},
                                {&s.totalDiamonds, "totalDiamonds"},
                                {&s.offlineEarned, "offlineEarned"},
                                {&s.gameIncome, "gameIncome"},
                                {&s.lastGameIncome, "lastGameIncome"},
                                {&s.last2MinValue, "last2MinValue"},
                                {&s.lastDoubleCoin, "lastDoubleCoin"}}) {
        Amount(*amount, name, changes);
    }
    for (auto [seconds, name] : {std::pair<float*, const char*>{&s.playTime, "playTime"},
                                 {&s.timer, "timer"},
                                 {&s.time2xTimer, "time2xTimer"}}) {
        Amount(*seconds, name, changes);
    }
    // Wall-clock ticks count from the year 1; 0 is "not set".
    for (auto [ticks, name] : {std::pair<int64_t*, const char*>{&s.offlineRewardCurrTime, "offlineRewardCurrTime"},
                               {&s.doubleCoinsStartTicks, "doubleCoinsStartTicks"},
                               {&s.doubleCoinsEndTicks, "doubleCoinsEndTicks"},
                               {&s.doubleCoinsTotalTicks, "doubleCoinsTotalTicks"},
                               {&s.time2xStartTicks, "time2xStartTicks"},
                               {&s.time2xEndTicks, "time2xEndTicks"},
                               {&s.time2xTotalTicks, "time2xTotalTicks"}}) {
        AtLeast<int64_t>(*ticks, 0, name, changes);
    }
    if (std::string line = SanitizeStarCount(s.starCount); !line.empty()) changes.Add("starCount", line);

    AtLeast(s.CarsToSpawn, limits.fewestCars, "CarsToSpawn", changes);
    if (limits.mostCars && s.CarsToSpawn > *limits.mostCars) {
        changes.Add("CarsToSpawn", Num(s.CarsToSpawn) + " more than the " + Num(*limits.mostCars) +
                                       " cars the upgrade list can bring, set to " + Num(*limits.mostCars));
        s.CarsToSpawn = *limits.mostCars;
    }

    for (size_t i = 0; i < s.gasStationDetails.size(); ++i) {
        GasStationDetails& r = s.gasStationDetails[i];
        const std::string at = Item("gasStationDetails", i);
        const float wait = i < limits.newGameWaitTimes.size() ? limits.newGameWaitTimes[i] : kShortestWaitTime;
        for (const std::string& line : ClampStationRecordBounds(r, wait)) changes.Add(at, line);
        // Earnings and prices are left to the station's check at scene start: their sound
        // value is the content's new-game one, not 0 (a free level, a station paying nothing).
    }
    BoughtOnce(s.stationsUnlocked, limits.stations, "stationsUnlocked", changes);
    BoughtOnce(s.addedUpgradeIndex, limits.upgrades, "addedUpgradeIndex", changes);
    BoughtOnce(s.buyItemIndex, limits.envItems, "buyItemIndex", changes);

    Positions(s.questionIndex, "questionIndex", changes);
    Positions(s.currEventIndex, "currEventIndex", changes);
    AtLeast(s.lastMaxIndex, 0, "lastMaxIndex", changes);
    for (size_t i = 0; i < s.currEvent.size(); ++i) {
        const std::string at = Item("currEvent", i);
        Amount(s.currEvent[i].minNumber, Field(at, "minNumber"), changes);
        Amount(s.currEvent[i].maxNumber, Field(at, "maxNumber"), changes);
    }
    Vanity(s.stationVanityDeatils, "stationVanityDeatils", changes);
    Vanity(s.envVanityDeatils, "envVanityDeatils", changes);
}

void ClampToSoundValues(SaveState& state, platform::Log* log) {
    // Loading runs at every save point: the content is read once.
    static const SoundLimits limits = SoundLimitsOfContent();
    ClampToSoundValues(state, limits, log);
}

}  // namespace game
