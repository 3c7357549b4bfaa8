#include "engine/core/TimeDate.h"

#include "engine/core/Stream.h"
#include "engine/platform/Clock.h"

namespace qel {

namespace {

// Four days of years in a row hold exactly one leap day, whatever month they start from.
constexpr int64_t kDaysPerFourYears = 4 * 365 + 1;

// The amount of whole units that value carries (rounding towards minus infinity) and the rest.
struct Carry {
    int64_t units;
    int32_t rest;
};

Carry SplitCarry(int64_t value, int64_t unit) {
    int64_t units = value / unit;
    int64_t rest = value % unit;
    if (rest < 0) {
        rest += unit;
        --units;
    }
    return {units, static_cast<int32_t>(rest)};
}

int32_t WrapHour(int64_t hour) {
    return SplitCarry(hour, 24).rest;
}

bool WriteInt32(Stream* stream, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                        static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    return stream->Write(bytes, 4) == 4;
}

bool ReadInt32(Stream* stream, int32_t* value) {
    uint8_t bytes[4];
    if (stream->Read(bytes, 4) != 4) return false;
    *value = static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                                  uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
    return true;
}

bool WriteFour(Stream* stream, const int32_t (&values)[4]) {
    if (stream == nullptr) return false;
    for (int32_t value : values) {
        if (!WriteInt32(stream, value)) return false;
    }
    return true;
}

bool ReadFour(Stream* stream, int32_t (&values)[4]) {
    if (stream == nullptr) return false;
    for (int32_t& value : values) {
        if (!ReadInt32(stream, &value)) return false;
    }
    return true;
}

}  // namespace

// ---- Time ------------------------------------------------------------------------------------

Time::Time(int32_t milliseconds) {
    Hour.Bind<&Time::GetHour, &Time::SetHour>(this);
    Minute.Bind<&Time::GetMinute, &Time::SetMinute>(this);
    Second.Bind<&Time::GetSecond, &Time::SetSecond>(this);
    MilliSecond.Bind<&Time::GetMilliSecond, &Time::SetMilliSecond>(this);
    if (milliseconds != 0) SetMilliSecond(milliseconds);
}

void Time::SetNow() {
    platform::LocalDateTime now = platform::GetLocalDateTime();
    hour_ = now.hour;
    minute_ = now.minute;
    second_ = now.second;
    millisecond_ = now.millisecond;
}

// Each setter gives its whole carry to the next larger one at once: the same result as carrying
// one unit at a time, in bounded time.
void Time::SetHour(int hour) {
    hour_ = WrapHour(hour);
}

void Time::SetMinute(int minute) {
    Carry carry = SplitCarry(minute, 60);
    if (carry.units != 0) hour_ = WrapHour(hour_ + carry.units);
    minute_ = carry.rest;
}

void Time::SetSecond(int second) {
    Carry carry = SplitCarry(second, 60);
    if (carry.units != 0) {
        Carry minutes = SplitCarry(minute_ + carry.units, 60);
        if (minutes.units != 0) hour_ = WrapHour(hour_ + minutes.units);
        minute_ = minutes.rest;
    }
    second_ = carry.rest;
}

void Time::SetMilliSecond(int millisecond) {
    Carry carry = SplitCarry(millisecond, 1000);
    if (carry.units != 0) {
        Carry seconds = SplitCarry(second_ + carry.units, 60);
        if (seconds.units != 0) {
            Carry minutes = SplitCarry(minute_ + seconds.units, 60);
            if (minutes.units != 0) hour_ = WrapHour(hour_ + minutes.units);
            minute_ = minutes.rest;
        }
        second_ = seconds.rest;
    }
    millisecond_ = carry.rest;
}

bool Time::SaveToStream(Stream* stream) {
    return WriteFour(stream, {hour_, minute_, second_, millisecond_});
}

bool Time::LoadFromStream(Stream* stream) {
    int32_t values[4];
    if (!ReadFour(stream, values)) return false;
    hour_ = values[0];
    minute_ = values[1];
    second_ = values[2];
    millisecond_ = values[3];
    return true;
}

// ---- Date ------------------------------------------------------------------------------------

int GetDaysOfMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && year % 4 == 0) return 29;
    return kDays[month - 1];
}

Date::Date() {
    Year.Bind<&Date::GetYear, &Date::SetYear>(this);
    Month.Bind<&Date::GetMonth, &Date::SetMonth>(this);
    Day.Bind<&Date::GetDay, &Date::SetDay>(this);
    MonthDays.Bind<&Date::GetMonthDays>(this);
    SetYear(2000);
    SetMonth(1);
    SetDay(1);
}

void Date::SetToday() {
    platform::LocalDateTime now = platform::GetLocalDateTime();
    year_ = now.year;
    month_ = now.month;
    day_ = now.day;
    month_days_ = GetDaysOfMonth(year_, month_);
}

void Date::SetYear(int year) {
    year_ = year;
}

void Date::SetMonth(int month) {
    // Months carry into the year a whole number of years at once.
    Carry carry = SplitCarry(int64_t{month} - 1, 12);
    if (carry.units != 0) SetYear(static_cast<int32_t>(year_ + carry.units));
    month_ = carry.rest + 1;
    month_days_ = GetDaysOfMonth(year_, month_);
}

void Date::SetDay(int day) {
    int64_t d = day;
    // While the month days are the true ones, four years at a time go by as one step: they hold
    // the same days whatever month they start from. A loaded date may carry other month days;
    // then the first month goes by as it would one at a time.
    auto month_is_real = [this] {
        return month_days_ > 0 && month_days_ == GetDaysOfMonth(year_, month_);
    };
    if (d >= 1) {
        while (month_days_ < d) {
            if (d > kDaysPerFourYears && month_is_real()) {
                int64_t cycles = (d - 1) / kDaysPerFourYears;
                d -= cycles * kDaysPerFourYears;
                SetYear(static_cast<int32_t>(year_ + 4 * cycles));
                month_days_ = GetDaysOfMonth(year_, month_);
                continue;
            }
            d -= month_days_;
            SetMonth(month_ + 1);
        }
    } else {
        while (d < 1) {
            if (d + kDaysPerFourYears < 1 && month_is_real()) {
                int64_t cycles = -d / kDaysPerFourYears;
                d += cycles * kDaysPerFourYears;
                SetYear(static_cast<int32_t>(year_ - 4 * cycles));
                month_days_ = GetDaysOfMonth(year_, month_);
                continue;
            }
            SetMonth(month_ - 1);
            d += month_days_;
        }
    }
    day_ = static_cast<int32_t>(d);
}

bool Date::SaveToStream(Stream* stream) {
    return WriteFour(stream, {year_, month_, day_, month_days_});
}

bool Date::LoadFromStream(Stream* stream) {
    int32_t values[4];
    if (!ReadFour(stream, values)) return false;
    year_ = values[0];
    month_ = values[1];
    day_ = values[2];
    month_days_ = values[3];
    return true;
}

}  // namespace qel
