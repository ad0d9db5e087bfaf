/*
 * Checks the conversion between calendar fields and 64-bit tick counts from 0001-01-01, with the
 * day arithmetic and formatting built on it. The two clocks are then read against those
 * conversions: the fake one after explicit moves, the system one under a temporary time zone.
 */
#include "platform/Ticks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/FakeClock.h"
#include "platform/SystemClock.h"

using namespace platform;

namespace {

struct Known {
    int y, mo, d, h, mi, s;
    int64_t ticks;
    int weekday;  // 0 = Sunday
};

// Values computed independently of this code (calendar arithmetic from 0001-01-01).
const Known kKnown[] = {
    {1, 1, 1, 0, 0, 0, 0, 1},
    {1600, 3, 1, 0, 0, 0, 504'646'848'000'000'000, 3},
    {1970, 1, 1, 0, 0, 0, 621'355'968'000'000'000, 4},
    {2000, 1, 1, 0, 0, 0, 630'822'816'000'000'000, 6},
    {2000, 2, 29, 12, 34, 56, 630'874'244'960'000'000, 2},
    {2026, 12, 22, 10, 0, 0, 639'335'304'000'000'000, 2},
    {9999, 12, 31, 23, 59, 59, 3'155'378'975'990'000'000, 5},
};

}  // namespace

TEST(PlatformTicks, KnownDatesConvertBothWays) {
    for (const Known& k : kKnown) {
        SCOPED_TRACE(FormatTicks(k.ticks));
        EXPECT_EQ(TicksFromCivil(k.y, k.mo, k.d, k.h, k.mi, k.s), k.ticks);
        const CivilTime c = CivilFromTicks(k.ticks);
        EXPECT_EQ(c.year, k.y);
        EXPECT_EQ(c.month, k.mo);
        EXPECT_EQ(c.day, k.d);
        EXPECT_EQ(c.hour, k.h);
        EXPECT_EQ(c.minute, k.mi);
        EXPECT_EQ(c.second, k.s);
        EXPECT_EQ(DayOfWeek(k.ticks), k.weekday);
    }
    EXPECT_EQ(kUnixEpochTicks, TicksFromCivil(1970, 1, 1));
}

TEST(PlatformTicks, AddDaysCrossesMonthsYearsAndLeapDays) {
    struct Case {
        int y, m, d, add;
        const char* expected;
    };
    const Case cases[] = {
        {2000, 2, 28, 1, "2000-02-29 07:30:00"},  // divisible by 400: leap
        {1900, 2, 28, 1, "1900-03-01 07:30:00"},  // divisible by 100: not leap
        {2024, 2, 28, 2, "2024-03-01 07:30:00"},
        {2026, 12, 31, 1, "2027-01-01 07:30:00"},
        {2026, 3, 1, -1, "2026-02-28 07:30:00"},
        {2026, 1, 1, 365, "2027-01-01 07:30:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTicks(AddDays(TicksFromCivil(c.y, c.m, c.d, 7, 30, 0), c.add)), c.expected);
    }
}

TEST(PlatformTicks, TimeOfDayFieldsAddAsDurations) {
    // Hour 25 carries past the month's end: 31 January plus 25 hours is 01:00 on 1 February.
    EXPECT_EQ(TicksFromCivil(2026, 1, 31, 25, 0, 0), TicksFromCivil(2026, 2, 1, 1, 0, 0));
    EXPECT_EQ(TicksFromCivil(2026, 1, 1, 0, 90, 0), TicksFromCivil(2026, 1, 1, 1, 30, 0));
}

TEST(PlatformTicks, SubSecondTicksSurviveAndStartOfDayDropsTheTime) {
    // The extra ticks are 0.1234567 s, which CivilFromTicks returns apart from the seconds and
    // FormatTicks leaves out.
    const int64_t t = TicksFromCivil(2026, 12, 22, 10, 0, 5) + 1234567;
    EXPECT_EQ(CivilFromTicks(t).tick, 1234567);
    EXPECT_EQ(CivilFromTicks(t).second, 5);
    EXPECT_EQ(StartOfDay(t), TicksFromCivil(2026, 12, 22));
    EXPECT_EQ(FormatTicks(t), "2026-12-22 10:00:05");
}

TEST(PlatformFakeClock, MovesOnlyWhenTold) {
    FakeClock clock(TicksFromCivil(2026, 12, 22, 10, 0, 0));
    EXPECT_EQ(clock.NowTicks(), TicksFromCivil(2026, 12, 22, 10, 0, 0));
    clock.Advance(90.5);
    // 90.5 s is one minute, 30 seconds and half a second's ticks, so the fraction must not be
    // lost.
    EXPECT_EQ(clock.NowTicks(), TicksFromCivil(2026, 12, 22, 10, 1, 30) + kTicksPerSecond / 2);
    clock.SetTicks(5);
    EXPECT_EQ(clock.NowTicks(), 5);
}

TEST(PlatformSystemClock, ReadsLocalTimeIncludingTheZoneOffset) {
    // A fixed zone 3 h east of UTC (POSIX TZ signs are inverted): local ticks lead UTC by 3 h.
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", "XYZ-3", 1);
    tzset();
    // Read before the clock, so the lead can't fall below three hours.
    const int64_t before = kUnixEpochTicks + int64_t{std::time(nullptr)} * kTicksPerSecond;
    const int64_t local = SystemClock().NowTicks();
    // TZ belongs to the whole process, so it is put back for later tests, or removed if it was
    // unset.
    if (saved) setenv("TZ", saved->c_str(), 1); else unsetenv("TZ");
    tzset();
    const int64_t lead = local - before;
    EXPECT_GE(lead, 3 * 3600 * kTicksPerSecond);
    // std::time drops the fraction of a second and time passes between the two reads, hence the
    // five seconds of slack.
    EXPECT_LT(lead, (3 * 3600 + 5) * kTicksPerSecond);
}
