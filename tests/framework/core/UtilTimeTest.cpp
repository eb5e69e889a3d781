/*
 * Checks Util's time functions, which count seconds since 1970 in UTC, apart from GetTime, which
 * counts milliseconds. The tables state expected seconds outright or as offsets from one fixed New
 * Year, so results do not hang on the machine's clock or time zone. Negative timestamps appear
 * throughout, because day arithmetic that truncates toward zero would go wrong before 1970. Bad
 * dates and offsets must raise std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "framework/core/Util.h"

namespace bv::fw {
namespace {

constexpr int64_t kNewYear2024 = 1704067200;  // 2024-01-01 00:00 UTC

TEST(UtilTime, TimestampOfDateTextIgnoresTheMachineTimeZone) {
    struct Case {
        const char* text;
        int64_t seconds;
    };
    // Text without a zone is read as UTC. A fraction is cut off, not rounded, so 23:59:59.999
    // stays in the same second. An offset is subtracted: 14:34:56+02:00 is 12:34:56 UTC. The 2038
    // entry is one above the 32-bit maximum.
    const Case cases[] = {
        {"2024-03-01 12:34:56", 1709296496},
        {"2024/3/1 7:05", 1709276700},
        {"1970-01-01", 0},
        {"1969-12-31 23:59:59", -1},
        {"2000-02-29T23:59:59.999", 951868799},
        {"  2038-01-19 03:14:08 ", 2147483648},
        // ISO 8601 with a zone: that instant.
        {"2024-03-01T12:34:56Z", 1709296496},
        {"2024-03-01T12:34:56.123456789123Z", 1709296496},
        {"2024-03-01T14:34:56+02:00", 1709296496},
        {"2024-03-01T14:34:56+0200", 1709296496},
        {"2024-03-01T14:34+02", 1709296440},
        {"2024-03-01T07:04:56-05:30", 1709296496},
        {"2024-03-01 12:34:56z", 1709296496},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::GetTimestampOf(c.text), c.seconds) << c.text;
    // A zone needs a time before it and no space between them. Minutes need two digits, although
    // "7:05" above shows that an hour may have one. Hour 24 and second 60 are out of range.
    for (const char* bad : {"", "2024", "2024-13-01", "2023-02-29", "2024-01-01 24:00", "2024-01-01 10:7",
                            "2024-01-01 10:00:60", "2024-01/01", "2024-01-01 10:00 +02:00", "tomorrow",
                            "2024-01-01Z", "2024-01-01T10:00:00ZZ", "2024-01-01T10:00+2", "2024-01-01T10:00+24:00",
                            "2024-01-01T10:00+02:60", "2024-01-01T10:00:00.Z", "2024-01-01T10:00:00+02:00x"}) {
        EXPECT_THROW(Util::GetTimestampOf(bad), std::invalid_argument) << bad;
    }
}

TEST(UtilTime, TimestampOfFieldsAppliesTheUtcOffset) {
    struct Case {
        int y, mo, d, h, mi, s;
        double zone;
        int64_t seconds;
    };
    // Midnight at +8 is eight hours earlier in UTC, hence the subtraction. With zone -3.5, 09:30
    // becomes 13:00 UTC.
    const Case cases[] = {
        {2024, 1, 1, 0, 0, 0, 0, kNewYear2024},
        {2024, 1, 1, 0, 0, 0, 8, kNewYear2024 - 8 * 3600},
        {2024, 1, 1, 0, 0, 0, -5, kNewYear2024 + 5 * 3600},
        {2023, 6, 15, 9, 30, 0, -3.5, 1686834000},
        {1970, 1, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::GetTimestampOf(c.y, c.mo, c.d, c.h, c.mi, c.s, c.zone), c.seconds)
            << c.y << "-" << c.mo << "-" << c.d << " zone " << c.zone;
    }
    // February 30 is refused and not carried over into March.
    EXPECT_THROW(Util::GetTimestampOf(2024, 2, 30, 0, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(Util::GetTimestampOf(2024, 1, 1, 0, 0, 0, 99), std::invalid_argument);
}

TEST(UtilTime, SecondsLeftInTheLocalDay) {
    struct Case {
        int64_t timestamp;
        double zone;
        int64_t left;
    };
    // The result is 86400 minus the local second of the day, so it runs from 86400 at midnight
    // down to 1. At 05:30, 19800 seconds have passed and 66600 remain.
    const Case cases[] = {
        {kNewYear2024, 0, 86400},             // midnight: the whole day is left
        {kNewYear2024 + 3600, 0, 82800},
        {kNewYear2024 - 1, 0, 1},
        {kNewYear2024, 8, 57600},             // 08:00 local
        {kNewYear2024, -5, 18000},            // 19:00 the evening before
        {kNewYear2024, 5.5, 66600},           // 05:30
        {-1, 0, 1},                           // before 1970
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::GetTheDayLeftSeconds(c.timestamp, c.zone), c.left) << c.timestamp << " zone " << c.zone;
    }
}

TEST(UtilTime, DaysBetweenCountsUtcCalendarDays) {
    struct Case {
        int64_t start, end, days;
    };
    // Day numbers are subtracted, not elapsed time divided: one second across midnight counts as
    // 1, and 86399 seconds within a day as 0. Timestamp -1 belongs to the day before 1970, so the
    // division must round down.
    const Case cases[] = {
        {kNewYear2024, kNewYear2024 + 86399, 0},
        {kNewYear2024 - 1, kNewYear2024, 1},
        {kNewYear2024 + 86399, kNewYear2024, 0},
        {kNewYear2024 + 86400, kNewYear2024, -1},
        {-1, 0, 1},
        {0, kNewYear2024, 19723},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::DaysBetween(c.start, c.end), c.days) << c.start << " " << c.end;
}

TEST(UtilTime, GetTimeIsUnixMilliseconds) {
    using namespace std::chrono;
    // Reading the clock before and after brackets the result, so no tolerance is needed.
    int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    int64_t t = Util::GetTime();
    int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, t);
    EXPECT_LE(t, after);
}

}  // namespace
}  // namespace bv::fw
