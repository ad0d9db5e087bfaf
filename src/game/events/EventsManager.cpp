/*
 * Deals the catalogue out to the cards and keeps the save record in step with what they show.
 * Update runs its work once: Seed fills an empty record, then each card gets its index and goes
 * through Restore, which resumes the saved task or falls back on AssignNext. The lists
 * currEventIndex and currEvent run in parallel, one slot per card, while lastMaxIndex is the
 * cursor the cards share, so an entry dealt to one card is not dealt to the other. Restore and
 * AssignNext both end in UpdateAndClaimTask, so a goal that is already met completes at once.
 */
#include "game/events/EventsManager.h"

#include <cmath>
#include <string>

#include "engine/NumberFormat.h"
#include "game/economy/CoinManager.h"
#include "game/events/StartingProgress.h"
#include "game/state/SaveManager.h"
#include "platform/Services.h"

namespace game {

EventsManager* EventsManager::instance = nullptr;

namespace {

// Needs a live SaveManager: Update holds Seed and Restore back until there is one, and other
// callers of AssignNext must see to it themselves.
SaveState& State() { return SaveManager::Instance->state; }

bool OneOf(EventType_ t, std::initializer_list<EventType_> set) {
    for (EventType_ s : set) {
        if (t == s) return true;
    }
    return false;
}

constexpr std::initializer_list<EventType_> kStationKinds = {EventType_::PETROL, EventType_::DIESEL, EventType_::TYRE,
                                                             EventType_::CAR_WASH};
constexpr std::initializer_list<EventType_> kCarTypes = {EventType_::SEDAN, EventType_::HATCHBACK, EventType_::MICRO};

std::string CardName(size_t i) { return "Task card " + std::to_string(i + 1); }

}  // namespace

bool EventsManager::Runnable(const EventInfo& task) {
    const EventType_ k = task.eventType;
    // Car types only qualify another kind, so a task may not have one as its own kind.
    if (!EventTypeName(k) || k == EventType_::NONE || OneOf(k, kCarTypes)) return false;
    // Written as a negation so that a NaN goal fails too.
    if (!(task.maxNumber > 0) || !std::isfinite(task.maxNumber) || !std::isfinite(task.minNumber)) return false;
    // The two pairings mirror ReportServedCar, which always sends a qualifier with these kinds: a
    // CAR task with no station kind would never gain anything.
    if (k == EventType_::CAR) return OneOf(task.secondaryType, kStationKinds);
    if (OneOf(k, kStationKinds)) return OneOf(task.secondaryType, kCarTypes);
    return true;
}

void EventsManager::Awake() { instance = this; }

void EventsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// On the first frame, once every station has set itself up from the record: the starting
// progress of several kinds reads the stations.
void EventsManager::Update() {
    // started_ stays false while there is no SaveManager, so the work is tried again next frame.
    if (started_ || !SaveManager::Instance) return;
    started_ = true;
    Seed();
    for (size_t i = 0; i < eventDetails.size(); ++i) {
        if (EventDetails* card = eventDetails[i].get()) {
            // Must come before Restore, which finds the card's slot in the record by this index.
            card->index = static_cast<int>(i);
            Restore(*card);
        }
    }
}

void EventsManager::Seed() {
    SaveState& s = State();
    if (!s.currEventIndex.empty()) return;
    s.currEvent.clear();
    for (size_t i = 0; i < eventDetails.size(); ++i) {
        s.currEventIndex.push_back(static_cast<int>(i));
        // With fewer entries than cards, a spare card gets an empty task and an index past the
        // catalogue, which Restore then hides.
        s.currEvent.push_back(i < events.size() ? events[i] : EventInfo{});
    }
    // The last entry dealt, not the next one: two cards hold entries 0 and 1, so this is 1 and the
    // first claim gets entry 2.
    s.lastMaxIndex = static_cast<int>(eventDetails.size()) - 1;
}

void EventsManager::Restore(EventDetails& card) {
    SaveState& s = State();
    const size_t i = static_cast<size_t>(card.index);
    const int used = static_cast<int>(events.size());
    // A record cut short by damage: the missing cards are given new tasks.
    if (s.currEventIndex.size() <= i || s.currEvent.size() <= i) {
        // AssignNext writes only to slots that exist, so without this growth the new task would
        // not be recorded. The -1 marks a slot with no entry yet.
        s.currEventIndex.resize(std::max(s.currEventIndex.size(), i + 1), -1);
        s.currEvent.resize(std::max(s.currEvent.size(), i + 1));
        platform::WriteLog(CardName(i) + ": the save holds no task for it; it gets the next one");
        AssignNext(card);
        return;
    }
    const int at = s.currEventIndex[i];
    // A card that finished the catalogue stays put away.
    if (at >= used && s.lastMaxIndex >= used) {
        card.gameObject().SetActive(false);
        return;
    }
    // The saved copy is what resumes, progress included; the index is only checked against the
    // catalogue's range.
    const EventInfo& task = s.currEvent[i];
    if (at < 0 || at >= used || !Runnable(task)) {
        const char* kind = EventTypeName(task.eventType);
        platform::WriteLog(CardName(i) + ": its saved task (catalogue entry " + std::to_string(at) + ", kind " +
                           (kind ? kind : "unknown") + ", goal " + engine::FormatGeneral(task.maxNumber) +
                           ") cannot be run; it gets the next one");
        AssignNext(card);
        return;
    }
    if (card.event_T) card.event_T->text = task.eventTask.value_or("");
    card.eventType_ = task.eventType;
    card.secondaryType_ = task.secondaryType;
    card.min = StartingProgress(task.eventType, task.minNumber, task.maxNumber, TaskMoment::Launch);
    card.max = task.maxNumber;
    if (card.fillerValueT) card.fillerValueT->text = engine::FormatGeneral(card.min) + "/" + engine::FormatGeneral(card.max);
    if (card.filler) card.filler->fillAmount = EventDetails::Share(card.min, card.max);
    card.UpdateAndClaimTask();
}

bool EventsManager::AssignNext(EventDetails& card) {
    SaveState& s = State();
    const size_t i = static_cast<size_t>(card.index);
    // Moves on even when nothing is left: with 10 entries the cursor goes from 9 to 10, and that
    // 10 is what marks the card as finished.
    s.lastMaxIndex += 1;
    if (s.lastMaxIndex >= static_cast<int>(events.size())) {
        // Its index now lies past the catalogue, so the next launch keeps it away too rather
        // than offering the last reward again.
        if (i < s.currEventIndex.size()) s.currEventIndex[i] = s.lastMaxIndex;
        if (EventDetails* shown = i < eventDetails.size() ? eventDetails[i].get() : nullptr) shown->gameObject().SetActive(false);
        return false;
    }
    const EventInfo& next = events[static_cast<size_t>(s.lastMaxIndex)];
    // Cleared before the check at the end, so the new task does not start out as a finished one.
    card.eventComplted = false;
    if (i < s.currEventIndex.size()) s.currEventIndex[i] = s.lastMaxIndex;
    if (card.event_T) card.event_T->text = next.eventTask.value_or("");
    card.min = next.minNumber;
    card.max = next.maxNumber;
    if (card.fillerValueT) {
        card.fillerValueT->text = CoinManager::ConvertCoins(card.min) + "/" + CoinManager::ConvertCoins(card.max);
    }
    card.eventType_ = next.eventType;
    card.secondaryType_ = next.secondaryType;
    if (i < s.currEvent.size()) s.currEvent[i] = next;
    // Replaces the catalogue's figure set above with what the player has already done, and needs
    // the new kind and goal.
    card.min = StartingProgress(next.eventType, next.minNumber, next.maxNumber, TaskMoment::Assignment);
    // The record keeps the adjusted start, since Restore passes minNumber back in as the progress
    // at the next launch.
    if (i < s.currEvent.size()) s.currEvent[i].minNumber = card.min;
    card.UpdateAndClaimTask();
    return true;
}

void EventsManager::RemapRefs(const engine::RefMap& m) {
    for (auto& card : eventDetails) card.Remap(m);
}

}  // namespace game
