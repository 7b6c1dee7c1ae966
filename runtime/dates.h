// Dates and times of day as the runtime stores them, in signed 32-bit integers.
//
//   day number   4 = 1 January 1801 ... 109211 = 31 December 2099 (0 would be 28 December
//                1800); every fourth year is a leap year except 1900, the one century
//                year in range.
//   time value   1 + hours * 360000 + minutes * 6000 + seconds * 100 + hundredths, so 1 is
//                midnight and 8640000 is 23:59:59.99; 0 means "no time".
//
// Conversions never fail loudly: they answer -1 or 0 as documented below. The functions in
// the last block are the language's TODAY, CLOCK, DATE, DAY, MONTH, YEAR and AGE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv {

constexpr int32_t kFirstDayNumber = 4;       // 1 January 1801
constexpr int32_t kLastDayNumber = 109211;   // 31 December 2099
constexpr int32_t kLastTimeValue = 8640000;  // 23:59:59.99
constexpr int kDefaultYearPivot = 80;

struct DateFields {
  int32_t year = 0;
  int month = 0;
  int day = 0;
};

struct TimeFields {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredth = 0;
};

bool IsLeapYear(int32_t year);
// Days in `month` (1-12) of `year`; 0 for a month outside 1-12.
int MonthLength(int month, int32_t year);

// The day number of the fields, or -1 when they are not a valid date. A year below 100 is
// expanded first with the default pivot.
int32_t DayNumber(int32_t year, int month, int day);
// The fields of a day number; std::nullopt outside 4..109211.
std::optional<DateFields> DateOf(int32_t day_number);

// The time value of the fields: 0 when all four are 0, -1 when a field is out of range.
int32_t TimeValue(int hour, int minute, int second, int hundredth);
// The fields of a time value; std::nullopt below 1 or above 8640000.
std::optional<TimeFields> TimeOf(int32_t time_value);

// A two-digit year (0-99) made a full year: with c the last two digits of the current year
// and d = c - yy, the year is in the current century when pivot - 100 < d <= pivot, in the
// previous one when d <= pivot - 100, and in the next one when d > pivot. The current year
// is read from the clock once (PinClock forgets it).
int32_t Expand2DigitYear(int yy, int pivot = kDefaultYearPivot);
void ForgetCurrentYear();

// Language functions.
int32_t Today();                                                 // TODAY()
int32_t Clock();                                                 // CLOCK()
int32_t DateFunction(int32_t month, int32_t day, int32_t year);  // DATE(month, day, year)
int32_t DayOfDate(int32_t day_number);                           // DAY(d): 0 for an invalid d
int32_t MonthOfDate(int32_t day_number);                         // MONTH(d)
int32_t YearOfDate(int32_t day_number);                          // YEAR(d)
// AGE(birth [, base]): "<n> DAYS", "<n> MOS" or "<n> YRS"; 255 '*' when no age exists.
std::string Age(int32_t birth, std::optional<int32_t> base = std::nullopt);

}  // namespace kv
