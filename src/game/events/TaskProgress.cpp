/*
 * Turns events of play into progress on the task cards. The ReportServedCar, ReportStationLevel
 * and ReportStationBought functions translate an event into task kinds, and Report adds the amount
 * to each matching card and has it check its goal. Without an EventsManager a report is dropped,
 * not kept for later.
 */
#include "game/events/TaskProgress.h"

#include "game/events/EventsManager.h"

namespace game::tasks {

namespace {

EventType_ TaskKindOf(CarType car) {
    switch (car) {
        case CarType::SEDAN: return EventType_::SEDAN;
        case CarType::MICRO: return EventType_::MICRO;
        case CarType::HATCHBACK: return EventType_::HATCHBACK;
    }
    return EventType_::NONE;
}

}  // namespace

void Report(EventType_ kind, float amount, std::optional<EventType_> qualifier) {
    EventsManager* events = EventsManager::instance;
    if (!events) return;
    for (const auto& ref : events->eventDetails) {
        EventDetails* card = ref.get();
        // With no qualifier given, the card's secondary type is not looked at. Two cards with the
        // same task both gain.
        if (!card || card->eventType_ != kind || (qualifier && card->secondaryType_ != *qualifier)) continue;
        card->min += amount;
        card->UpdateAndClaimTask();
    }
}

std::optional<EventType_> TaskKindOf(Stations station) {
    switch (station) {
        case Stations::petrolPump: return EventType_::PETROL;
        case Stations::Diesel: return EventType_::DIESEL;
        case Stations::tyre: return EventType_::TYRE;
        case Stations::carWash: return EventType_::CAR_WASH;
        case Stations::checkPoint:
        case Stations::EXIT: break;
    }
    return std::nullopt;
}

void ReportServedCar(Stations station, CarType car, double earnAmt) {
    Report(EventType_::COIN, static_cast<float>(earnAmt));
    const std::optional<EventType_> kind = TaskKindOf(station);
    // Marks such as EXIT name no task kind, so only the coins above count there.
    if (!kind) return;
    // A sedan served at a diesel station for 30 adds 30 to COIN cards, 1 to CAR cards qualified by
    // DIESEL and 1 to DIESEL cards qualified by SEDAN.
    Report(EventType_::CAR, 1, *kind);
    Report(*kind, 1, TaskKindOf(car));
}

void ReportStationLevel(Stations station, bool starStep) {
    if (starStep) Report(EventType_::STARS);
    switch (station) {
        case Stations::petrolPump:
            // Each level adds 1 whatever the card's goal is, which keeps a card that started from
            // the station's level in step with it.
            Report(EventType_::UPGRADE_PETROL_L10);
            Report(EventType_::UPGRADE_PETROL_L20);
            Report(EventType_::UPGRADE_PETROL_L45);
            break;
        case Stations::Diesel: Report(EventType_::UPGRADE_DIESEL_L70); break;
        case Stations::tyre: Report(EventType_::UPGRADE_TYRE_L90); break;
        case Stations::carWash: Report(EventType_::UPGRADE_CAR_WASH_L90); break;
        case Stations::checkPoint:
        case Stations::EXIT: break;
    }
}

void ReportStationBought(Stations station) {
    switch (station) {
        case Stations::Diesel: Report(EventType_::BUY_DIESEL); break;
        case Stations::carWash: Report(EventType_::BUY_CAR_WASH); break;
        case Stations::tyre: Report(EventType_::BUY_TYRE); break;
        // No buy task exists for the petrol pump or the marks.
        default: break;
    }
}

}  // namespace game::tasks
