// Pictures: compile rules, string, numeric, scientific, pattern and key-in formatting and
// reading back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/clock.h"
#include "runtime/intl.h"
#include "runtime/picture.h"

namespace kv {
namespace {

// Reloads the national settings before each test, so no test sees settings that another test
// loaded.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadNationalSettings("", ""); }
};

// Compiles the picture text on each call; an invalid picture formats as an empty string.
std::string Fmt(double value, const char* picture) {
  return FormatFunction(value, picture);
}

// Gives nullopt both when the picture does not compile and when the text does not read under it.
std::optional<double> Read(const char* text, const char* picture_text) {
  auto picture = CompilePicture(picture_text);
  if (!picture) return std::nullopt;
  return DeformatNumber(*picture, text);
}

// Each row gives a picture text, whether it compiles, and the length it reports. Pattern and
// key-in lengths count the characters between the two letters, so "###-##" gives 6 and "Page <<<#"
// gives 9. Date and time lengths follow the format number, as "@D1" giving 8.
TEST_F(PictureTest, CompileAcceptsAndRefuses) {
  struct Case {
    const char* text;
    bool valid;
    int length;
  } cases[] = {
      {"@s30", true, 30},
      {"s30", true, 30},
      {"@S1", true, 1},
      {"@S255", true, 255},
      {"@S0", false, 0},
      {"@S256", false, 0},
      {"@s30x", false, 0},
      {"@s30  ", true, 30},
      {"@s", false, 0},
      {"@", false, 0},
      {"", false, 0},
      {"@X5", false, 0},
      {"@n10B", true, 10},
      {"@N5.2", true, 5},
      {"@N-8.2", true, 8},
      {"@N0", false, 0},
      {"@N$3.2", false, 0},
      {"@N(5.2", false, 0},
      {"@N(8.2)", true, 8},
      {"@N-8.2-", false, 0},
      {"@N8)", false, 0},
      {"@N~EUR~10.2", true, 10},
      {"@N~~10", false, 0},
      {"@N~EUR10", false, 0},
      {"@N10.2~ kr~", true, 10},
      {"@N$10$", false, 0},
      {"@N256", false, 0},
      {"@D1", true, 8},
      {"@D01", true, 8},
      {"@D19", false, 0},
      {"@D0", false, 0},
      {"@D2", true, 10},
      {"@D4", true, 18},
      {"@D1<50", true, 8},
      {"@D1>100", false, 0},
      {"@D1-", true, 8},
      {"@D1x", false, 0},
      {"@T1", true, 5},
      {"@T9", false, 0},
      {"@T3", true, 7},
      {"@T4.", true, 8},
      {"@T4x", false, 0},
      {"@E7", true, 7},
      {"@E6", false, 0},
      {"@E12.4", true, 12},
      {"@E12.6", false, 0},
      {"@E16.7", true, 16},
      {"@E15.7", false, 0},
      {"@P###-##P", true, 6},
      {"@pPage <<<#p", true, 9},
      {"@P###p", false, 0},
      {"@P#", false, 0},
      {"@K##-@@K", true, 5},
      {"@K--K", false, 0},
  };
  // Length is compared only for pictures that compiled and were meant to.
  for (const Case& c : cases) {
    auto picture = CompilePicture(c.text);
    EXPECT_EQ(picture.has_value(), c.valid) << c.text;
    if (picture && c.valid) {
      EXPECT_EQ(picture->length, c.length) << c.text;
    }
  }
  // The text after '@' is limited to 255 characters.
  EXPECT_TRUE(CompilePicture("@P" + std::string(253, '#') + "P").has_value());
  // "P", then 253 '#', then "P" make exactly 255 characters after '@'; one more '#' makes 256, and
  // that picture is refused.
  EXPECT_FALSE(CompilePicture("@P" + std::string(254, '#') + "P").has_value());
  EXPECT_EQ(FormatFunction(5.0, "@S0"), "");  // an invalid picture formats as nothing
}

// A string picture cuts text to its width or pads it with blanks on the right. A number becomes
// text first. Reading back returns the text unchanged, blanks included.
TEST_F(PictureTest, StringPicturesCutOrPad) {
  EXPECT_EQ(FormatFunction("abcdefg", "@s5"), "abcde");
  EXPECT_EQ(FormatFunction("ab", "@s5"), "ab   ");
  EXPECT_EQ(FormatFunction(12.5, "@s6"), "12.5  ");
  EXPECT_EQ(DeformatFunction("  ab  ", "@s6"), "  ab  ");
}

// A value that does not fit fills the width with '#': 123.456 under "@N5.2" needs "123.46", six
// places in five. '_' alone drops the grouping, '`' swaps point and comma, '_' before the point
// groups with blanks, and a trailing '.' groups with dots. 'v' drops the point but keeps the
// places, so 12.345 under "@N6v2" shows "1235".
TEST_F(PictureTest, NumericFormatting) {
  struct Case {
    double value;
    const char* picture;
    const char* expected;
  } cases[] = {
      {123.456, "@N5.2", "#####"},
      {23.456, "@N5.2", "23.46"},
      {-12.5, "@N-8.2", "  -12.50"},
      {12.5, "@N-8.2", "   12.50"},
      {0, "@n10B", "          "},
      {0, "@n10", "         0"},
      {1234567, "@N10", " 1,234,567"},
      {12345678, "@N10", "12,345,678"},
      {123456789, "@N10", "##########"},
      {1234567, "@N_10", "   1234567"},
      {42, "@N05", "00042"},
      {42, "@N*6", "****42"},
      {1234, "@N*8", "***1,234"},
      {1234.5, "@N12`2", "    1.234,50"},
      {1234.5, "@N12_.2", "    1 234.50"},
      {1234567, "@N10.", " 1.234.567"},
      {1234.5, "@N$10.2", " $1,234.50"},
      {-1234.5, "@N$-10.2", "$-1,234.50"},
      {-1234.5, "@N(11.2)", " (1,234.50)"},
      {1234.5, "@N(11.2)", "  1,234.50 "},
      {-3, "@N8.2-", "   3.00-"},
      {3, "@N8.2-", "   3.00 "},
      {12.5, "@N10.2~ kr~", "  12.50 kr"},
      {12.5, "@N~EUR~10.2", "  EUR12.50"},
      {12.345, "@N6v2", "  1235"},
      {2.675, "@N6.2", "  2.68"},  // half up on the decimal digits, not the binary value
      {-2.675, "@N-7.2", "  -2.68"},
      {0.5, "@N5.2", " 0.50"},
      {0.5, "@N3.2", ".50"},
      {-0.001, "@N-6.2", "  0.00"},  // rounds to zero: no sign
      {99.996, "@N6.2", "100.00"},
      {999.996, "@N6.2", "######"},
      {-5, "@N5", "   -5"},  // no sign in the picture: the minus takes a free place
      {-12345, "@N5", "#####"},
      {-5, "@N05", "-0005"},
      {1e300, "@N10", "##########"},
      {NAN, "@N10", "##########"},
      {42, "@N-05", " 0042"},
      {-42, "@N-05", "-0042"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fmt(c.value, c.picture), c.expected) << c.value << " " << c.picture;
    // Whatever shows a value reads back as that value, rounded to the shown places.
    auto picture = CompilePicture(c.picture);
    std::string shown = FormatValue(*picture, c.value);
    // An overflowed field holds only '#' and carries no value to read back.
    if (shown.find('#') != std::string::npos) continue;
    // Under "@N5.2" the scale is 100, so 23.456 is expected back as round(2345.6) / 100 = 23.46. A
    // picture with no places has a scale of 1.
    double scale = std::pow(10, picture->number.places);
    auto back = DeformatNumber(*picture, shown);
    ASSERT_TRUE(back.has_value()) << c.picture << " '" << shown << "'";
    EXPECT_NEAR(*back, std::round(c.value * scale) / scale, 1e-9) << c.picture << " '" << shown;
  }
}

// Crosses each picture with each value and expects whatever fits to read back rounded to the
// picture's places; under "@N-9", 3.14 comes back as 3.
TEST_F(PictureTest, NumericPicturesReadBackTheirValues) {
  const char* pictures[] = {"@N-12.2",      "@N$-14.2", "@N(14.3)", "@N12`2-", "@N_12.2",
                            "@N012.2",      "@N*12.2",  "@N12_.2",  "@N10v2-", "@N~EUR~-14.2",
                            "@N14.2~ kr.~", "@N-10.",   "@N-10-.2", "@N-9",    "@N-15.4"};
  const double values[] = {0,      1,      -1,      0.5,        -0.25,    12.34,
                           -99.99, 1234.5, -1234.5, 99999.99,   -1000000, 3.14,
                           100000, -0.01,  7777.77, -123456.78, 0.05};
  for (const char* text : pictures) {
    auto picture = CompilePicture(text);
    ASSERT_TRUE(picture.has_value()) << text;
    for (double value : values) {
      std::string shown = FormatValue(*picture, value);
      if (shown.find('#') != std::string::npos) continue;  // too wide for this picture
      double expected = std::round(value * std::pow(10, picture->number.places)) /
                        std::pow(10, picture->number.places);
      auto back = DeformatNumber(*picture, shown);
      ASSERT_TRUE(back.has_value()) << text << " '" << shown << "'";
      EXPECT_NEAR(*back, expected, 1e-9) << text << " '" << shown << "'";
    }
  }
}

// Reading accepts text with or without the layout. Grouping, currency and fill may be left out, a
// leading minus works whatever the picture's sign style, and empty or blank text reads as 0. With
// "@N10v2" a written point is kept, while bare digits take the implied places, so "1250" is 12.5.
// Under "@N-12-" the inner hyphens group digits.
TEST_F(PictureTest, NumericDeformatRules) {
  struct Case {
    const char* text;
    const char* picture;
    std::optional<double> expected;
  } cases[] = {
      {"1,234.50", "@N10.2", 1234.5},
      {"1234.5", "@N10.2", 1234.5},
      {"-12", "@N10.2", -12},
      {"(12.00)", "@N(10.2)", -12},
      {"12-", "@N10.2-", -12},
      {"1.234,5", "@N10`2", 1234.5},
      {"$1,000", "@N$10", 1000},
      {"12.5", "@N10v2", 12.5},
      {"1250", "@N10v2", 12.5},
      {"", "@N10.2", 0},
      {"   ", "@N10.2", 0},
      {"12abc", "@N10.2", std::nullopt},
      {"1.2.3", "@N10.2", std::nullopt},
      {".", "@N10.2", std::nullopt},
      {"1-234-567", "@N-12-", 1234567},
      {"-1-234", "@N-12-", -1234},
      {"***12.50", "@N*10.2", 12.5},
  };
  for (const Case& c : cases) {
    auto value = Read(c.text, c.picture);
    EXPECT_EQ(value.has_value(), c.expected.has_value()) << c.text << " " << c.picture;
    if (value && c.expected) {
      EXPECT_DOUBLE_EQ(*value, *c.expected) << c.text << " " << c.picture;
    }
  }
  // The text result has no trailing zeros, and unreadable text gives "0" rather than a failure.
  EXPECT_EQ(DeformatFunction("1,234.50", "@N10.2"), "1234.5");
  EXPECT_EQ(DeformatFunction("xyz", "@N10.2"), "0");
}

// Rounding can carry into the exponent: 9.99999 at two places is 10.00, which is shown as
// 1.00e+01. A three-digit exponent needs its own place, so "-1.00e+300" overflows width 9. '_'
// groups the decimals in threes, which gives -9.87e-100 seventeen characters for sixteen places.
TEST_F(PictureTest, ScientificLayout) {
  struct Case {
    double value;
    const char* picture;
    const char* expected;
  } cases[] = {
      {12345.678, "@E12.4", "  1.2346e+04"},
      {-12345.678, "@E12.4", " -1.2346e+04"},
      {0.00012, "@E10.2", "  1.20e-04"},
      {0, "@E10.2", "  0.00e+00"},
      {0, "@E10.2B", "          "},
      {9.99999, "@E10.2", "  1.00e+01"},
      {1.5, "@E10`2", "  1,50e+00"},
      {1.5, "@E10v2", "   150e+00"},
      {1234567.891, "@E16_.7", " 1.234 567 9e+06"},
      {1e300, "@E10.2", " 1.00e+300"},
      {-1e300, "@E9.2", "#########"},
      {-9.87e-100, "@E16_.7", "################"},
      {123, "@E7", "  1e+02"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fmt(c.value, c.picture), c.expected) << c.value << " " << c.picture;
  }
  for (const char* text : {"@E12.4", "@E10`2", "@E10v2", "@E16_.7", "@E16..7"}) {
    auto picture = CompilePicture(text);
    if (std::string(text) == "@E16..7") {
      EXPECT_FALSE(picture.has_value());  // grouping and point would be the same character
      continue;
    }
    ASSERT_TRUE(picture.has_value()) << text;
    for (double value : {0.0, 1.0, -2.5, 12345.678, 0.000123, -9.87e-100}) {
      std::string shown = FormatValue(*picture, value);
      if (shown.find('#') != std::string::npos) continue;  // a three-digit exponent too many
      auto back = DeformatNumber(*picture, shown);
      ASSERT_TRUE(back.has_value()) << text << " " << value;
      // The tolerance is one unit of the last shown place, scaled to the value. 12345.678 under
      // "@E12.4" shows 1.2346e+04, off by 0.322, which is within 1.2345678. The added 1e-300 keeps
      // the bound above zero for the value 0.
      double tolerance = std::fabs(value) * std::pow(10, -picture->number.places) + 1e-300;
      EXPECT_NEAR(*back, value, tolerance) << text << " " << value;
    }
  }
  EXPECT_FALSE(Read("1.2x", "@E12.4").has_value());
}

// '#' is a digit that keeps leading zeros, '<' is one that stays blank while leading, and other
// characters are copied. A comma between '<' places goes blank with the digits before it. Values
// round to whole numbers (12.6 shows 13). A minus takes a free '<' place, so -1234 needs five
// places in four.
TEST_F(PictureTest, PatternPictures) {
  struct Case {
    double value;
    const char* picture;
    const char* expected;
  } cases[] = {
      {12, "pPage <<<#p", "Page   12"},
      {0, "pPage <<<#p", "Page    0"},
      {12345, "pPage <<<#p", "#########"},
      {5551234567.0, "@P(###)###-####P", "(555)123-4567"},
      {1234567, "@P(###)###-####P", "(000)123-4567"},
      {1234, "@P<<<,<<#P", "  1,234"},
      {12, "@P<<<,<<#P", "     12"},
      {-12, "@P<<<#P", " -12"},
      {-1234, "@P<<<#P", "####"},
      {12.6, "@P<<<#P", "  13"},
      {0, "@P<<<#PB", "    "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fmt(c.value, c.picture), c.expected) << c.value << " " << c.picture;
  }
  for (const char* text : {"pPage <<<#p", "@P(###)###-####P", "@P<<<,<<#P", "@P<<<#P"}) {
    auto picture = CompilePicture(text);
    ASSERT_TRUE(picture.has_value());
    for (double value : {0.0, 7.0, 12.0, 999.0, -5.0}) {
      std::string shown = FormatValue(*picture, value);
      if (shown.find('#') != std::string::npos) continue;
      EXPECT_EQ(DeformatNumber(*picture, shown), value) << text << " '" << shown << "'";
    }
  }
  EXPECT_EQ(Read("555-123-4567", "@P(###)###-####P"), 5551234567.0);  // typed without layout
  // A letter in a digit place refuses the whole text.
  EXPECT_FALSE(Read("(555)12x-4567", "@P(###)###-####P").has_value());
}

// '#' takes a digit, '^' takes a letter made upper case, '@' keeps "b" as typed, and formatting
// places the '-'; short input leaves blanks. Reading accepts the text with or without the literal,
// and refuses a letter for '#', a digit for '^', or extra characters.
TEST_F(PictureTest, KeyInPictures) {
  auto picture = CompilePicture("@K##-^@K");
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(FormatValue(*picture, "12ab"), "12-Ab");
  EXPECT_EQ(FormatValue(*picture, "1"), "1 -  ");
  EXPECT_EQ(DeformatText(*picture, "12-Ab"), "12Ab");
  EXPECT_EQ(DeformatText(*picture, "12ab"), "12Ab");  // typed without the literal
  EXPECT_EQ(DeformatText(*picture, "1x-Ab"), std::nullopt);
  EXPECT_EQ(DeformatText(*picture, "12-3b"), std::nullopt);
  EXPECT_EQ(DeformatText(*picture, "12-Ab-9"), std::nullopt);
}

}  // namespace
}  // namespace kv
