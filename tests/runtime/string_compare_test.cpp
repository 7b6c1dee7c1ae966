// The runtime's string comparison over the character tables, and the key transform that
// must order fixed-size fields exactly as the comparison does.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/character_tables.h"
#include "runtime/string_compare.h"

namespace kv {
namespace {

class StringCompareTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCharacterTables(); }
  void TearDown() override { ResetCharacterTables(); }
};

int Sign(int x) {
  return (x > 0) - (x < 0);
}

// Built in: the Windows-1252 case table (accented letters included) and code order.
TEST_F(StringCompareTest, BuiltInOrderIsBlankPaddedCodeOrder) {
  struct Case {
    const char *a, *b;
    bool ignore_case;
    int expected;
  } cases[] = {
      {"abc", "abc   ", false, 0},
      {"", "   ", false, 0},
      {"ab", "abc", false, -1},
      {"Z", "a", false, -1},
      {"abc", "ABC", true, 0},
      {"abc", "ABD", true, -1},
      {"ab\t", "ab", false, -1},
      {"\xE9", "z", false, 1},
      {"\xE9", "\xC9", true, 0},
      {"\xE9", "\xC9", false, 1},
      {"\x9C\xFF", "\x8C\x9F", true, 0},
      {"\xD7", "\xF7", true, -1},
      {"a", "B", false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareStrings(c.a, c.b, c.ignore_case)), c.expected) << c.a << " " << c.b;
  }
  EXPECT_EQ(Upper("abc\xE9xyz\xDF\xF7"), "ABC\xC9XYZ\xDF\xF7");  // sharp s and ÷ stay
  EXPECT_EQ(Lower("ABC\xC9\xD7"), "abc\xE9\xD7");
  EXPECT_TRUE(IsUpperLetter('Q'));
  EXPECT_TRUE(IsUpperLetter(0xC9));
  EXPECT_FALSE(IsLetter(0xD7));
}

TEST_F(StringCompareTest, WindowsSetAndDictionaryOrder) {
  UseCharacterSet(CharacterSet::kWindows);
  UseDictionaryCollation();
  EXPECT_EQ(Upper("stra\xDF"
                  "e \xE9t\xE9 \x9C\xFF"),
            "STRA\xDF"
            "E \xC9T\xC9 \x8C\x9F");
  EXPECT_EQ(Lower("\xC0\xDE"), "\xE0\xFE");
  EXPECT_TRUE(IsLetter(0xE9));
  EXPECT_TRUE(IsLowerLetter(0xE9));
  // Dictionary order: punctuation < digits < letters, accents beside their base letter.
  std::vector<std::string> ascending = {" ", "!", "0", "9", "A",    "a",    "\xC1", "\xE1",
                                        "B", "b", "E", "e", "\xC9", "\xE9", "f",    "z"};
  for (size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(CompareStrings(ascending[i], ascending[i + 1]), 0)
        << i << ": '" << ascending[i] << "' '" << ascending[i + 1] << "'";
  }
  EXPECT_LT(CompareStrings("cote", "c\xF4te"), 0);
  EXPECT_LT(CompareStrings("c\xF4te", "cp"), 0);
}

TEST_F(StringCompareTest, ExplicitSequenceMovesItsCharactersAsOneBlock) {
  UseCollationSequence(
      "A\xC4"
      "BCDEFGHIJKLMNO\xD6PQRSTU\xDCVWXYZ");
  EXPECT_LT(CompareStrings("A", "\xC4"), 0);
  EXPECT_LT(CompareStrings("\xC4", "B"), 0);
  EXPECT_LT(CompareStrings("\xDC", "V"), 0);
  EXPECT_LT(CompareStrings("@", "A"), 0);  // unlisted characters keep their places
  EXPECT_LT(CompareStrings("Z", "["), 0);
  EXPECT_LT(CompareStrings("9", "\xC4"), 0);
  EXPECT_LT(CompareStrings("a", "\xE4"), 0);  // lower case is not listed: code order
  // Every weight is still used exactly once.
  std::vector<bool> seen(256, false);
  for (int c = 0; c < 256; ++c) {
    EXPECT_FALSE(seen[CollationWeight(static_cast<uint8_t>(c))]);
    seen[CollationWeight(static_cast<uint8_t>(c))] = true;
  }
}

TEST_F(StringCompareTest, DigraphsExpandBeforeComparing) {
  UseCharacterSet(CharacterSet::kWindows);
  SetDigraph(0xDF, "SS");
  SetDigraph(0xC6, "AE");
  EXPECT_EQ(CompareStrings("Stra\xDF"
                           "e",
                           "STRASSE", true),
            0);
  EXPECT_EQ(CompareStrings("\xC6on", "AEon"), 0);
  EXPECT_LT(CompareStrings("\xC6on", "AF"), 0);
  EXPECT_GT(CompareStrings("\xC6on", "AD"), 0);
}

TEST_F(StringCompareTest, CaseFoldingAndCollationCanBeExtended) {
  SetCasePair(0xD7, 0xF7);  // × and ÷, no letters in Windows-1252
  EXPECT_EQ(Upper("\xF7"), "\xD7");
  EXPECT_TRUE(IsLetter(0xF7));
  EXPECT_EQ(CompareStrings("\xF7t\xF7", "\xD7T\xD7", true), 0);
}

// Random fields over letters, accents, digraph characters and blanks: the transformed
// bytes compare with memcmp exactly as CompareStrings compares the fields.
TEST_F(StringCompareTest, KeyTransformOrdersAsTheComparison) {
  const std::string alphabet =
      "aAbBzZ \xDF\xE9\xC9\xC6\xE6"
      "09-";
  std::mt19937 random(7);
  auto field = [&](size_t size) {
    std::string s(size, ' ');
    size_t used = random() % (size / 2 + 1);
    for (size_t i = 0; i < used; ++i)
      s[i] = alphabet[random() % alphabet.size()];
    return s;
  };
  for (int setup = 0; setup < 3; ++setup) {
    ResetCharacterTables();
    if (setup >= 1) {
      UseCharacterSet(CharacterSet::kWindows);
      UseDictionaryCollation();
    }
    if (setup == 2) {
      SetDigraph(0xDF, "ss");
      SetDigraph(0xC6, "AE");
      SetDigraph(0xE6, "ae");
    }
    for (bool ignore_case : {false, true}) {
      for (int i = 0; i < 3000; ++i) {
        const size_t size = 16;
        std::string a = field(size), b = field(size);
        std::string ka = a, kb = b;
        CollationTransform(reinterpret_cast<uint8_t*>(ka.data()), size, ignore_case);
        CollationTransform(reinterpret_cast<uint8_t*>(kb.data()), size, ignore_case);
        ASSERT_EQ(Sign(std::memcmp(ka.data(), kb.data(), size)),
                  Sign(CompareStrings(a, b, ignore_case)))
            << "setup " << setup << " '" << a << "' '" << b << "'";
      }
    }
  }
}

TEST_F(StringCompareTest, KeyHookFormMatchesTheTransformOfUpperCasedFields) {
  UseCharacterSet(CharacterSet::kWindows);
  UseCollationSequence(
      "A\xC4"
      "BCDEFGHIJKLMNO\xD6PQRSTU\xDCVWXYZ");
  SetDigraph(0xDF, "SS");
  for (std::string field : {"\xC4rger    ",
                            "Stra\xDF"
                            "e    ",
                            "zebra     "}) {
    std::string expected = field;
    CollationTransform(reinterpret_cast<uint8_t*>(expected.data()), field.size(), true);
    std::string hooked = Upper(field);  // what the key encoding hands over
    KeyCollation(hooked.data(), hooked.size(), false);
    EXPECT_EQ(hooked, expected) << field;
    std::string oem_file = Upper(field);
    KeyCollation(oem_file.data(), oem_file.size(), true);
    EXPECT_EQ(oem_file, expected);
  }
}

TEST_F(StringCompareTest, OemConversions) {
  EXPECT_EQ(OemToWindows(0x82), 0xE9);  // e acute
  EXPECT_EQ(WindowsToOem(0xE9), 0x82);
  EXPECT_EQ(OemToWindows('A'), 'A');
  EXPECT_EQ(WindowsToOem(0x80), '?');  // the euro sign has no OEM form
  UseCharacterSet(CharacterSet::kOem);
  EXPECT_EQ(ToUpper(0x82), 0x90);  // e acute to E acute in the OEM set
  EXPECT_TRUE(IsLetter(0x82));
}

}  // namespace
}  // namespace kv
