#pragma once
#include "app/Taps.h"
#include "engine/Ref.h"

namespace engine {
class Runtime;
}
namespace game {
class CarMovement;
}

namespace app {

// A player for headless runs. It acts only through the pointer, as a player's finger
// would: it reads the first launch's tutorial through, collects what the station earned
// while it was away, waves on jammed cars once
// they can be released, goes to every press conference it is invited to, claims every
// finished task card, spends diamonds on the shop's
// looks and then on boosts (double coins and the speed-up together, or one that adds to the
// other running), and spends its coins on what raises
// its income most per coin among what it can afford now (a station for sale first, then an
// upgrade-list entry, a station level or a step towards a look), opening the panels it
// needs.
class AutoplayBot {
public:
    // Call before each frame.
    void BeforeFrame(engine::Runtime& rt);
    // A tap or a drag is under way: the pointer is down.
    bool midGesture() const { return tapper_.busy(); }
    int jamsReleased = 0;
    int taps = 0;

private:
    enum class Goal { None, Level, Station, ListEntry, VanityStep };
    struct Choice {
        Goal goal = Goal::None;
        int index = -1;  // station, upgrade-list entry, or vanity card (station cards first)
    };
    bool ReleaseJams(engine::Runtime& rt);
    void WatchJunction(const engine::Runtime& rt);
    bool CollectOffline(engine::Runtime& rt);
    bool Conference(engine::Runtime& rt);
    bool Tutorial(engine::Runtime& rt);
    bool ClaimTasks(engine::Runtime& rt);
    bool UseBoosts(engine::Runtime& rt);
    struct BoostValues {
        double doubleCoins = 0, timeSpeed = 0;
    };
    static BoostValues ValueBoosts();
    bool TapButton(engine::Runtime& rt, engine::GameObject* go);
    bool TapButtonNamed(engine::Runtime& rt, const char* name);
    void Buy(engine::Runtime& rt);
    Choice Choose() const;
    bool TapUi(engine::Runtime& rt, const engine::GameObject* element);
    bool TapScene(engine::Runtime& rt, const engine::Collider* target, const glm::vec3& world);
    bool CloseHudPanels(engine::Runtime& rt);
    bool ShowListEntry(engine::Runtime& rt, int entry);
    // Taps a button in a scroll list, scrolling the list until the button is in view.
    bool TapInList(engine::Runtime& rt, const engine::GameObject& button);
    // Taps a button of the shop, opening the shop on its tab first.
    bool TapInShop(engine::Runtime& rt, int tab, const engine::GameObject& button);
    // Spends diamonds on a look the shop offers for them, or else on a decoration.
    bool BuyLooks(engine::Runtime& rt);

    Tapper tapper_;
    engine::Ref<game::CarMovement> pressedCar_;
    int waitFrames_ = 0;
    double junctionBusy_ = 0;  // share of the recent time a car waited at the junction
};

}  // namespace app
