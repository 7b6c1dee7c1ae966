// Day numbers, time values, the two-digit-year rule and the language's date functions.
#include <gtest/gtest.h>

#include <string>

#include "runtime/clock.h"
#include "runtime/dates.h"

namespace kv {
namespace {

// Pins the clock to 15 June 1997 10:30, which fixes Today, Age's default base and the expansion of
// two-digit years.
class DatesTest : public ::testing::Test {
 protected:
  void SetUp() override { PinClock(LocalDateTime{1997, 6, 15, 10, 30, 0, 0}); }
  void TearDown() override { PinClock(std::nullopt); }
};

// Day numbers run from 4, which is 1 January 1801, to 31 December 2099. Impossible or out-of-range
// dates give -1. 1900 is not a leap year and 2000 is. Years below 100 are expanded: 97 becomes
// 1997 and 16 becomes 2016 under the pinned clock.
TEST_F(DatesTest, DayNumbersOfCalendarDates) {
  struct Case {
    int year, month, day;
    int32_t expected;
  } cases[] = {
      {1801, 1, 1, 4},        {1800, 12, 31, -1}, {1900, 12, 31, 36527}, {1901, 1, 1, 36528},
      {2099, 12, 31, 109211}, {2100, 1, 1, -1},   {1900, 2, 29, -1},     {2000, 2, 29, 72746},
      {1997, 1, 1, 71592},    {1997, 2, 29, -1},  {1997, 4, 31, -1},     {1997, 13, 1, -1},
      {1997, 0, 1, -1},       {1997, 1, 0, -1},   {97, 1, 1, 71592},     {16, 1, 1, 78531},
      {-5, 1, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.expected)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST_F(DatesTest, EveryDayNumberIsTheDayAfterItsPredecessor) {
  // Walk the calendar independently and compare both conversions at every valid day.
  int year = 1801, month = 1, day = 1;
  for (int32_t n = kFirstDayNumber; n <= kLastDayNumber; ++n) {
    ASSERT_EQ(DayNumber(year, month, day), n);
    auto fields = DateOf(n);
    ASSERT_TRUE(fields.has_value());
    ASSERT_EQ(fields->year, year);
    ASSERT_EQ(fields->month, month);
    ASSERT_EQ(fields->day, day);
    // Every year divisible by 4 is a leap year except 1900. That is correct for 1801 to 2099,
    // because 2000 is divisible by 400 and 1800 and 2100 lie outside the range.
    int length = month == 2 ? ((year % 4 == 0 && year != 1900) ? 29 : 28)
                 : (month == 4 || month == 6 || month == 9 || month == 11) ? 30
                                                                           : 31;
    if (++day > length) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  // The walk goes one day past the last valid day, so it ends at 1 January 2100. Day number 3 is
  // below the first valid day, 4.
  EXPECT_EQ(year, 2100);
  EXPECT_FALSE(DateOf(3).has_value());
  EXPECT_FALSE(DateOf(kLastDayNumber + 1).has_value());
  EXPECT_FALSE(DateOf(-1).has_value());
}

// A time is 1 + h*360000 + m*6000 + s*100 + hundredths, so midnight is 1. The exception is
// TimeValue with all fields zero, which gives 0 (no time). Fields out of range give -1. The loop
// samples every 997th value to check the round trip.
TEST_F(DatesTest, TimeValuesAndTheirFields) {
  EXPECT_EQ(TimeValue(0, 0, 0, 0), 0);
  EXPECT_EQ(TimeValue(0, 0, 0, 1), 2);
  EXPECT_EQ(TimeValue(23, 59, 59, 99), kLastTimeValue);
  EXPECT_EQ(TimeValue(12, 30, 15, 50), 1 + 12 * 360000 + 30 * 6000 + 15 * 100 + 50);
  EXPECT_EQ(TimeValue(24, 0, 0, 0), -1);
  EXPECT_EQ(TimeValue(0, 60, 0, 0), -1);
  EXPECT_EQ(TimeValue(0, 0, 60, 0), -1);
  EXPECT_EQ(TimeValue(0, 0, 0, 100), -1);
  EXPECT_EQ(TimeValue(-1, 0, 0, 0), -1);
  EXPECT_FALSE(TimeOf(0).has_value());
  EXPECT_FALSE(TimeOf(kLastTimeValue + 1).has_value());
  for (int32_t t = 1; t <= kLastTimeValue; t += 997) {
    auto f = TimeOf(t);
    ASSERT_TRUE(f.has_value());
    int32_t back = TimeValue(f->hour, f->minute, f->second, f->hundredth);
    ASSERT_EQ(back == 0 ? 1 : back, t);  // midnight is 1; TimeValue gives 0 for it
  }
}

// The window is the hundred years that start `pivot` years before the clock year. In 2026 with
// pivot 10 it runs from 2016 to 2115, so 15 becomes 2115 and 16 becomes 2016.
TEST_F(DatesTest, TwoDigitYearsFollowThePivotWindow) {
  struct Case {
    int clock_year, yy, pivot;
    int32_t expected;
  } cases[] = {
      {1997, 17, 80, 1917}, {1997, 16, 80, 2016}, {1997, 99, 80, 1999}, {1997, 0, 80, 2000},
      {2026, 99, 80, 1999}, {2026, 46, 80, 1946}, {2026, 45, 80, 2045}, {2026, 26, 80, 2026},
      {2026, 30, 10, 2030}, {2026, 16, 10, 2016}, {2026, 15, 10, 2115}, {2026, 25, 0, 2125},
      {2026, 26, 0, 2026},  {2026, 27, 0, 2027},
  };
  for (const Case& c : cases) {
    PinClock(LocalDateTime{c.clock_year, 1, 1, 0, 0, 0, 0});
    EXPECT_EQ(Expand2DigitYear(c.yy, c.pivot), c.expected)
        << "in " << c.clock_year << " yy " << c.yy << " pivot " << c.pivot;
  }
}

// Months and days carry over: month 13 becomes January of the next year, and 30 February 1997
// becomes 2 March. A zero month or day, a result after 2099, and huge inputs all give -1. The year
// 97 is expanded to 1997.
TEST_F(DatesTest, DateFunctionCarriesMonthsAndDays) {
  struct Case {
    int32_t month, day, year, expected;
  } cases[] = {
      {13, 1, 1997, DayNumber(1998, 1, 1)},
      {2, 30, 1997, DayNumber(1997, 3, 2)},
      {1, 0, 1997, -1},
      {0, 1, 1997, -1},
      {12, 32, 1997, DayNumber(1998, 1, 1)},
      {25, 1, 97, DayNumber(1999, 1, 1)},
      {1, 366, 1996, DayNumber(1996, 12, 31)},
      {12, 31, 2099, kLastDayNumber},
      {1, 32, 2099, DayNumber(2099, 2, 1)},
      {12, 32, 2099, -1},
      {1, 2000000000, 1997, -1},
      {2000000000, 1, 1997, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateFunction(c.month, c.day, c.year), c.expected)
        << c.month << "/" << c.day << "/" << c.year;
  }
}

// Each field function gives 0 for 0, for 3 (below the first day), for a day past the last one, and
// for negative numbers.
TEST_F(DatesTest, FieldFunctionsGiveZeroForInvalidDays) {
  int32_t d = DayNumber(2000, 2, 29);
  EXPECT_EQ(DayOfDate(d), 29);
  EXPECT_EQ(MonthOfDate(d), 2);
  EXPECT_EQ(YearOfDate(d), 2000);
  for (int32_t bad : {0, 3, kLastDayNumber + 1, -7}) {
    EXPECT_EQ(DayOfDate(bad), 0);
    EXPECT_EQ(MonthOfDate(bad), 0);
    EXPECT_EQ(YearOfDate(bad), 0);
  }
}

// Up to 60 days counts in DAYS and 61 or more in months. A month counts only once its day of the
// month is reached, and 24 months is still shown as 24 MOS. A birth after the base moves back a
// century, and if it is still after the base the result is 255 stars; so is a birth or base of 0.
TEST_F(DatesTest, AgeCountsDaysMonthsOrYears) {
  int32_t base = DayNumber(1997, 6, 15);
  const std::string stars(255, '*');
  struct Case {
    int32_t birth;
    std::string expected;
  } cases[] = {
      {base, "0 DAYS"},
      {base - 60, "60 DAYS"},
      {base - 61, "2 MOS"},
      {DayNumber(1997, 3, 20), "2 MOS"},  // the 20th is not reached in June
      {DayNumber(1995, 6, 15), "24 MOS"},
      {DayNumber(1995, 6, 16), "23 MOS"},
      {DayNumber(1995, 5, 14), "2 YRS"},
      {DayNumber(1960, 6, 16), "36 YRS"},
      {DayNumber(1960, 6, 15), "37 YRS"},
      {DayNumber(2050, 1, 1), "47 YRS"},  // after base: taken as 1950
      {DayNumber(2098, 1, 1), stars},     // 1998 is still after base
      {0, stars},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Age(c.birth, base), c.expected) << c.birth;
  // 61 days give the month count, whatever it is.
  EXPECT_EQ(Age(base - 61, base), "2 MOS");
  EXPECT_EQ(Age(base, 0), stars);
}

// At midnight Clock gives 1. At 23:59:59.999 it gives the last time value, so the thousandths are
// cut away. With no base, Age counts from Today.
TEST_F(DatesTest, TodayAndClockReadThePinnedClock) {
  PinClock(LocalDateTime{2000, 2, 29, 0, 0, 0, 0});
  EXPECT_EQ(Today(), DayNumber(2000, 2, 29));
  EXPECT_EQ(Clock(), 1);  // midnight is 1, never "no time"
  PinClock(LocalDateTime{2000, 2, 29, 23, 59, 59, 999});
  EXPECT_EQ(Clock(), kLastTimeValue);
  EXPECT_EQ(Age(DayNumber(2000, 1, 30)), "30 DAYS");  // base defaults to today
}

}  // namespace
}  // namespace kv
