// The runtime's collation installed into the QDB key encoding, as start-up code does:
// case-insensitive STRING keys then sort as the runtime's string comparison sorts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "runtime/intl.h"
#include "runtime/string_compare.h"
#include "storage/collation.h"
#include "storage/qdb_keys.h"

namespace kv {
namespace {

class KeyCollationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/kv_keys_XXXXXX";
    dir_ = mkdtemp(dir_template);
  }
  void TearDown() override {
    SetKeyCollationTransform(nullptr);
    LoadNationalSettings("", "");
    std::filesystem::remove_all(dir_);
  }

  void LoadEnvironment(const std::string& text) {
    std::string path = dir_ + "/KVR32.ENV";
    std::ofstream(path, std::ios::binary) << text;
    LoadNationalSettings("", path);
    SetKeyCollationTransform(&KeyCollation);
  }

  static std::string Encode(const std::string& name) {
    const FieldDeclaration field{"U_:NAME", FieldType::kString, 0, 12};
    std::string padded = name;
    padded.resize(12, ' ');
    std::string out;
    qdb::EncodeComponent(field, padded, /*no_case=*/true, /*oem=*/false, false, &out);
    return out;
  }

  std::string dir_;
};

TEST_F(KeyCollationTest, CaseInsensitiveKeysFollowTheEnvironmentOrder) {
  LoadEnvironment(
      "ZPHCHARSET=WINDOWS\r\n"
      "ZPHCOLSEQ=\"A\xC4"
      "BCDEFGHIJKLMNO\xD6PQRSTU\xDCVWXYZ\"\r\n");
  std::vector<std::string> names = {"zebra", "\xD6l", "apfel", "Ofen", "\xE4rger", "Bach", "ofen2"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return Encode(a) < Encode(b); });
  std::vector<std::string> expected = {"apfel", "\xE4rger", "Bach", "Ofen",
                                       "ofen2", "\xD6l",    "zebra"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(Encode("\xE4RGER"), Encode("\xC4rger"));
}

TEST_F(KeyCollationTest, EncodedKeysAgreeWithTheComparison) {
  LoadEnvironment("ZPHCHARSET=WINDOWS\r\nZPHCOLSEQ=WINDOWS\r\nZPHDIGRAPH=\xDF=SS,\xC6=AE\r\n");
  const std::string alphabet = "aAeE\xE9\xC9zZ\xDF\xC6\xE6 19";
  std::mt19937 random(11);
  for (int i = 0; i < 5000; ++i) {
    std::string a, b;
    for (size_t n = random() % 6; n > 0; --n)
      a.push_back(alphabet[random() % alphabet.size()]);
    for (size_t n = random() % 6; n > 0; --n)
      b.push_back(alphabet[random() % alphabet.size()]);
    int by_key = Encode(a).compare(Encode(b));
    int by_compare = CompareStrings(a, b, true);
    ASSERT_EQ((by_key > 0) - (by_key < 0), (by_compare > 0) - (by_compare < 0))
        << "'" << a << "' '" << b << "'";
  }
}

// With no environment file (the tables a program starts with), case-insensitive keys and
// the runtime's comparison take one case table, accented letters included: what compares
// equal collides in a key, and keys sort as the comparison does.
TEST_F(KeyCollationTest, WithoutAnEnvironmentKeysAndComparisonsShareOneCaseTable) {
  LoadNationalSettings("", "");
  struct Case {
    const char *a, *b;
  } cases[] = {
      {"\xE9t\xE9", "\xC9T\xC9"},  // été, ÉTÉ
      {"\x9Cuvre", "\x8CUVRE"},    // œuvre, ŒUVRE
      {"\xFFves", "\x9FVES"},      // ÿves, ŸVES
      {"\xE9t\xE9", "ete"},        // accents still count
      {"\xD7", "\xF7"},            // ×, ÷: no letters
      {"stra\xDF"
       "e",
       "STRASSE"},  // ß has no upper case of its own
  };
  for (const Case& c : cases) {
    int by_key = Encode(c.a).compare(Encode(c.b));
    int by_compare = CompareStrings(c.a, c.b, true);
    EXPECT_EQ((by_key > 0) - (by_key < 0), (by_compare > 0) - (by_compare < 0))
        << c.a << " " << c.b;
    EXPECT_EQ(by_key == 0, StringsEqual(c.a, c.b, true)) << c.a << " " << c.b;
  }
  EXPECT_EQ(Encode("\xE9t\xE9"), Encode("\xC9T\xC9"));
  EXPECT_NE(Encode("\xE9t\xE9"), Encode("ETE"));
}

}  // namespace
}  // namespace kv
