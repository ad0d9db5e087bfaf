#pragma once
#include <cstdint>
#include <string>

#include "platform/WallClock.h"

namespace platform {

// Ticks from 0001-01-01 00:00 to 1970-01-01 00:00.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

struct CivilTime {
    int year = 1;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int tick = 0;    // 100-ns remainder within the second
};

// Proleptic Gregorian calendar. The date must be valid; hours, minutes and seconds are
// added as durations, so 25:00 is 01:00 the next day.
int64_t TicksFromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
CivilTime CivilFromTicks(int64_t ticks);
int64_t AddDays(int64_t ticks, int days);
// 0 = Sunday .. 6 = Saturday.
int DayOfWeek(int64_t ticks);
// Start of the day the ticks fall in.
int64_t StartOfDay(int64_t ticks);
// "2026-12-22 10:00:00", for logs.
std::string FormatTicks(int64_t ticks);

}  // namespace platform
