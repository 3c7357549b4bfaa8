/*
 * Tests the Time and Date value types. Setters and constructors take any count and carry the
 * excess into larger units, so out-of-range input lands on a valid clock time or calendar day, and
 * times wrap within the day. Date follows a calendar in which every fourth year, counted from zero
 * and below it, has a 29-day February. Both types save four 32-bit values to a stream and load
 * them back unchecked, and the last test reads the local clock.
 */
#include "engine/core/TimeDate.h"

#include <gtest/gtest.h>

#include "engine/core/MemStream.h"

namespace {

struct Clock4 {
    int hour, minute, second, millisecond;
};

// Compares all four fields, so a failure shows which unit went wrong.
void ExpectTime(const qel::Time& time, Clock4 expected) {
    EXPECT_EQ(time.GetHour(), expected.hour);
    EXPECT_EQ(time.GetMinute(), expected.minute);
    EXPECT_EQ(time.GetSecond(), expected.second);
    EXPECT_EQ(time.GetMilliSecond(), expected.millisecond);
}

struct Ymd {
    int year, month, day, month_days;
};

void ExpectDate(const qel::Date& date, Ymd expected) {
    EXPECT_EQ(date.GetYear(), expected.year);
    EXPECT_EQ(date.GetMonth(), expected.month);
    EXPECT_EQ(date.GetDay(), expected.day);
    EXPECT_EQ(date.GetMonthDays(), expected.month_days);
}

// Milliseconds in one hour.
constexpr int kHour = 3600000;

TEST(TimeTest, SettersCarryIntoTheNextUnitAndWrapWithinTheDay) {
    ExpectTime(qel::Time(kHour + 2 * 60000 + 3 * 1000 + 4), {1, 2, 3, 4});
    // 25 hours wrap past midnight to 1:00.
    ExpectTime(qel::Time(25 * kHour), {1, 0, 0, 0});
    ExpectTime(qel::Time(0), {0, 0, 0, 0});
    {
        qel::Time time;
        // A minute of -1 borrows an hour, and hour -1 wraps to 23.
        time.Minute = -1;
        ExpectTime(time, {23, 59, 0, 0});
    }
    {
        qel::Time time;
        time.MilliSecond = -1;
        ExpectTime(time, {23, 59, 59, 999});
    }
    {
        qel::Time time(23 * kHour + 59 * 60000);
        // 61 seconds on 23:59:00 carries a minute and rolls into a new day: 00:00:01.
        time.Second = 61;
        ExpectTime(time, {0, 0, 1, 0});
        // -25 mod 24 is 23.
        time.Hour = -25;
        EXPECT_EQ(time.Hour, 23);
    }
    // The largest counts carry in a moment and land where unit-by-unit carrying would.
    ExpectTime(qel::Time(INT32_MAX), {20, 31, 23, 647});  // 2147483647 ms = 24 days 20:31:23.647
    // -2147483648 ms is 24 days and 73883648 ms before midnight; 86400000 − 73883648 = 12516352
    // ms, which is 3:28:36.352.
    ExpectTime(qel::Time(INT32_MIN), {3, 28, 36, 352});
}

TEST(DateTest, SettersCarryThroughMonthsAndYears) {
    qel::Date date;
    ExpectDate(date, {2000, 1, 1, 31});
    // Month 13 rolls into January of the next year.
    date.Month = 13;
    ExpectDate(date, {2001, 1, 1, 31});
    date.Year = 2000;
    date.Month = 1;
    // Month 0 is December of the year before.
    date.Month = 0;
    ExpectDate(date, {1999, 12, 1, 31});

    struct Case {
        int year, month, set_day;
        Ymd expected;
    };
    // Day 60 of January 2000: January's 31 days leave 29, the last day of February; in 2001
    // February has 28, so day 1 of March. 1461 days make four years, so 25 times that spans a
    // century.
    const Case cases[] = {
        {2000, 1, 60, {2000, 2, 29, 29}},
        {2001, 1, 60, {2001, 3, 1, 31}},
        {2001, 3, 0, {2001, 2, 28, 28}},
        {2001, 3, -1, {2001, 2, 27, 28}},
        {1900, 1, 60, {1900, 2, 29, 29}},  // no century rule
        {2000, 1, 366, {2000, 12, 31, 31}},
        {2000, 1, 367, {2001, 1, 1, 31}},
        {2000, 3, 1461 * 25 + 1, {2100, 3, 1, 31}},
        {2000, 3, -1461 * 25 + 1, {1900, 3, 1, 31}},
        {-4, 2, 29, {-4, 2, 29, 29}},
        {-1, 12, 32, {0, 1, 1, 31}},
    };
    for (const Case& c : cases) {
        qel::Date d;
        d.Year = c.year;
        d.Month = c.month;
        d.Day = c.set_day;
        SCOPED_TRACE(c.set_day);
        ExpectDate(d, c.expected);
    }
    // 1900 has a 29-day February and year -3 has 28; a month outside 1 to 12 has 0 days.
    EXPECT_EQ(qel::GetDaysOfMonth(1900, 2), 29);
    EXPECT_EQ(qel::GetDaysOfMonth(2001, 2), 28);
    EXPECT_EQ(qel::GetDaysOfMonth(-3, 2), 28);
    EXPECT_EQ(qel::GetDaysOfMonth(2001, 13), 0);
}

TEST(DateTest, FarDaysEndWhereOneMonthAtATimeWould) {
    for (int day : {1000000, -1000000, 100000, -100000, 1461 * 3 + 17}) {
        qel::Date fast;
        fast.Year = 2003;
        fast.Month = 5;
        fast.Day = day;
        // Month by month, as the calendar goes.
        int64_t d = day;
        int year = 2003, month = 5;
        // Reference walk: step forward while the day exceeds its month, or step back adding
        // earlier months until the day is at least 1.
        if (d >= 1) {
            while (qel::GetDaysOfMonth(year, month) < d) {
                d -= qel::GetDaysOfMonth(year, month);
                if (++month > 12) month = 1, ++year;
            }
        } else {
            while (d < 1) {
                if (--month < 1) month = 12, --year;
                d += qel::GetDaysOfMonth(year, month);
            }
        }
        SCOPED_TRACE(day);
        ExpectDate(fast, {year, month, static_cast<int>(d), qel::GetDaysOfMonth(year, month)});
    }
    for (int day : {INT32_MAX, INT32_MIN}) {
        qel::Date date;
        date.Day = day;  // millions of years, in a moment
        // The result must still be a real day of its month.
        EXPECT_GE(date.GetDay(), 1);
        EXPECT_LE(date.GetDay(), date.GetMonthDays());
    }
}

TEST(TimeDateTest, SaveAndLoadTheFourValuesAsTheyStand) {
    qel::MemStream stream;
    qel::Date date;
    date.Year = 2024;
    date.Month = 2;
    date.Day = 29;
    qel::Time time(13 * kHour + 5);
    ASSERT_TRUE(date.SaveToStream(&stream));
    ASSERT_TRUE(time.SaveToStream(&stream));
    // Two objects of four 32-bit values each: 2 × 16 = 32 bytes.
    ASSERT_EQ(stream.GetSize(), 32);
    const uint8_t expected_start[8] = {0xE8, 0x07, 0, 0, 2, 0, 0, 0};  // 2024, 2
    uint8_t start[8] = {};
    ASSERT_EQ(stream.ReadAt(0, start, 8), 8);
    EXPECT_EQ(0, memcmp(start, expected_start, 8));

    stream.SetPosition(0);
    qel::Date loaded_date;
    qel::Time loaded_time;
    EXPECT_TRUE(loaded_date.LoadFromStream(&stream));
    EXPECT_TRUE(loaded_time.LoadFromStream(&stream));
    ExpectDate(loaded_date, {2024, 2, 29, 29});
    ExpectTime(loaded_time, {13, 0, 0, 5});
    // Nothing left: a short read fails and leaves the object as it was.
    EXPECT_FALSE(loaded_time.LoadFromStream(&stream));
    ExpectTime(loaded_time, {13, 0, 0, 5});
}

TEST(TimeDateTest, LoadedValuesAreNotCheckedAndLaterSettersStillEnd) {
    qel::MemStream stream;
    for (int32_t value : {2001, 14, 40, -7}) {
        uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        stream.Write(bytes, 4);
    }
    stream.SetPosition(0);
    qel::Date date;
    ASSERT_TRUE(date.LoadFromStream(&stream));
    // Loaded values are kept as read, even a negative count of month days.
    ExpectDate(date, {2001, 14, 40, -7});
    date.Day = 2000000000;  // bounded work, whatever the loaded month days say
    EXPECT_GE(date.GetDay(), 1);
    EXPECT_LE(date.GetDay(), date.GetMonthDays());
}

TEST(TimeDateTest, NowAndTodayComeFromTheLocalClock) {
    qel::Time time;
    time.SetNow();
    EXPECT_GE(time.GetHour(), 0);
    EXPECT_LT(time.GetHour(), 24);
    EXPECT_LT(time.GetMilliSecond(), 1000);
    qel::Date date;
    date.SetToday();
    // Only a loose bound on the year; the month length must match the calendar.
    EXPECT_GE(date.GetYear(), 2020);
    EXPECT_EQ(date.GetMonthDays(), qel::GetDaysOfMonth(date.GetYear(), date.GetMonth()));
}

}  // namespace
