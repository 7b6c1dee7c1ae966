// Calendar arithmetic over day numbers. A four-year cycle holds 1461 days; from 1801 the
// cycles run unbroken except that 1900 is not a leap year, which shifts every later day
// number by one (hence "subtract 1 after 1900" one way and "3 instead of 4" the other).
#include "runtime/dates.h"

#include <atomic>
#include <cstdio>

#include "runtime/clock.h"

namespace kv {
namespace {

// Days before each month in a common year; DayNumber adds the leap day for March onward.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// 31 December 1900: (99 * 1461) / 4 = 36159, plus 334 + 31 + 3 gives 36527.
constexpr int32_t kLastDayOf1900 = 36527;

// The current year, read from the clock once; 0 = not read yet.
std::atomic<int32_t> cached_year{0};

int32_t CurrentYear() {
  // Zero marks "not read", so PinClock's reset makes the next call read the clock again.
  int32_t year = cached_year.load();
  if (year == 0) {
    year = LocalNow().year;
    cached_year.store(year);
  }
  return year;
}

}  // namespace

bool IsLeapYear(int32_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int MonthLength(int month, int32_t year) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kMonthLengths[month - 1];
}

int32_t DayNumber(int32_t year, int month, int day) {
  if (year >= 0 && year < 100) year = Expand2DigitYear(year);
  if (year < 1801 || year > 2099 || month < 1 || month > 12) return -1;
  if (day < 1 || day > MonthLength(month, year)) return -1;
  // The integer division gives each fourth year its extra day at the start of the following year.
  // Example: 1 March 2000 is 72684 + 59 + 1 + 3 = 72747; subtracting 1 for the year being after
  // 1900 and adding 1 for the leap year gives 72747.
  int32_t n = (year - 1801) * 1461 / 4 + kDaysBeforeMonth[month - 1] + day + 3;
  if (year > 1900) n -= 1;
  if (month > 2 && IsLeapYear(year)) n += 1;
  return n;
}

std::optional<DateFields> DateOf(int32_t day_number) {
  if (day_number < kFirstDayNumber || day_number > kLastDayNumber) return std::nullopt;
  // Removing the +3 offset, and one more day up to 1900, makes n count days from 1 January 1801 in
  // unbroken 1461-day cycles. Example: day 4 gives n 0, which is 1 January 1801.
  int32_t n = day_number - (day_number > kLastDayOf1900 ? 3 : 4);
  DateFields fields;
  fields.year = 1801 + 4 * (n / 1461);
  int32_t r = n % 1461;
  // r of 1460 is 31 December of a cycle's leap year; r / 365 would give 4 and land in the next
  // cycle.
  if (r == 1460) {
    fields.year += 3;
    fields.month = 12;
    fields.day = 31;
    return fields;
  }
  fields.year += r / 365;
  int day_of_year = r % 365;
  int month = 1;
  while (day_of_year >= MonthLength(month, fields.year)) {
    day_of_year -= MonthLength(month, fields.year);
    ++month;
  }
  fields.month = month;
  fields.day = day_of_year + 1;
  return fields;
}

int32_t TimeValue(int hour, int minute, int second, int hundredth) {
  // An all-zero time is "no time" (0), so midnight cannot be written as 1 through this function.
  if (hour == 0 && minute == 0 && second == 0 && hundredth == 0) return 0;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      hundredth < 0 || hundredth > 99) {
    return -1;
  }
  // Example: 23:59:59.99 gives 1 + 8280000 + 354000 + 5900 + 99 = 8640000.
  return 1 + hour * 360000 + minute * 6000 + second * 100 + hundredth;
}

std::optional<TimeFields> TimeOf(int32_t time_value) {
  if (time_value < 1 || time_value > kLastTimeValue) return std::nullopt;
  int32_t t = time_value - 1;
  TimeFields fields;
  fields.hour = t / 360000;
  fields.minute = t / 6000 % 60;
  fields.second = t / 100 % 60;
  fields.hundredth = t % 100;
  return fields;
}

int32_t Expand2DigitYear(int yy, int pivot) {
  int32_t year = CurrentYear();
  // Example with current year 2024 and pivot 80: yy 30 gives d = -6, hence 2030; yy 99 gives d =
  // -75, at most -20, hence 1999.
  int d = year % 100 - yy;
  int32_t century = year - year % 100;
  if (d <= pivot - 100) return century - 100 + yy;
  if (d > pivot) return century + 100 + yy;
  return century + yy;
}

void ForgetCurrentYear() {
  cached_year.store(0);
}

int32_t Today() {
  LocalDateTime now = LocalNow();
  return DayNumber(now.year, now.month, now.day);
}

int32_t Clock() {
  LocalDateTime now = LocalNow();
  // Midnight is 1, not TimeValue's 0: the clock always has a time.
  return 1 + now.hour * 360000 + now.minute * 6000 + now.second * 100 + now.millisecond / 10;
}

int32_t DateFunction(int32_t month, int32_t day, int32_t year) {
  if (year >= 0 && year < 100) year = Expand2DigitYear(year);
  if (month < 1 || day < 1 || year < 1801 || year > 2099) return -1;
  // Surplus months roll into years: month 14 of 2020 becomes month 2 of 2021.
  year += (month - 1) / 12;
  month = (month - 1) % 12 + 1;
  // Carry surplus days into later months; past 2099 no valid date can come out.
  while (year <= 2099 && day > MonthLength(month, year)) {
    day -= MonthLength(month, year);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return DayNumber(year, month, day);
}

int32_t DayOfDate(int32_t day_number) {
  auto fields = DateOf(day_number);
  return fields ? fields->day : 0;
}

int32_t MonthOfDate(int32_t day_number) {
  auto fields = DateOf(day_number);
  return fields ? fields->month : 0;
}

int32_t YearOfDate(int32_t day_number) {
  auto fields = DateOf(day_number);
  return fields ? fields->year : 0;
}

std::string Age(int32_t birth, std::optional<int32_t> base_day) {
  const std::string no_age(255, '*');
  int32_t base = base_day ? *base_day : Today();
  auto base_fields = DateOf(base);
  auto birth_fields = DateOf(birth);
  if (!base_fields || !birth_fields) return no_age;
  // A birth after the base is tried a century earlier; DayNumber's -1 (year before 1801, or 29
  // February with no such day) ends in no age.
  if (birth > base) {
    birth = DayNumber(birth_fields->year - 100, birth_fields->month, birth_fields->day);
    if (birth < 0 || birth > base) return no_age;
    birth_fields->year -= 100;
  }
  char text[32];
  int32_t days = base - birth;
  // Example: birth 15 January 2020 and base 10 March 2020 are 55 days apart, giving "55 DAYS".
  if (days < 61) {
    snprintf(text, sizeof text, "%d DAYS", static_cast<int>(days));
    return text;
  }
  int32_t months =
      12 * (base_fields->year - birth_fields->year) + (base_fields->month - birth_fields->month);
  // A month counts only once its day of month is reached: base 10 April against birth 15 January
  // gives 2 MOS.
  if (base_fields->day < birth_fields->day) --months;
  if (months <= 24) {
    snprintf(text, sizeof text, "%d MOS", static_cast<int>(months));
    return text;
  }
  int32_t years = base_fields->year - birth_fields->year;
  // A year counts only once the birthday is reached, so age 2 exactly reads "24 MOS" and only
  // later ages read in years.
  if (base_fields->month < birth_fields->month ||
      (base_fields->month == birth_fields->month && base_fields->day < birth_fields->day)) {
    --years;
  }
  snprintf(text, sizeof text, "%d YRS", static_cast<int>(years));
  return text;
}

}  // namespace kv
