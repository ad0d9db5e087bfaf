#include "app/Autoplay.h"

#include <algorithm>
#include <cstdint>

#include "app/NumberSet.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/conference/ConferenceRoom.h"
#include "game/economy/CoinManager.h"
#include "game/events/EventsManager.h"
#include "game/offline/OfflineEarningsCalculations.h"
#include "game/state/SaveManager.h"
#include "game/stations/GasStationManager.h"
#include "game/stations/StationManager.h"
#include "game/stations/TapOnLocked.h"
#include "game/stations/UpgradeArrow.h"
#include "game/stations/UpgradeList.h"
#include "game/stations/UpgradeStations.h"
#include "game/traffic/CarMovement.h"
#include "game/traffic/CarSpawner.h"
#include "game/traffic/CarStopByPointCol.h"
#include "game/ui/BuyingManager.h"
#include "game/ui/InGameGUI.h"
#include "game/ui/SettingsGUI.h"
#include "game/ui/TabsManager.h"
#include "game/ui/UpgradeVanityGO.h"
#include "platform/Services.h"
#include "platform/WallClock.h"

namespace app {

namespace {

// A player looks a moment after each tap before the next one.
constexpr int kFramesBetweenTaps = 8;
constexpr double kBoostPrice = 10;  // diamonds
constexpr double kJunctionSeconds = 120;

bool Releasable(const game::CarMovement& car) {
    const game::CarStopByPointCol* sensor = car.carStopper.get();
    const game::CarSpawner* spawner = game::CarSpawner::Insatnce;
    return sensor && sensor->waiting() && sensor->inTraffic &&
           car.moveOutTime >= game::CarMovement::kReleaseAfterSeconds && spawner && !spawner->InQueue(&car);
}

bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

const game::SaveState& State() { return game::SaveManager::Instance->state; }

// How many cars of a station's kind it serves: cars pick a kind at random, and the
// stations of one kind share its cars. Counted once per look at the site: a choice asks
// for the share of every station, and of every station again per card of the site.
class CarShares {
public:
    CarShares() {
        const auto& stations = game::GasStationManager::instance->stations;
        if (const game::CarSpawner* spawner = game::CarSpawner::Insatnce) {
            kinds_ = std::max<int>(1, static_cast<int>(spawner->unlockedStations.size()));
        }
        for (const auto& o : stations) {
            if (!o || !o->isUnlocked) continue;
            const int kind = static_cast<int>(o->stationName);
            if (kind >= 0 && kind < kKinds) ++sameKind_[kind];
        }
        // Coins per car over every working station: what one more car on the road brings.
        for (const auto& s : stations) {
            if (s && s->isUnlocked) earningPerCar_ += s->upgradeStation->earnAmt * Of(*s);
        }
    }
    double Of(const game::StationManager& s) const {
        const int kind = static_cast<int>(s.stationName);
        return 1.0 / kinds_ / std::max(kind >= 0 && kind < kKinds ? sameKind_[kind] : 0, 1);
    }
    double EarningPerCar() const { return earningPerCar_; }

private:
    static constexpr int kKinds = static_cast<int>(game::Stations::Diesel) + 1;
    int kinds_ = 1;
    int sameKind_[kKinds] = {};
    double earningPerCar_ = 0;
};

// The shop's vanity cards, station cards first, each with the tab it is on, until `f`
// returns true. The bot looks at them every frame: no list is made of them.
template <class F>
void ForEachVanityCard(F&& f) {
    const game::InGameGUI* hud = game::InGameGUI::instance;
    if (!hud) return;
    for (const auto& c : hud->stationVanities) {
        if (f(c.get(), 0)) return;
    }
    for (const auto& c : hud->envtVanities) {
        if (f(c.get(), 1)) return;
    }
}

// The k-th card in that order.
std::pair<game::UpgradeVanityGO*, int> VanityCardAt(size_t k) {
    const game::InGameGUI* hud = game::InGameGUI::instance;
    if (!hud) return {nullptr, 0};
    if (k < hud->stationVanities.size()) return {hud->stationVanities[k].get(), 0};
    k -= hud->stationVanities.size();
    if (k < hud->envtVanities.size()) return {hud->envtVanities[k].get(), 1};
    return {nullptr, 0};
}

// A card the bot may work on: a station card only once its station works.
bool Workable(const game::UpgradeVanityGO& c) {
    return !c.isStation || (c.stationManager && c.stationManager->isUnlocked);
}

// Coins per car a look of the card adds: its percent of what its station (or, for a card
// of the site, every station) earns per car.
double LookGain(const game::UpgradeVanityGO& c, const CarShares& shares) {
    const double share = c.incomeValue / 100.0;
    if (!c.isStation) return share * shares.EarningPerCar();
    const game::StationManager* s = c.stationManager.get();
    return s ? share * s->upgradeStation->earnAmt * shares.Of(*s) : 0;
}

// The coins still to pay for the card's current series of steps.
double SeriesCost(const game::UpgradeVanityGO& c) {
    double cost = 0, price = c.coinAmt;
    for (int step = c.currUpgradeIndex + 1; step < c.maxUpgrade; ++step) {
        cost += price;
        price *= c.coinMultiplier;
    }
    return cost;
}

// Seconds of the clock left of a boost that ends at `endTicks` (0 when none runs).
double SecondsLeft(int64_t endTicks) {
    const platform::WallClock* clock = platform::Services::Current().clock;
    if (!clock || endTicks <= 0) return 0;
    return std::max(0.0, static_cast<double>(endTicks - clock->NowTicks()) / platform::kTicksPerSecond);
}

}  // namespace

void AutoplayBot::BeforeFrame(engine::Runtime& rt) {
    if (tapper_.busy()) {
        tapper_.BeforeFrame(rt);
        return;
    }
    if (game::CarMovement* car = pressedCar_.get()) {
        if (car->removeOnTap) ++jamsReleased;
    }
    pressedCar_.reset();
    WatchJunction(rt);
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    // The interview's camera is not the main one: the conference comes first.
    if (Conference(rt)) return;
    if (Tutorial(rt)) return;
    if (!engine::Camera::main() || !game::SaveManager::Instance || !game::GasStationManager::instance) return;
    if (rt.time.frameCount % 10 == 0 && ReleaseJams(rt)) return;
    // The panel and the boost buttons are looked up by name: a few times a second is enough.
    // A finished task is claimed before anything else: every other errand can wait, and
    // one that opens a panel over the cards would otherwise keep the reward away.
    if (ClaimTasks(rt)) return;
    if (rt.time.frameCount % 30 == 0 && (CollectOffline(rt) || UseBoosts(rt))) return;
    Buy(rt);
}

// How much of the time a car stands at the junction waiting for a free slot, over about the
// last two minutes. While one does, the cars behind it wait too, so a car more on the road
// only lengthens the queue.
void AutoplayBot::WatchJunction(const engine::Runtime& rt) {
    const game::CarSpawner* spawner = game::CarSpawner::Insatnce;
    if (!spawner) return;
    const double a = std::clamp(static_cast<double>(rt.time.deltaTime) / kJunctionSeconds, 0.0, 1.0);
    junctionBusy_ += a * ((spawner->first_inQ.empty() ? 0.0 : 1.0) - junctionBusy_);
}

bool AutoplayBot::ReleaseJams(engine::Runtime& rt) {
    for (game::CarMovement* car : game::CarMovement::InPlay()) {
        if (!Releasable(*car)) continue;
        glm::vec2 p = ScreenOf(car->transform().position() + glm::vec3(0, 1.2f, 0));
        tapper_.Tap(p);
        tapper_.BeforeFrame(rt);
        pressedCar_ = engine::Ref<game::CarMovement>(car);
        ++taps;
        return true;
    }
    return false;
}

bool AutoplayBot::TapButton(engine::Runtime& rt, engine::GameObject* go) {
    const auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
    if (!button || !button->IsInteractable()) return false;
    return TapUi(rt, go);
}

bool AutoplayBot::TapButtonNamed(engine::Runtime& rt, const char* name) { return TapButton(rt, rt.Find(name)); }

bool AutoplayBot::CollectOffline(engine::Runtime& rt) {
    // The scene has one collect button, the panel's: while it is hidden the search by name
    // (every object of the scene) would find nothing.
    if (const game::OfflineEarningsCalculations* offline = game::OfflineEarningsCalculations::instance) {
        if (const engine::Button* b = offline->collectBtn.get(); b && b->hasOwner() && !b->gameObject().activeInHierarchy()) {
            return false;
        }
    }
    return TapButtonNamed(rt, "CollectButton");
}

// The tutorial of the first launch: read through to its end, page by page.
bool AutoplayBot::Tutorial(engine::Runtime& rt) {
    const game::SettingsGUI* settings = game::SettingsGUI::instance;
    if (!settings || !Shown(settings->tutorialPanel)) return false;
    return TapUi(rt, FindShown(*settings->tutorialPanel, "TutorialNext", 4));
}

// The press conference, whenever it asks: accept, answer, claim; nothing else meanwhile.
bool AutoplayBot::Conference(engine::Runtime& rt) {
    const game::ConferenceRoom* room = game::ConferenceRoom::instance;
    const game::InGameGUI* hud = game::InGameGUI::instance;
    if (!room || !hud) return false;
    if (Shown(hud->conferencePanel)) return TapUi(rt, FindShown(*hud->conferencePanel, "AcceptButton", 3));
    if (Shown(room->rewardPanel)) {
        if (room->conferenceActive) TapUi(rt, FindShown(*room->rewardPanel, "ConferenceClaim", 3));
        return true;
    }
    if (!room->conferenceActive) return false;
    if (Shown(room->questionPanel)) TapUi(rt, FindShown(*room->questionPanel, "Answer1", 2));
    return true;
}

// A finished task card's reward, through its claim button, with any panel over it closed.
bool AutoplayBot::ClaimTasks(engine::Runtime& rt) {
    const game::EventsManager* events = game::EventsManager::instance;
    if (!events) return false;
    for (const auto& ref : events->eventDetails) {
        const game::EventDetails* card = ref.get();
        if (!card || !Shown(card->claimGo)) continue;
        if (CloseHudPanels(rt)) return true;
        return TapUi(rt, card->claimGo.get());
    }
    return false;
}

// What a boost bought now brings, in seconds of the coins cars, tasks and conferences pay
// at normal speed. Double coins doubles them for three minutes of the clock from the end of
// the running one, and a speed-up running then packs 1.7 times the game into each of those
// seconds. A speed-up adds 0.7 of a game second to each of its three minutes, each paying
// double while double coins runs. So alone a speed-up brings 126 against double coins' 180,
// but bought together the pair brings 180 + 252 = 432 for 20 diamonds, where two double
// coins bring 360. (The speed-up also brings the conferences and tasks, and their diamonds,
// sooner; that is not counted here.)
AutoplayBot::BoostValues AutoplayBot::ValueBoosts() {
    const game::SaveState& s = State();
    const double doubleLeft = SecondsLeft(s.doubleCoinsEndTicks), fastLeft = SecondsLeft(s.time2xEndTicks);
    const double boost = game::CoinManager::kBoostSeconds, extra = game::CoinManager::kTimeSpeedScale - 1.0;
    auto overlap = [](double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); };
    BoostValues v;
    v.doubleCoins = boost + extra * overlap(doubleLeft, doubleLeft + boost, 0, fastLeft);
    v.timeSpeed = extra * (boost + overlap(fastLeft, fastLeft + boost, 0, doubleLeft));
    return v;
}

// A boost is bought when it brings more than double coins bought alone, that is when it
// adds to the other one running; otherwise the diamonds are kept until they buy the pair.
bool AutoplayBot::UseBoosts(engine::Runtime& rt) {
    const double diamonds = State().totalDiamonds;
    if (diamonds < kBoostPrice) return false;
    const BoostValues v = ValueBoosts();
    const double best = std::max(v.doubleCoins, v.timeSpeed);
    const double alone = game::CoinManager::kBoostSeconds;
    if (best <= alone + 1 && diamonds < 2 * kBoostPrice) return false;
    const char* name = v.timeSpeed > v.doubleCoins ? "TimeSpeedButton" : "DoubleCoinsButton";
    engine::GameObject* button = rt.Find(name);
    if (!button) return false;
    if (CloseHudPanels(rt)) return true;
    // No panel was closed, so nothing changed since the search.
    return TapButton(rt, button);
}

AutoplayBot::Choice AutoplayBot::Choose() const {
    const auto& stations = game::GasStationManager::instance->stations;
    const double coins = State().totalCoins;
    // A station for sale opens new cars and new levels: a player buys it first.
    for (const auto& ref : stations) {
        const game::StationManager* s = ref.get();
        if (!s || s->isUnlocked || !s->gameObject().activeInHierarchy() || !s->lockedGo) continue;
        auto* locked = s->lockedGo->GetComponent<game::TapOnLocked>();
        if (locked && !locked->isBought && locked->unlockAmt <= coins) return {Goal::Station, s->stationIndex};
    }
    Choice best;
    double bestValue = 0, bestAnyValue = 0;  // of what the coins cover, and of everything
    auto consider = [&](Goal g, int index, double gain, double price) {
        if (price <= 0) return;
        double value = gain / price;
        bestAnyValue = std::max(bestAnyValue, value);
        if (price > coins) return;
        if (value > bestValue) {
            bestValue = value;
            best = {g, index};
        }
    };
    const CarShares shares;
    const double perCar = shares.EarningPerCar();
    const int cars = std::max(State().CarsToSpawn, 1);
    if (game::InGameGUI* hud = game::InGameGUI::instance) {
        // As UpgradeList::IsOpen, which searches the bought list for each entry.
        const NumberSet bought(State().addedUpgradeIndex);
        for (size_t j = 0; j < hud->upgradeList.size(); ++j) {
            const game::UpgradeList* e = hud->upgradeList[j].get();
            if (!e) continue;
            const game::StationManager* s = e->station.get();
            if (bought.Has(e->index) || (s && !s->isUnlocked)) continue;
            double gain = 0;
            switch (e->effect) {
                // A car more brings its share only while the road has room for it.
                case game::UpgradeEffect::AddCar: gain = perCar * e->effectAmount / cars * (1 - junctionBusy_); break;
                case game::UpgradeEffect::MultiplyProfit:
                    if (s) gain = s->upgradeStation->earnAmt * (e->effectAmount - 1) * shares.Of(*s);
                    break;
                // A faster station only helps while cars wait for it; count half its earning.
                case game::UpgradeEffect::HalveWaitTime:
                    if (s) gain = 0.5 * s->upgradeStation->earnAmt * shares.Of(*s);
                    break;
                case game::UpgradeEffect::None: break;
            }
            consider(Goal::ListEntry, static_cast<int>(j), gain, e->upgradeAmt);
        }
    }
    for (const auto& ref : stations) {
        const game::StationManager* s = ref.get();
        if (!s || !s->isUnlocked) continue;
        const game::UpgradeStations& up = *s->upgradeStation;
        if (up.isMax || up.maxLevel <= static_cast<float>(up.curLevel)) continue;
        const auto& r = State().gasStationDetails[static_cast<size_t>(s->stationIndex)];
        double next = r.earnAmt + game::LevelGrowth(r.earnAmt, up.earnMultiplier);
        size_t step = static_cast<size_t>(r.stepIndex);
        if (step < up.maxLevelSteps.size() && r.currStepLvl + 1 == up.maxLevelSteps[step]) next *= 2;  // a star doubles it
        consider(Goal::Level, s->stationIndex, (next - r.earnAmt) * shares.Of(*s), r.upgradeAmt);
    }
    // A coin step is worth its share of the look its whole series leads to. It must beat
    // what the coins could buy if saved, too: looks are for when growth slows.
    size_t k = 0;
    ForEachVanityCard([&](const game::UpgradeVanityGO* c, int) {
        const size_t at = k++;
        if (!c || !c->CoinMode() || !Workable(*c) || c->coinAmt > coins) return false;
        const double series = SeriesCost(*c);
        const double value = LookGain(*c, shares) / (series > 0 ? series : c->coinAmt);
        if (value > bestValue && value >= bestAnyValue) {
            bestValue = value;
            best = {Goal::VanityStep, static_cast<int>(at)};
        }
        return false;
    });
    return best;
}

bool AutoplayBot::TapUi(engine::Runtime& rt, const engine::GameObject* element) {
    if (!TapUiElement(rt, tapper_, element)) return false;
    ++taps;
    waitFrames_ = kFramesBetweenTaps;
    return true;
}

bool AutoplayBot::TapScene(engine::Runtime& rt, const engine::Collider* target, const glm::vec3& world) {
    if (!target) return false;
    if (TapOrPan(rt, tapper_, *target, world)) ++taps;
    waitFrames_ = kFramesBetweenTaps;
    return true;
}

bool AutoplayBot::CloseHudPanels(engine::Runtime& rt) {
    game::InGameGUI* hud = game::InGameGUI::instance;
    if (!hud) return false;
    for (const auto* panel : {&hud->upgradesListPanel, &hud->renovatePanel, &hud->vanityPanel}) {
        if (Shown(*panel)) return TapUi(rt, FindShown(**panel, "Close"));
    }
    return false;
}

bool AutoplayBot::ShowListEntry(engine::Runtime& rt, int entry) {
    game::InGameGUI& hud = *game::InGameGUI::instance;
    game::UpgradeList& e = *hud.upgradeList[static_cast<size_t>(entry)];
    return TapInList(rt, e.upgradeBtn->gameObject());
}

bool AutoplayBot::TapInShop(engine::Runtime& rt, int tab, const engine::GameObject& button) {
    game::InGameGUI& hud = *game::InGameGUI::instance;
    game::TabsManager* tabs = game::TabsManager::instance;
    if (!tabs || static_cast<size_t>(tab) >= tabs->deactivedTabs.size()) return false;
    if (!Shown(hud.vanityPanel)) {
        if (Shown(hud.upgradesListPanel) || Shown(hud.renovatePanel)) return CloseHudPanels(rt);
        return TapUi(rt, FindShown(*hud.inGameGo, "ShopButton", 1));
    }
    engine::GameObject* unselected = tabs->deactivedTabs[static_cast<size_t>(tab)].get();
    if (unselected && unselected->activeSelf() && unselected->transform.parent()) {
        return TapUi(rt, &unselected->transform.parent()->gameObject());
    }
    return TapInList(rt, button);
}

bool AutoplayBot::BuyLooks(engine::Runtime& rt) {
    const double diamonds = State().totalDiamonds;
    game::UpgradeVanityGO* look = nullptr;
    int lookTab = 0;
    ForEachVanityCard([&](game::UpgradeVanityGO* card, int tab) {
        if (!card || !card->DiamondMode() || !Workable(*card) || card->diamondAmt > diamonds) return false;
        look = card;
        lookTab = tab;
        return true;
    });
    if (look) return TapInShop(rt, lookTab, look->coinBtn->gameObject());
    // The decorations earn nothing: they come after the looks, the cheapest first.
    if (const game::BuyingManager* shop = game::BuyingManager::instance) {
        const game::BuyEnvItems* cheapest = nullptr;
        for (const auto& ref : shop->buyableItems) {
            const game::BuyEnvItems* item = ref.get();
            if (!item || game::BuyingManager::IsBought(item->buyIndex) || item->diamondAmt > diamonds || !item->diamondBtn) continue;
            if (!cheapest || item->diamondAmt < cheapest->diamondAmt) cheapest = item;
        }
        if (cheapest) return TapInShop(rt, 1, cheapest->diamondBtn->gameObject());
    }
    return false;
}

bool AutoplayBot::TapInList(engine::Runtime& rt, const engine::GameObject& button) {
    if (TapUi(rt, &button)) return true;
    // Scroll the list until the entry's button is in its view.
    engine::ScrollRect* scroll = button.GetComponentInParent<engine::ScrollRect>();
    if (!scroll) return false;
    glm::vec2 vlo, vhi, blo, bhi;
    scroll->gameObject().GetComponent<engine::RectTransform>()->WorldCorners(vlo, vhi);
    button.GetComponent<engine::RectTransform>()->WorldCorners(blo, bhi);
    glm::vec2 centre = (vlo + vhi) * 0.5f;
    float dy = centre.y - (blo.y + bhi.y) * 0.5f;
    float reach = (vhi.y - vlo.y) * 0.35f;
    dy = std::clamp(dy, -reach, reach);
    tapper_.Drag({centre.x, centre.y - dy * 0.5f}, {centre.x, centre.y + dy * 0.5f});
    tapper_.BeforeFrame(rt);
    waitFrames_ = kFramesBetweenTaps;
    return true;
}

void AutoplayBot::Buy(engine::Runtime& rt) {
    Choice c = Choose();
    // A look for diamonds comes after a station for sale, before what coins buy.
    if (c.goal != Goal::Station && BuyLooks(rt)) return;
    game::InGameGUI* hud = game::InGameGUI::instance;
    const auto& stations = game::GasStationManager::instance->stations;
    if (c.goal == Goal::ListEntry && hud) {
        if (Shown(hud->vanityPanel) || Shown(hud->renovatePanel)) {
            CloseHudPanels(rt);
            return;
        }
        if (!Shown(hud->upgradesListPanel)) {
            TapUi(rt, FindShown(*hud->inGameGo, "UpgradeListButton", 1));
            return;
        }
        ShowListEntry(rt, c.index);
        return;
    }
    if (c.goal == Goal::VanityStep) {
        const auto [card, tab] = VanityCardAt(static_cast<size_t>(c.index));
        TapInShop(rt, tab, card->coinBtn->gameObject());
        return;
    }
    if (c.goal == Goal::None) {
        CloseHudPanels(rt);
        return;
    }
    if (CloseHudPanels(rt)) return;
    game::StationManager& s = *stations[static_cast<size_t>(c.index)];
    if (c.goal == Goal::Level) {
        if (Shown(s.upgradePanel)) {
            if (s.upgradeStation->upgradeBtn && s.upgradeStation->upgradeBtn->IsInteractable()) {
                TapUi(rt, &s.upgradeStation->upgradeBtn->gameObject());
            }
            return;
        }
        auto* target = s.upgradeArrow ? s.upgradeArrow->gameObject().GetComponent<engine::Collider>() : nullptr;
        TapScene(rt, target, s.transform().position());
        return;
    }
    // A station for sale.
    if (Shown(s.buyPanel)) {
        if (s.buyBtn && s.buyBtn->interactable) TapUi(rt, &s.buyBtn->gameObject());
        return;
    }
    TapScene(rt, s.lockedGo ? s.lockedGo->GetComponent<engine::Collider>() : nullptr, s.transform().position());
}

}  // namespace app
