#pragma once
#include <vector>

#include "engine/Component.h"
#include "game/events/EventDetails.h"
#include "game/state/EventInfo.h"

namespace game {

// The task catalogue and the two task cards working through it in order: seeds the cards
// of a new game, restores them at every launch, and hands out the next entry after a claim.
class EventsManager : public engine::Behaviour<EventsManager> {
public:
    static EventsManager* instance;

    std::vector<EventInfo> events;                      // the catalogue, from the scene
    std::vector<engine::Ref<EventDetails>> eventDetails;  // the cards, from the scene

    // A paid claim, for the run summary; not saved.
    struct Claim {
        double t = 0;  // seconds of the session played, unscaled: the player's clock
        EventType_ kind = EventType_::NONE;
        double coins = 0;
        double diamonds = 0;
    };
    std::vector<Claim> claims;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefMap& m) override;

    // Whether a task can be run by a card: a known kind with the qualifier it takes and a
    // goal above 0. Catalogue entries and saved tasks that fail it are never shown.
    static bool Runnable(const EventInfo& task);
    // Gives the card the catalogue entry after the last one handed out, with its starting
    // progress; false (the card hidden) when the catalogue is used up.
    bool AssignNext(EventDetails& card);

private:
    void Seed();
    void Restore(EventDetails& card);
    bool started_ = false;
};

}  // namespace game
