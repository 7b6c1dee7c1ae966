// CSV fields and the Windows-1252 to UTF-8 conversion with the byte that matters at every
// place of a machine word and past it: both look at eight bytes at a time.
#include <gtest/gtest.h>

#include "tools/csv.h"
#include "tools/windows1252.h"

namespace kv::tool {
namespace {

TEST(CsvTextTest, AFieldIsQuotedWhereverItsSpecialByteLies) {
  const std::string plain(20, 'a');
  EXPECT_EQ(CsvRecord({plain, "b"}), plain + ",b\r\n");
  for (size_t at = 0; at < plain.size(); ++at) {
    for (char special : {',', '"', '\r', '\n'}) {
      std::string field = plain;
      field[at] = special;
      std::string inside =
          special == '"' ? plain.substr(0, at) + "\"\"" + plain.substr(at + 1) : field;
      EXPECT_EQ(CsvRecord({field, "b"}), "\"" + inside + "\",b\r\n")
          << "byte " << int(special) << " at " << at;
    }
  }
}

TEST(CsvTextTest, AHighByteConvertsWhereverItLies) {
  const std::string plain(20, 'a');
  EXPECT_EQ(Windows1252ToUtf8(plain), plain);
  for (size_t at = 0; at < plain.size(); ++at) {
    std::string text = plain;
    text[at] = '\x80';  // the euro sign
    EXPECT_EQ(Windows1252ToUtf8(text), plain.substr(0, at) + "\xE2\x82\xAC" + plain.substr(at + 1))
        << "at " << at;
  }
}

}  // namespace
}  // namespace kv::tool
