/*
 * Converts between 100-ns ticks counted from year 1 and calendar fields. Both directions go
 * through a day number relative to 1970-01-01, with the time of day carried as the remainder. It
 * is plain arithmetic with no shared state, and splits into days round down, so times before an
 * epoch still work.
 */
#include "platform/Ticks.h"

#include <cstdio>

namespace platform {

namespace {

// Floor division, so ticks before an epoch still land in the right day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 in the proleptic Gregorian calendar (eras of 400 years).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March, so the leap day comes last and shifts no later month; January and
    // February belong to the year before. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306,
    // doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On an era's last day, doe 146096, the final
    // term gives 145999 / 365 = 399 rather than 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

}  // namespace

int64_t TicksFromCivil(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const int64_t seconds = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    return kUnixEpochTicks + days * kTicksPerDay + seconds * kTicksPerSecond;
}

CivilTime CivilFromTicks(int64_t ticks) {
    const int64_t sinceEpoch = ticks - kUnixEpochTicks;
    const int64_t days = FloorDiv(sinceEpoch, kTicksPerDay);
    // Not negative, since days was floored: one tick before 1970 is day -1 at 23:59:59, tick
    // 9999999.
    const int64_t inDay = sinceEpoch - days * kTicksPerDay;
    CivilTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    const int64_t seconds = inDay / kTicksPerSecond;
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    t.tick = static_cast<int>(inDay % kTicksPerSecond);
    return t;
}

int64_t AddDays(int64_t ticks, int days) { return ticks + int64_t{days} * kTicksPerDay; }

int DayOfWeek(int64_t ticks) {
    // 0001-01-01 was a Monday.
    const int64_t days = FloorDiv(ticks, kTicksPerDay);
    // The second modulo lifts negative remainders: day -2 gives -1, then 6, a Saturday.
    return static_cast<int>(((days + 1) % 7 + 7) % 7);
}

int64_t StartOfDay(int64_t ticks) { return FloorDiv(ticks, kTicksPerDay) * kTicksPerDay; }

std::string FormatTicks(int64_t ticks) {
    const CivilTime t = CivilFromTicks(ticks);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

}  // namespace platform
