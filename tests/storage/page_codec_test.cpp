#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "storage/qdb_compress.h"
#include "storage/qdb_format.h"
#include "storage/qdb_page.h"

namespace kv::qdb {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(RunCode, CodesEveryRunOfFourOrMoreAndNothingShorter) {
  struct Case {
    std::string in;
    std::vector<uint8_t> code;  // empty: stays uncompressed
  };
  const Case cases[] = {
      {"abcabc", {}},
      {"aaabbbccc", {}},  // runs of 3 are literals
      {"xaaaay", {2, 'x', 'a', 3, 1, 'y'}},
      {"aaaa", {1, 'a', 3, 0}},  // final empty literal group
      {"ab" + std::string(300, 'z'), {3, 'a', 'b', 'z', 0xAB, 0x02, 0}},  // R = 299, 2 bytes
      {"aaaabbbbb", {1, 'a', 3, 1, 'b', 4, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> code;
    bool compressed =
        CompressRuns(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), &code);
    EXPECT_EQ(compressed, !c.code.empty()) << c.in;
    EXPECT_EQ(code, c.code) << c.in;
    if (compressed) {
      std::vector<uint8_t> back;
      ASSERT_TRUE(ExpandRuns(code.data(), code.size(), c.in.size(), &back));
      EXPECT_EQ(back, Bytes(c.in));
    }
  }
}

// The code as the rules state it, one byte at a time: the coder must write exactly this
// (stored pages are canonical), however it looks for runs.
std::vector<uint8_t> ReferenceCode(const std::vector<uint8_t>& in) {
  auto varint = [](std::vector<uint8_t>& out, size_t v) {
    for (; v >= 0x80; v >>= 7)
      out.push_back(uint8_t(v | 0x80));
    out.push_back(uint8_t(v));
  };
  std::vector<uint8_t> out;
  size_t literal_start = 0, pos = 0;
  bool any_run = false;
  while (pos < in.size()) {
    size_t run = 1;
    while (pos + run < in.size() && in[pos + run] == in[pos])
      ++run;
    if (run >= 4) {
      any_run = true;
      varint(out, pos - literal_start + 1);
      out.insert(out.end(), in.begin() + long(literal_start), in.begin() + long(pos) + 1);
      varint(out, run - 1);
      literal_start = pos + run;
    }
    pos += run;
  }
  if (!any_run) return {};
  varint(out, in.size() - literal_start);
  out.insert(out.end(), in.begin() + long(literal_start), in.end());
  return out;
}

TEST(RunCode, ExpandsRandomAreasBackAndRejectsBrokenCodes) {
  std::mt19937 random(3);
  for (int round = 0; round < 1500; ++round) {
    // Few symbols and short groups make runs at every offset; many symbols make long
    // stretches of literals between them.
    int symbols = round % 3 == 0 ? 4 : round % 3 == 1 ? 64 : 256;
    int group = round % 3 == 2 ? 3 : 9;
    std::vector<uint8_t> in;
    size_t size = random() % 2000 + 1;
    while (in.size() < size) {
      uint8_t b = uint8_t(random() % symbols);
      in.insert(in.end(), random() % group + 1, b);
    }
    std::vector<uint8_t> code, back;
    bool compressed = CompressRuns(in.data(), in.size(), &code);
    ASSERT_EQ(code, ReferenceCode(in)) << "round " << round;
    if (!compressed) continue;
    ASSERT_TRUE(ExpandRuns(code.data(), code.size(), in.size(), &back));
    ASSERT_EQ(back, in);
    // Too short an expectation, or a cut code, is refused.
    EXPECT_FALSE(ExpandRuns(code.data(), code.size(), in.size() - 1, &back));
    EXPECT_FALSE(ExpandRuns(code.data(), code.size() - 1, in.size(), &back));
  }
}

Page LeafOf(std::initializer_list<std::pair<std::string, std::string>> records) {
  Page page;
  for (auto& [key, data] : records)
    page.Insert(page.Count(), key, data);
  return page;
}

// A leaf of two records, coded by hand:
//   "ABC" -> "xy"   flag C0, length 5, key length 3, "ABCxy"
//   "ABD" -> "xy"   shares "AB" with the previous record, same lengths: flag 02, "Dxy"
// Record area 10 + 4 = 14 bytes; uncompressed size 27; uncoded 13 + 10 + 10 = 33.
TEST(PageCoder, WritesAHandCodedLeaf) {
  Page page = LeafOf({{"ABC", "xy"}, {"ABD", "xy"}});
  std::vector<uint8_t> stored;
  EncodePage(page, 0x300, &stored);
  std::vector<uint8_t> expected = {0x00, 0x03, 0x00, 0x00,  // home offset 0x300 (block 1)
                                   27,   0,                 // stored size
                                   27,   0,                 // uncompressed size
                                   33,   0,                 // uncoded size
                                   2,    0,                 // records
                                   0,                       // level
                                   0xC0, 5,    0,    3,    0,
                                   'A',  'B',  'C',  'x',  'y',  // first record
                                   0x02, 'D',  'x',  'y'};       // second record
  expected.resize(256, 0xB0);
  EXPECT_EQ(stored, expected);

  Page back;
  DecodePage(stored.data(), stored.size(), &back);
  ASSERT_EQ(back.Count(), 2u);
  EXPECT_EQ(back.Key(1), "ABD");
  EXPECT_EQ(back.Data(1), "xy");
  EXPECT_EQ(back.uncoded, 33u);
}

// An inner page carries its child list after the header; the prefix shared with the
// previous record is capped at 63 bytes.
TEST(PageCoder, RoundTripsInnerPagesAndLongPrefixes) {
  Page inner;
  inner.level = 2;
  std::string long_key(100, 'k');
  inner.Insert(0, long_key + "1", {}, 7);
  inner.Insert(1, long_key + "2", {}, 1234567);
  std::vector<uint8_t> stored;
  EncodePage(inner, 512, &stored);
  EXPECT_EQ(GetLe32(stored.data() + 13), 7u);
  EXPECT_EQ(GetLe32(stored.data() + 17), 1234567u);
  Page back;
  DecodePage(stored.data(), stored.size(), &back);
  EXPECT_EQ(back.level, 2);
  EXPECT_EQ(back.Key(1), long_key + "2");
  EXPECT_EQ(back.slots[1].child, 1234567);
}

TEST(PageCoder, CompressesOnlyWhenABlockIsSaved) {
  // 600 equal bytes: compressed to a few bytes, one block instead of three.
  Page runs = LeafOf({{"K", std::string(600, ' ')}});
  std::vector<uint8_t> stored;
  EncodePage(runs, 512, &stored);
  EXPECT_EQ(stored.size(), 256u);
  EXPECT_LT(GetLe16(stored.data() + 4), GetLe16(stored.data() + 6));
  Page back;
  DecodePage(stored.data(), stored.size(), &back);
  EXPECT_EQ(back.Data(0), std::string(600, ' '));

  // A run that saves bytes but not a block: stored uncompressed.
  Page small = LeafOf({{"K", "abcdefgh" + std::string(8, '-')}});
  EncodePage(small, 512, &stored);
  EXPECT_EQ(GetLe16(stored.data() + 4), GetLe16(stored.data() + 6));

  // No run of four at all: uncompressed.
  std::string mixed;
  for (int i = 0; i < 700; ++i)
    mixed.push_back(char('a' + i % 7));
  Page none = LeafOf({{"K", mixed}});
  EncodePage(none, 512, &stored);
  EXPECT_EQ(GetLe16(stored.data() + 4), GetLe16(stored.data() + 6));
  EXPECT_EQ(stored.size(), 768u);
}

// The stored page as the rules state it, one byte at a time: records prefix-coded, the
// record area replaced by its run code only when that saves a block, padded with 0xB0.
std::vector<uint8_t> ReferencePage(const Page& page, uint32_t home_offset) {
  size_t n = page.Count();
  std::vector<uint8_t> head(kPageHeaderSize + (page.level ? 4 * n : 0));
  std::vector<uint8_t> area;
  auto le16 = [&](size_t v) {
    area.push_back(uint8_t(v));
    area.push_back(uint8_t(v >> 8));
  };
  for (size_t i = 0; i < n; ++i) {
    std::string_view record = page.Record(i);
    size_t shared = 0;
    if (i > 0) {
      std::string_view previous = page.Record(i - 1);
      while (shared < 63 && shared < record.size() && shared < previous.size() &&
             record[shared] == previous[shared])
        ++shared;
    }
    bool length = i == 0 || record.size() != page.Record(i - 1).size();
    bool key_length = i == 0 || page.slots[i].key_length != page.slots[i - 1].key_length;
    area.push_back(uint8_t(shared | (length ? 0x80 : 0) | (key_length ? 0x40 : 0)));
    if (length) le16(record.size());
    if (key_length) le16(page.slots[i].key_length);
    area.insert(area.end(), record.begin() + long(shared), record.end());
  }
  size_t uncompressed = head.size() + area.size();
  std::vector<uint8_t> code = ReferenceCode(area);
  bool compressed = !code.empty() && RoundUpToBlock(uint32_t(head.size() + code.size())) <
                                         RoundUpToBlock(uint32_t(uncompressed));
  std::vector<uint8_t> out = head;
  out.insert(out.end(), compressed ? code.begin() : area.begin(),
             compressed ? code.end() : area.end());
  PutLe32(out.data(), home_offset);
  PutLe16(out.data() + 4, uint16_t(out.size()));
  PutLe16(out.data() + 6, uint16_t(uncompressed));
  PutLe16(out.data() + 8, uint16_t(page.uncoded));
  PutLe16(out.data() + 10, uint16_t(n));
  out[12] = page.level;
  for (size_t i = 0; page.level && i < n; ++i)
    PutLe32(out.data() + kPageHeaderSize + 4 * i, uint32_t(page.slots[i].child));
  out.resize(RoundUpToBlock(uint32_t(out.size())), kPadByte);
  return out;
}

// Varied pages, each coded as the rules state: keys that share from none to all of their
// first 63 bytes and beyond, data with runs of every length at every offset or none at
// all, inner pages with their child lists, and pages whose code ends right at a block
// boundary (the worst case of the choice between the two forms).
TEST(PageCoder, CodesVariedPagesByteForByteAsTheRulesState) {
  std::mt19937 random(11);
  int compressed = 0, plain = 0;
  for (int round = 0; round < 3000; ++round) {
    Page page;
    page.level = round % 5 == 0 ? uint8_t(1 + random() % 3) : 0;
    std::string key;
    int records = int(random() % 40) + 1;
    int symbols = round % 4 == 0 ? 3 : round % 4 == 1 ? 40 : 256;
    for (int r = 0; r < records && page.uncoded < 12000; ++r) {
      key.resize(std::min<size_t>(key.size(), random() % 90));  // shared prefix
      for (size_t extra = random() % 20 + 1; extra > 0; --extra)
        key.push_back(char('A' + random() % 4));
      std::string data;
      for (size_t size = page.level ? 0 : random() % 200; data.size() < size;)
        data.append(random() % 12 + 1, char(random() % symbols));
      page.Insert(page.Count(), key + char(r), data, int32_t(random()));
    }
    std::vector<uint8_t> stored;
    EncodePage(page, 512 + 256 * uint32_t(round), &stored);
    ASSERT_EQ(stored, ReferencePage(page, 512 + 256 * uint32_t(round))) << "round " << round;
    (GetLe16(stored.data() + 4) < GetLe16(stored.data() + 6) ? compressed : plain)++;
    Page back;
    DecodePage(stored.data(), stored.size(), &back);
    ASSERT_EQ(back.bytes, page.bytes) << "round " << round;
  }
  // Both forms were chosen often enough to matter.
  EXPECT_GT(compressed, 500);
  EXPECT_GT(plain, 500);
}

using PageCoderDeathTest = ::testing::Test;

TEST_F(PageCoderDeathTest, APageThatDoesNotDecodeToItsSizeIsAnInternalError) {
  Page page = LeafOf({{"ABC", "xy"}, {"ABD", "xy"}});
  std::vector<uint8_t> stored;
  EncodePage(page, 512, &stored);
  Page back;
  std::vector<uint8_t> longer = stored;
  PutLe16(longer.data() + 6, 28);  // uncompressed size one byte past the records
  PutLe16(longer.data() + 4, 28);
  EXPECT_EXIT(DecodePage(longer.data(), longer.size(), &back), ::testing::ExitedWithCode(2),
              "Internal error : qdbbt line 1602");
  std::vector<uint8_t> fewer = stored;
  PutLe16(fewer.data() + 10, 3);  // one record more than coded
  EXPECT_EXIT(DecodePage(fewer.data(), fewer.size(), &back), ::testing::ExitedWithCode(2),
              "Internal error : qdbbt line 1602");
  std::vector<uint8_t> big = stored;
  PutLe16(big.data() + 4, 300);  // stored size says two blocks, one was read
  EXPECT_EXIT(DecodePage(big.data(), big.size(), &back), ::testing::ExitedWithCode(2),
              "Internal error : qdbbt line 1477");
}

TEST_F(PageCoderDeathTest, APageOverTheLargestSizeIsAnInternalError) {
  std::mt19937 random(1);
  Page page;
  for (int i = 0; i < 4; ++i) {
    std::string data(4000, ' ');
    for (char& c : data)
      c = char('a' + random() % 26);
    page.Insert(page.Count(), std::string(1, char('a' + i)), data);
  }
  std::vector<uint8_t> stored;
  EXPECT_EXIT(EncodePage(page, 512, &stored), ::testing::ExitedWithCode(2),
              "Internal error : qdbbt line 1678");
}

}  // namespace
}  // namespace kv::qdb
