#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace game {
class TapOnLocked;
}

namespace app {

// What a look at the game between two frames keeps of the purchase state: plain copies, since
// every save replaces the live record and handles into the scene may go empty.
struct PurchaseSnapshot {
    struct Record {  // a station's saved progress, in record order
        int level = 0;
        int stars = 0;         // star steps completed
        double levelPrice = 0;  // what the next level costs, as the record says
    };
    struct Station {  // in registry order
        int index = 0;  // the station's own number, as the unlocked list holds it
        bool unlocked = false;
        bool revealed = false;
        std::optional<double> unlockPrice;  // none when the station has no locked model
        bool belowMax = false;              // its panel can still sell a level
        double levelPrice = 0;              // the panel's price of that level
        float levelGrowth = 0.25f;          // how much each level raises the next one's price
    };
    struct Entry {  // the one-off upgrade list
        int index = 0;
        double price = 0;
        std::optional<int> station;  // the station it needs, if any
        bool stationUnlocked = true;
    };

    bool ready = false;  // the game scene has set up its stations and records
    double coins = 0;
    int starCount = 0;
    std::vector<int> stationsUnlocked;
    std::vector<int> addedUpgradeIndex;
    std::vector<Record> records;
    std::vector<Station> stations;
    std::vector<Entry> entries;
    struct Vanity {  // a vanity card's record: steps of its series, looks bought
        int steps = 0;
        int looks = 0;
    };
    std::vector<Vanity> vanity;  // station records, then the site's
    size_t itemsBought = 0;      // environment items
};

struct Purchase {
    double t = 0;
    std::string what;           // "level", "station" or "listEntry"
    std::optional<int> station;  // the station's number; none for a list entry of no station
    std::optional<double> price;  // none only if the price could not be seen before the purchase
};

// Works out purchases, first star and the waits for something affordable from the snapshots
// taken after each frame of the game scene. No scene access: it can be fed by hand.
class PurchaseLedger {
public:
    // Only the first two hours count towards the longest wait: the early game is where a
    // dry spell loses a player.
    static constexpr double kWaitWindowSeconds = 7200;

    // `now` is the state after the frame that ended at game time `t`. The previous look is
    // the state before it; what changed in between was bought in that frame.
    void Observe(const PurchaseSnapshot& now, double t);
    // The same, keeping `now` as the previous look and handing back the one it replaces.
    void Observe(PurchaseSnapshot&& now, double t);
    // Closes a wait still open at the end of the run.
    void Finish(double t);

    const std::vector<Purchase>& purchases() const { return purchases_; }
    double coinsSpent() const { return coinsSpent_; }
    std::optional<double> firstStarAt() const { return firstStarAt_; }
    // Registry order; 0 for a station already working at the first look.
    const std::vector<std::optional<double>>& stationsBoughtAt() const { return stationsBoughtAt_; }
    double longestWaitSeconds() const { return longestWait_; }
    // The shop: coin steps of vanity cards, looks bought with diamonds, environment items.
    int vanitySteps() const { return vanitySteps_; }
    int looksBought() const { return looksBought_; }
    int itemsBought() const { return itemsBought_; }

    // True when some purchase candidate's price is covered by the coins.
    static bool SomethingAffordable(const PurchaseSnapshot& s);

private:
    // Takes in a look; false when it shows no game to watch.
    bool Look(const PurchaseSnapshot& now, double t);
    void Diff(const PurchaseSnapshot& before, const PurchaseSnapshot& now, double t);
    void Add(double t, const char* what, std::optional<int> station, std::optional<double> price);
    void CloseWait(double t);

    PurchaseSnapshot prev_;
    bool havePrev_ = false;
    std::vector<Purchase> purchases_;
    double coinsSpent_ = 0;
    std::optional<double> firstStarAt_;
    std::vector<std::optional<double>> stationsBoughtAt_;
    std::optional<double> waitingSince_;
    double longestWait_ = 0;
    int vanitySteps_ = 0, looksBought_ = 0, itemsBought_ = 0;
};

// Reads the live game for the ledger after each frame of the game scene.
class PurchaseWatcher {
public:
    void AfterFrame(double gameSeconds);
    void Finish(double gameSeconds) { ledger_.Finish(gameSeconds); }
    const PurchaseLedger& ledger() const { return ledger_; }

    // The live game as the ledger sees it; `out` keeps its storage between frames.
    void Snapshot(PurchaseSnapshot& out);

private:
    PurchaseLedger ledger_;
    PurchaseSnapshot now_;
    // Each station's price tag, found once: searching a model's components every frame
    // was most of the cost of a look.
    std::vector<engine::Ref<game::TapOnLocked>> tags_;
};

}  // namespace app
