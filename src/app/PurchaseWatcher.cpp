#include "app/PurchaseWatcher.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/NumberSet.h"
#include "engine/GameObject.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/TapOnLocked.h"
#include "game/stations/UpgradeList.h"
#include "game/stations/UpgradeStations.h"
#include "game/ui/InGameGUI.h"

namespace app {

namespace {

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Every element of `before` is still in `now`: the lists only ever grow by purchases.
bool Kept(const std::vector<int>& before, const std::vector<int>& now) {
    return std::all_of(before.begin(), before.end(), [&](int x) { return Contains(now, x); });
}

const PurchaseSnapshot::Station* StationNumbered(const PurchaseSnapshot& s, int index) {
    for (const auto& st : s.stations) {
        if (st.index == index) return &st;
    }
    return nullptr;
}

}  // namespace

bool PurchaseLedger::SomethingAffordable(const PurchaseSnapshot& s) {
    for (const auto& st : s.stations) {
        if (st.unlocked && st.belowMax && st.levelPrice <= s.coins) return true;
        // Paid for but not yet working (the activation takes a moment) is not for sale.
        if (st.revealed && !st.unlocked && st.unlockPrice && !Contains(s.stationsUnlocked, st.index) &&
            *st.unlockPrice <= s.coins)
            return true;
    }
    // Every entry of the list is asked about while nothing is affordable: its bought ones
    // are looked up in bits, not searched for each.
    const NumberSet bought(s.addedUpgradeIndex);
    for (const auto& e : s.entries) {
        if (e.stationUnlocked && !bought.Has(e.index) && e.price <= s.coins) return true;
    }
    return false;
}

void PurchaseLedger::Add(double t, const char* what, std::optional<int> station, std::optional<double> price) {
    purchases_.push_back({t, what, station, price});
    if (price) coinsSpent_ += *price;
}

void PurchaseLedger::Diff(const PurchaseSnapshot& before, const PurchaseSnapshot& now, double t) {
    // A look resets its card's steps to 0: a drop in steps is no step taken.
    for (size_t i = 0; now.vanity.size() == before.vanity.size() && i < now.vanity.size(); ++i) {
        looksBought_ += std::max(now.vanity[i].looks - before.vanity[i].looks, 0);
        vanitySteps_ += std::max(now.vanity[i].steps - before.vanity[i].steps, 0);
    }
    if (now.itemsBought > before.itemsBought) itemsBought_ += static_cast<int>(now.itemsBought - before.itemsBought);
    // Most frames buy nothing: the lists and the levels are as they were.
    if (now.stationsUnlocked == before.stationsUnlocked && now.addedUpgradeIndex == before.addedUpgradeIndex &&
        std::equal(before.records.begin(), before.records.end(), now.records.begin(), now.records.end(),
                   [](const auto& a, const auto& b) { return a.level == b.level; }))
        return;
    // Anything going backwards is a reset or a different save, not a purchase: start over
    // from what is there now.
    if (now.records.size() < before.records.size() || !Kept(before.stationsUnlocked, now.stationsUnlocked) ||
        !Kept(before.addedUpgradeIndex, now.addedUpgradeIndex))
        return;
    for (size_t r = 0; r < before.records.size(); ++r) {
        if (now.records[r].level < before.records[r].level) return;
    }

    for (size_t r = 0; r < before.records.size(); ++r) {
        int k = now.records[r].level - before.records[r].level;
        // Only a working station sells levels; a record changing on any other (set up or
        // repaired while the scene starts) was not bought.
        const auto* st = StationNumbered(before, static_cast<int>(r));
        if (k <= 0 || !st || !st->unlocked) continue;
        // Several levels in one frame show only the first price; the others follow the
        // game's own growth rule from it.
        double price = before.records[r].levelPrice;
        for (int n = 0; n < k; ++n) {
            Add(t, "level", static_cast<int>(r), price);
            price += game::LevelGrowth(price, st->levelGrowth);
        }
    }
    for (int index : now.stationsUnlocked) {
        if (Contains(before.stationsUnlocked, index)) continue;
        const auto* st = StationNumbered(before, index);
        Add(t, "station", index, st ? st->unlockPrice : std::nullopt);
        for (size_t i = 0; i < now.stations.size(); ++i) {
            if (now.stations[i].index == index && !stationsBoughtAt_[i]) stationsBoughtAt_[i] = t;
        }
    }
    for (int index : now.addedUpgradeIndex) {
        if (Contains(before.addedUpgradeIndex, index)) continue;
        auto e = std::find_if(before.entries.begin(), before.entries.end(),
                              [&](const PurchaseSnapshot::Entry& x) { return x.index == index; });
        if (e == before.entries.end()) {
            Add(t, "listEntry", std::nullopt, std::nullopt);
        } else {
            Add(t, "listEntry", e->station, e->price);
        }
    }
}

void PurchaseLedger::CloseWait(double t) {
    if (!waitingSince_) return;
    longestWait_ = std::max(longestWait_, std::min(t, kWaitWindowSeconds) - *waitingSince_);
    waitingSince_.reset();
}

bool PurchaseLedger::Look(const PurchaseSnapshot& now, double t) {
    if (!now.ready) return false;
    if (stationsBoughtAt_.size() < now.stations.size()) stationsBoughtAt_.resize(now.stations.size());
    if (!havePrev_) {
        // What the first look finds was there from the start.
        for (size_t i = 0; i < now.stations.size(); ++i) {
            if (Contains(now.stationsUnlocked, now.stations[i].index)) stationsBoughtAt_[i] = 0.0;
        }
        if (now.starCount >= 1) firstStarAt_ = 0.0;
    } else {
        Diff(prev_, now, t);
    }
    if (!firstStarAt_ && now.starCount >= 1) firstStarAt_ = t;

    // Past the window a wait still open ends at the window's edge whenever it closes, and
    // none opens: nothing is left to look for.
    if (t >= kWaitWindowSeconds || SomethingAffordable(now)) {
        CloseWait(t);
    } else if (!waitingSince_) {
        waitingSince_ = t;
    }
    havePrev_ = true;
    return true;
}

void PurchaseLedger::Observe(const PurchaseSnapshot& now, double t) {
    if (Look(now, t)) prev_ = now;
}

void PurchaseLedger::Observe(PurchaseSnapshot&& now, double t) {
    if (Look(now, t)) std::swap(prev_, now);
}

void PurchaseLedger::Finish(double t) { CloseWait(t); }

void PurchaseWatcher::Snapshot(PurchaseSnapshot& out) {
    out.ready = false;
    out.records.clear();
    out.stations.clear();
    out.entries.clear();
    game::SaveManager* save = game::SaveManager::Instance;
    game::GasStationManager* registry = game::GasStationManager::instance;
    if (!save || !registry) return;

    const game::SaveState& state = save->state;
    out.coins = state.totalCoins;
    out.starCount = state.starCount;
    out.stationsUnlocked = state.stationsUnlocked;
    out.addedUpgradeIndex = state.addedUpgradeIndex;
    for (const auto& r : state.gasStationDetails) out.records.push_back({r.currLevel, r.stepIndex, r.upgradeAmt});
    out.vanity.clear();
    for (const auto* list : {&state.stationVanityDeatils, &state.envVanityDeatils}) {
        for (const auto& r : *list) out.vanity.push_back({r.upgradeIndex, r.itemIndex});
    }
    out.itemsBought = state.buyItemIndex.size();

    tags_.resize(registry->stations.size());
    for (size_t i = 0; i < registry->stations.size(); ++i) {
        const auto& ref = registry->stations[i];
        // Filled in place: a copy of a part-written record from the stack stalls on its bytes.
        PurchaseSnapshot::Station& v = out.stations.emplace_back();
        v.index = -1;  // keeps registry order for a station that is gone
        if (const game::StationManager* s = ref.get()) {
            v.index = s->stationIndex;
            v.unlocked = s->isUnlocked;
            v.revealed = s->hasOwner() && s->gameObject().activeInHierarchy();
            if (const engine::GameObject* locked = s->lockedGo.get()) {
                const game::TapOnLocked* tag = tags_[i].get();
                if (!tag || !tag->hasOwner() || &tag->gameObject() != locked) {
                    game::TapOnLocked* found = locked->GetComponent<game::TapOnLocked>();
                    tags_[i] = engine::Ref<game::TapOnLocked>(found);
                    tag = found;
                }
                if (tag) v.unlockPrice = tag->unlockAmt;
            }
            if (const game::UpgradeStations* up = s->upgradeStation.get()) {
                v.belowMax = !up->isMax && up->maxLevel > static_cast<float>(up->curLevel);
                v.levelPrice = up->upgradeAmt;
                v.levelGrowth = up->upgradeMultiplier;
            }
        }
    }

    if (const game::InGameGUI* hud = game::InGameGUI::instance) {
        for (const auto& ref : hud->upgradeList) {
            const game::UpgradeList* e = ref.get();
            if (!e) continue;
            PurchaseSnapshot::Entry& v = out.entries.emplace_back();
            v.index = e->index;
            v.price = e->upgradeAmt;
            if (const game::StationManager* s = e->station.get()) {
                v.station = s->stationIndex;
                v.stationUnlocked = s->isUnlocked;
            }
        }
    }
    // Until the registry has run its start there are no records and no first station: a
    // look before that would take the setting up for purchases.
    out.ready = !out.records.empty() && !out.stationsUnlocked.empty();
}

void PurchaseWatcher::AfterFrame(double gameSeconds) {
    Snapshot(now_);
    // The last look goes back to be written over by the next one: no copy, no new storage.
    ledger_.Observe(std::move(now_), gameSeconds);
}

}  // namespace app
