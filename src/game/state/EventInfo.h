#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// What an event asks of the player. The constant names are written into save files.
enum class EventType_ : int {
    NONE,
    COIN,
    CAR,
    TIMER,
    SEDAN,
    HATCHBACK,
    MICRO,
    PETROL,
    DIESEL,
    CAR_WASH,
    STARS,
    CONFERENCE,
    UPGRADE_LIST,
    TYRE,
    VISIT_UPGRADE_PANEL,
    BUY_DIESEL,
    BUY_CAR_WASH,
    BUY_TYRE,
    UPGRADE_PETROL_L10,
    UPGRADE_PETROL_L20,
    UPGRADE_PETROL_L45,
    UPGRADE_DIESEL_L70,
    UPGRADE_TYRE_L90,
    UPGRADE_CAR_WASH_L90,
};

inline constexpr std::array<const char*, 24> kEventTypeNames = {
    "NONE",
    "COIN",
    "CAR",
    "TIMER",
    "SEDAN",
    "HATCHBACK",
    "MICRO",
    "PETROL",
    "DIESEL",
    "CAR_WASH",
    "STARS",
    "CONFERENCE",
    "UPGRADE_LIST",
    "TYRE",
    "VISIT_UPGRADE_PANEL",
    "BUY_DIESEL",
    "BUY_CAR_WASH",
    "BUY_TYRE",
    "UPGRADE_PETROL_L10",
    "UPGRADE_PETROL_L20",
    "UPGRADE_PETROL_L45",
    "UPGRADE_DIESEL_L70",
    "UPGRADE_TYRE_L90",
    "UPGRADE_CAR_WASH_L90",
};

// The constant's name; nullptr for a value outside the enum.
inline const char* EventTypeName(EventType_ type) {
    const auto i = static_cast<size_t>(type);
    return i < kEventTypeNames.size() ? kEventTypeNames[i] : nullptr;
}

// Exact, case-sensitive match on the constant's name.
inline std::optional<EventType_> EventTypeFromName(std::string_view name) {
    for (size_t i = 0; i < kEventTypeNames.size(); ++i) {
        if (name == kEventTypeNames[i]) return static_cast<EventType_>(i);
    }
    return std::nullopt;
}

// One running event. An absent task has no element in the file; an empty one is kept apart
// from absent because the two read back differently.
struct EventInfo {
    std::optional<std::string> eventTask;
    float minNumber = 0;
    float maxNumber = 0;
    EventType_ eventType = EventType_::NONE;
    EventType_ secondaryType = EventType_::NONE;

    bool operator==(const EventInfo&) const = default;
};

}  // namespace game
