#pragma once
// A time of day and a calendar date, as the save games store the moment they were made. Their
// setters carry overflow into the next larger unit (a time wraps within its day; a date carries
// through months into years). Both save to a stream as four little-endian 32-bit numbers. One
// thread uses an object; properties bind to the object itself, so neither can be copied.
#include <cstdint>

#include "engine/core/DataObject.h"
#include "engine/core/Property.h"

namespace qel {

class Time : public DataObject {
public:
    // A count of milliseconds since midnight (carried through the setters; 0 leaves 0:00).
    explicit Time(int32_t milliseconds = 0);

    // Hour, minute, second and millisecond of the local clock now.
    void SetNow();

    // Stream form: hour, minute, second, millisecond. Loading stores the four values as read
    // (no setter runs), and only when all four were read.
    bool SaveToStream(Stream* stream) override;
    bool LoadFromStream(Stream* stream) override;

    int GetHour() const { return hour_; }
    int GetMinute() const { return minute_; }
    int GetSecond() const { return second_; }
    int GetMilliSecond() const { return millisecond_; }
    void SetHour(int hour);
    void SetMinute(int minute);
    void SetSecond(int second);
    void SetMilliSecond(int millisecond);

    Property<int> Hour;
    Property<int> Minute;
    Property<int> Second;
    Property<int> MilliSecond;

private:
    int32_t hour_ = 0;
    int32_t minute_ = 0;
    int32_t second_ = 0;
    int32_t millisecond_ = 0;
};

// Month lengths: February has 29 days in every year divisible by 4 (no century rule, so 1900 and
// 2100 count too). 0 for a month outside 1 to 12.
int GetDaysOfMonth(int year, int month);

class Date : public DataObject {
public:
    // 1 January 2000.
    Date();

    // The local date today.
    void SetToday();

    // Stream form: year, month, day, month days. Loading stores the four values as read (month
    // days included), and only when all four were read.
    bool SaveToStream(Stream* stream) override;
    bool LoadFromStream(Stream* stream) override;

    int GetYear() const { return year_; }
    int GetMonth() const { return month_; }
    int GetDay() const { return day_; }
    int GetMonthDays() const { return month_days_; }
    // Stores the year; the month days stay (set the month after the year).
    void SetYear(int year);
    // Carries into the year, then recomputes the month days; the day is not clamped.
    void SetMonth(int month);
    // Carries through the months (and so the years).
    void SetDay(int day);

    Property<int> Year;
    Property<int> Month;
    Property<int> Day;
    Property<const int> MonthDays;

private:
    int32_t year_ = 0;
    int32_t month_ = 0;
    int32_t day_ = 0;
    int32_t month_days_ = 0;
};

}  // namespace qel
