// The scroll thumb's stops: the text generator over the built-in alphabet A..Z, as a table
// of low/high pairs; the numeric generator; and the thumb position a value gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/browse_steps.h"
#include "runtime/string_compare.h"

namespace kv {
namespace {

TEST(BrowseSteps, TextStopsSpreadBetweenLowAndHigh) {
  const struct {
    const char* case_name;
    std::string low, high;
    size_t width;
    const char *stop1, *stop2, *stop50, *stop99, *stop100;
  } cases[] = {
      // The alphabet: the upper-case letters of the Windows-1252 tables in code order,
      // A-Z, \x8A \x8C \x8E \x9F and \xC0-\xDE without \xD7 (n = 56).
      {"shared prefix", "SMITH", "SMYTHE", 30, "SMITH ", "SMI\x8E\xDEV", "SMQOK\xCA", "SMYJOU",
       "SMYTHE"},
      {"high shorter than the width: padded with the last letter", "A  ", "B", 3, "A  ", "AANI",
       "A\xDEVN", "B\xDD\xCD\x8C", "B\xDE\xDE"},
      {"characters outside the alphabet count 0", "a-1 zz", "z!9", 6, "A-1 ", "AOX\xC9", "MV\xD2H",
       "Y\xCE\xC6P", "Z!9\xDE"},
      {"low a prefix of high: digits 0 are blanks", "Ann     ", "Annabelle", 8, "Ann    ",
       "Ann  \xC7\xD6", "Ann \xC0M\xC4", "AnnAA\x8AI", "AnnABEL"},
      {"equal low and high, short of the width", "SAME      ", "SAME      ", 10, "SAME    ",
       "SAME \xC6\xC4\xCD", "SAME\x9FK\xCBU", "SAME\xDEWW\xCB", "SAME\xDE\xDE\xDE\xDE"},
      {"equal low and high filling the width", "ABCD", "ABCD", 4, "ABCD", "ABCD    ", "ABCD    ",
       "ABCD    ", "ABCD"},
      {"high cut to the width", "B", "DOROTHEA", 3, "B  ", "BAW\xC5", "CF\xDB\xDA", "DM\xD8\xD4",
       "DOR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.case_name);
    // Field values: blank-padded or cut to the field's width.
    std::string low = c.low, high = c.high;
    low.resize(c.width, ' ');
    high.resize(c.width, ' ');
    std::vector<std::string> stops = TextThumbStops(low, high, c.width);
    ASSERT_EQ(stops.size(), 100u);
    EXPECT_EQ(stops[0], c.stop1);
    EXPECT_EQ(stops[1], c.stop2);
    EXPECT_EQ(stops[49], c.stop50);
    EXPECT_EQ(stops[98], c.stop99);
    EXPECT_EQ(stops[99], c.stop100);
    for (size_t k = 1; k < stops.size(); ++k)
      EXPECT_LE(CompareStrings(stops[k - 1], stops[k], true), 0) << "stop " << k + 1;
  }
}

TEST(BrowseSteps, HighBelowLowGivesAFlatTable) {
  std::vector<std::string> stops = TextThumbStops("B", "A", 1);
  EXPECT_EQ(stops[0], "B");
  EXPECT_EQ(stops[50], "B   ");
  EXPECT_EQ(stops[99], "A");
}

TEST(BrowseSteps, NumericStopsAndThumbPositions) {
  std::vector<double> stops = NumericThumbStops(10, 1000);
  ASSERT_EQ(stops.size(), 100u);
  EXPECT_EQ(stops[0], 10);
  EXPECT_EQ(stops[49], 500);
  EXPECT_EQ(stops[99], 1000);
  EXPECT_EQ(ThumbForNumber(stops, 5), 0) << "at or below stop 1";
  EXPECT_EQ(ThumbForNumber(stops, 500), 50);
  EXPECT_EQ(ThumbForNumber(stops, 501), 51);
  EXPECT_EQ(ThumbForNumber(stops, 2000), 100);

  std::vector<std::string> text = TextThumbStops("SMITH ", "SMYTHE", 6);
  EXPECT_EQ(ThumbForText(text, "SMITH"), 0);
  EXPECT_EQ(ThumbForText(text, "smqok\xEA"), 50) << "letter case does not count";
  EXPECT_EQ(ThumbForText(text, "SMQOK\xCB"), 51);
  EXPECT_EQ(ThumbForText(text, "SMZ"), 100);
}

}  // namespace
}  // namespace kv
