// Date and time pictures: every layout, fills, separators, year windows, the settings-built
// layouts, and the round trips Format then Deformat.
#include <gtest/gtest.h>

#include <string>

#include "runtime/clock.h"
#include "runtime/dates.h"
#include "runtime/display_patterns.h"
#include "runtime/intl.h"
#include "runtime/picture.h"

namespace kv {
namespace {

// Pins the clock to 15 June 1997 10:30, so the year left out of an entry and the two-digit year
// windows are fixed. TearDown releases the pin.
class DateTimePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadNationalSettings("", "");
    PinClock(LocalDateTime{1997, 6, 15, 10, 30, 0, 0});
  }
  void TearDown() override { PinClock(std::nullopt); }
};

// Gives nullopt both when the picture does not compile and when the text is rejected, so a case
// cannot tell those two apart.
std::optional<double> Read(std::string_view text, const std::string& picture_text) {
  auto picture = CompilePicture(picture_text);
  if (!picture) return std::nullopt;
  return DeformatNumber(*picture, text);
}

// The tail of a picture changes its look: "@D1" shows a leading blank where "@D01" shows a zero,
// '-', '.' and '`' set the separator (' 1,01,97'), and '*' fills with stars. Day number 0 gives
// blanks of the full width, and an invalid day number gives '#' of the full width.
TEST_F(DateTimePictureTest, DateLayouts) {
  const double jan1 = DayNumber(1997, 1, 1);
  const double sep9 = DayNumber(2005, 9, 9);
  struct Case {
    double day;
    const char* picture;
    const char* expected;
  } cases[] = {
      {jan1, "@D1", " 1/01/97"},
      {jan1, "@D2", " 1/01/1997"},
      {jan1, "@D01", "01/01/97"},
      {jan1, "@D1-", " 1-01-97"},
      {jan1, "@D*1.", "*1.01.97"},
      {jan1, "@D_1`", " 1,01,97"},
      {jan1, "@D3", "Jan  1, 1997"},
      {sep9, "@D4", "September  9, 2005"},
      {jan1, "@D4", "January    1, 1997"},
      {jan1, "@D5", " 1/01/97"},
      {sep9, "@D6", " 9/09/2005"},
      {jan1, "@D7", " 1 Jan 97"},
      {sep9, "@D8-", " 9-Sep-2005"},
      {sep9, "@D9", "05/09/09"},
      {sep9, "@D10", "2005/09/09"},
      {sep9, "@D11", "050909"},
      {sep9, "@D12", "20050909"},
      {sep9, "@D13", " 9/05"},
      {sep9, "@D14", " 9/2005"},
      {sep9, "@D15", "05/09"},
      {sep9, "@D16", "2005/09"},
      {sep9, "@D17", "09/09/05"},            // "MM/dd/yy"
      {sep9, "@D18", "September 09, 2005"},  // weekday and its ", " left out
      {sep9, "@D17.", "09.09.05"},
      {0, "@D1", "        "},  // no date
      {3, "@D1", "########"},  // not a valid day number
      {kLastDayNumber + 1.0, "@D2", "##########"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFunction(c.day, c.picture), c.expected) << c.day << " " << c.picture;
  }
}

// Entry is lenient about digit groups, separators, month names and a missing year (1997, the
// pinned year). With the clock in 1997 the window of "@D1" turns 17 into 1917 and 16 into 2016;
// ">20" and "<10" move that window, as the last four cases show.
TEST_F(DateTimePictureTest, DateDeformatRules) {
  const int32_t jan5 = DayNumber(1997, 1, 5);
  struct Case {
    const char* text;
    const char* picture;
    std::optional<int32_t> expected;
  } cases[] = {
      {"1/5/97", "@D1", jan5},
      {"01/05/1997", "@D1", jan5},  // four digits where the layout has two
      {"1-5-97", "@D1", jan5},
      {"010597", "@D1", jan5},  // one group split by the layout
      {"10597", "@D1", jan5},   // the hidden leading zero left out
      {"01051997", "@D2", jan5},
      {"010597", "@D2", jan5},
      {"1/5", "@D1", jan5},  // year left out: this year
      {"5/1", "@D5", jan5},
      {"Jan 5, 1997", "@D3", jan5},
      {"january 5 1997", "@D3", jan5},
      {"5 JAN 97", "@D7", jan5},
      {"Sunday, January 05, 1997", "@D18", jan5},
      {"5 jan 97", "@D1", jan5},  // a month name is understood in any layout
      {"97/01/05", "@D9", jan5},
      {"970105", "@D11", jan5},
      {"1/97", "@D13", DayNumber(1997, 1, 1)},
      {"", "@D1", 0},
      {"   ", "@D1", 0},
      {"2/29/97", "@D1", std::nullopt},  // no such day
      {"13/01/97", "@D1", std::nullopt},
      {"1/5/97/3", "@D1", std::nullopt},
      {"15", "@D1", std::nullopt},
      {"1/5/197", "@D1", std::nullopt},
      {"1/5/2100", "@D2", std::nullopt},
      {"01/05", "@D9", std::nullopt},  // only a trailing year may be left out
      {"xyz", "@D1", std::nullopt},
      {"0105971", "@D1", std::nullopt},
      {"1/1/17", "@D1", DayNumber(1917, 1, 1)},
      {"1/1/16", "@D1", DayNumber(2016, 1, 1)},
      {"1/1/17", "@D1>20", DayNumber(2017, 1, 1)},  // up to 20 years ahead
      {"1/1/18", "@D1>20", DayNumber(1918, 1, 1)},
      {"1/1/87", "@D1<10", DayNumber(1987, 1, 1)},  // 10 years back
      {"1/1/86", "@D1<10", DayNumber(2086, 1, 1)},
  };
  // Checks that a value is present and, when it is, that it equals the expected one, so a rejected
  // text matches only a nullopt case.
  for (const Case& c : cases) {
    auto value = Read(c.text, c.picture);
    EXPECT_EQ(value.has_value(), c.expected.has_value()) << c.text << " " << c.picture;
    if (value && c.expected) {
      EXPECT_EQ(*value, *c.expected) << c.text << " " << c.picture;
    }
  }
}

// Format then Deformat over every valid day number: exact for four-digit years; for
// two-digit years the day comes back in the picture's 100-year window; month-and-year
// layouts come back as the first of the month.
TEST_F(DateTimePictureTest, EveryDateLayoutRoundTripsEveryDayNumber) {
  // Every valid day is formatted and read back through layouts 1 to 18, with and without a '-'
  // separator. For example, a day in 1916 shown by "@D1" as "16" comes back in 2016 under the
  // pinned clock.
  for (int layout = 1; layout <= 18; ++layout) {
    for (const char* suffix : {"", "-"}) {
      std::string text = "@D" + std::to_string(layout) + suffix;
      auto picture = CompilePicture(text);
      ASSERT_TRUE(picture.has_value()) << text;
      std::string codes = DateDisplayPattern(layout)->codes;
      // A layout has a four-digit year only if its codes contain "yyyy", and a day only if they
      // contain 'D' or 'd'. Month-and-year layouts have neither day code, so the day read back is
      // the 1st.
      bool two_digit_year = codes.find("yyyy") == std::string::npos;
      bool has_day = codes.find_first_of("Dd") != std::string::npos;
      for (int32_t day = kFirstDayNumber; day <= kLastDayNumber; ++day) {
        DateFields f = *DateOf(day);
        int32_t year = two_digit_year ? Expand2DigitYear(f.year % 100) : f.year;
        int32_t expected = DayNumber(year, f.month, has_day ? f.day : 1);
        if (expected < 0) expected = -1;  // 29 February of a year the window makes common
        std::string shown = FormatValue(*picture, day);
        auto back = DeformatNumber(*picture, shown);
        // value_or(-1) lets a rejected text match an expected value of -1.
        ASSERT_EQ(back.value_or(-1), expected) << text << " day " << day << " '" << shown << "'";
      }
    }
  }
}

// t is 09:05:07.99, and its hundredths never show. Layout 3 puts a blank in place of a leading
// hour zero, and "@T03" keeps the zero. The value 1 shows as 12:00AM, 0 shows blanks, and values
// out of range show '#'.
TEST_F(DateTimePictureTest, TimeLayouts) {
  const double t = TimeValue(9, 5, 7, 99);
  const double pm = TimeValue(13, 45, 0, 0);
  struct Case {
    double value;
    const char* picture;
    const char* expected;
  } cases[] = {
      {t, "@T1", "09:05"},       {t, "@T2", "0905"},
      {t, "@T3", " 9:05AM"},     {t, "@T4", "09:05:07"},
      {t, "@T5", "090507"},      {t, "@T6", " 9:05:07AM"},
      {pm, "@T3", " 1:45PM"},    {pm, "@T1", "13:45"},
      {1, "@T3", "12:00AM"},     {TimeValue(12, 0, 0, 0) * 1.0, "@T3", "12:00PM"},
      {t, "@T4.", "09.05.07"},   {t, "@T4_", "09 05 07"},
      {t, "@T1`", "09,05"},      {t, "@T03", "09:05AM"},
      {t, "@T*6", "*9:05:07AM"}, {t, "@T7", "09:05 AM"},
      {t, "@T8", "09:05:07 AM"}, {pm, "@T8-", "01-45-00 PM"},
      {0, "@T1", "     "},       {kLastTimeValue + 1.0, "@T1", "#####"},
      {-5, "@T4", "########"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFunction(c.value, c.picture), c.expected) << c.value << " " << c.picture;
  }
}

// A suffix switches to the 12-hour clock: "12:15 am" is 00:15:00.00, written as
// TimeValue(0,15,0,1) - 1 = 90001. Without a suffix the 24-hour clock is used, so "13:30 PM" is
// rejected. Typed midnight gives 1, while empty text gives 0 (no time).
TEST_F(DateTimePictureTest, TimeDeformatRules) {
  struct Case {
    const char* text;
    const char* picture;
    std::optional<int32_t> expected;
  } cases[] = {
      {"9:30", "@T1", TimeValue(9, 30, 0, 0)},
      {"930", "@T1", TimeValue(9, 30, 0, 0)},
      {"0930", "@T2", TimeValue(9, 30, 0, 0)},
      {"9", "@T1", TimeValue(9, 0, 0, 0)},
      {"9:30pm", "@T3", TimeValue(21, 30, 0, 0)},
      {"9:30 P", "@T3", TimeValue(21, 30, 0, 0)},
      {"12:15 am", "@T3", TimeValue(0, 15, 0, 1) - 1},
      {"12:15 PM", "@T1", TimeValue(12, 15, 0, 0)},
      {"21:30", "@T3", TimeValue(21, 30, 0, 0)},  // no suffix: the 24-hour clock
      {"13:30 PM", "@T3", std::nullopt},
      {"0:00", "@T1", 1},  // midnight typed is a time
      {"23:59:59", "@T4", TimeValue(23, 59, 59, 0)},
      {"235959", "@T5", TimeValue(23, 59, 59, 0)},
      {"12:30:15.50", "@T4", TimeValue(12, 30, 15, 50)},
      {"24:00", "@T1", std::nullopt},
      {"12:60", "@T1", std::nullopt},
      {"12:30 xm", "@T3", std::nullopt},
      {"1234567", "@T5", std::nullopt},
      {"", "@T1", 0},
      {":", "@T1", std::nullopt},
  };
  for (const Case& c : cases) {
    auto value = Read(c.text, c.picture);
    EXPECT_EQ(value.has_value(), c.expected.has_value()) << c.text << " " << c.picture;
    if (value && c.expected) {
      EXPECT_EQ(*value, *c.expected) << c.text << " " << c.picture;
    }
  }
}

// Format then Deformat at every second of a day, for every layout: the time comes back cut
// to what the layout shows (minutes or seconds).
TEST_F(DateTimePictureTest, EveryTimeLayoutRoundTripsADay) {
  // Samples each layout every 100 hundredths. The expected value is cut to the step the layout
  // shows: with t = 6101 the value is 6162, which gives 6001 (00:01:00) for a minutes-only layout
  // and 6101 (00:01:01) when seconds are shown.
  for (int layout = 1; layout <= 8; ++layout) {
    std::string text = "@T" + std::to_string(layout);
    auto picture = CompilePicture(text);
    ASSERT_TRUE(picture.has_value()) << text;
    bool seconds = DisplayPattern(*TimeDisplayPattern(layout)).codes.find('s') != std::string::npos;
    for (int32_t t = 1; t <= kLastTimeValue; t += 100) {
      // Adds (t / 100) % 100, so the hundredths part moves through 0 to 99 across the samples.
      int32_t value = t + (t / 100) % 100;  // vary the hundredths too
      int32_t step = seconds ? 100 : 6000;
      int32_t expected = 1 + (value - 1) / step * step;
      std::string shown = FormatValue(*picture, value);
      ASSERT_EQ(DeformatNumber(*picture, shown), expected)
          << text << " " << value << " '" << shown << "'";
    }
  }
}

// Date layouts run from 1 to 18 and time layouts from 1 to 8; outside those ranges there is no
// pattern. An uppercase letter such as the 'M' in "Mm" matches the blank shown for a leading zero,
// as in " 1/01/97".
TEST_F(DateTimePictureTest, DisplayPatternsForEntries) {
  EXPECT_EQ(DateDisplayPattern(1)->text, "Mm/dd/yy");
  EXPECT_EQ(DateDisplayPattern(4)->text, "NNNNNNNNN Dd, yyyy");
  EXPECT_EQ(DateDisplayPattern(17)->text, "mm/dd/yy");
  EXPECT_EQ(DateDisplayPattern(18)->text, "NNNNNNNNN dd, yyyy");
  EXPECT_EQ(TimeDisplayPattern(3)->text, "Hh:mmPP");
  EXPECT_EQ(TimeDisplayPattern(7)->text, "hh:mm PP");
  EXPECT_EQ(TimeDisplayPattern(8)->text, "hh:mm:ss PP");
  EXPECT_FALSE(DateDisplayPattern(0).has_value());
  EXPECT_FALSE(DateDisplayPattern(19).has_value());
  EXPECT_FALSE(TimeDisplayPattern(9).has_value());
}

// The text keeps the format's separators and quoted words, while the codes put '/' for a separator
// and '.' for each literal or blank character. The weekday and the text around it are dropped, and
// a single 'd' or 'M' becomes "Dd" or "Mm".
TEST_F(DateTimePictureTest, WindowsDateFormatsBecomeLayouts) {
  struct Case {
    const char* format;
    const char* text;
    const char* codes;
  } cases[] = {
      {"MM/dd/yy", "mm/dd/yy", "mm/dd/yy"},
      {"d.M.yyyy", "Dd.Mm.yyyy", "Dd/Mm/yyyy"},
      {"dddd, MMMM d, yyyy", "NNNNNNNNN Dd, yyyy", "NNNNNNNNN.Dd..yyyy"},
      {"d' de 'MMMM' de 'yyyy", "Dd de NNNNNNNNN de yyyy", "Dd....NNNNNNNNN....yyyy"},
      {"yyyy-MM-dd dddd", "yyyy-mm-dd", "yyyy/mm/dd"},
      {"dd MMM yy", "dd NNN yy", "dd.NNN.yy"},
      {"'It''s' yy", "It's yy", ".....yy"},
  };
  for (const Case& c : cases) {
    DisplayPattern pattern = DatePatternFromWindowsFormat(c.format);
    EXPECT_EQ(pattern.text, c.text) << c.format;
    EXPECT_EQ(pattern.codes, c.codes) << c.format;
  }
}

}  // namespace
}  // namespace kv
