// Data file constants, byte helpers and the 512-byte file header.
//
// File header, at file offset 0 (little-endian):
//   OFFSET  SIZE    MEANING
//   0       4       reserved, 0 (a header copy in the commit area reads as home offset 0)
//   4       2       header size, 512
//   6       4       commit start: file offset where the pages of the last commit begin
//   10      4       commit end: where they end; equal to commit start after every commit
//   14      4       magic "zQvR" (7A 51 76 52)
//   18      2       reserved, 0
//   20      4       last record number issued in the file
//   24      4       change counter, incremented by every commit
//   28      4       root page of the tree (block number)
//   32      60 x 4  region start of size classes 0..59, in blocks
//   272     60 x 4  region end of size classes 0..59, in blocks
//
// Page space is counted in 256-byte blocks; block b lies at file offset b * 256 + 512.
// A page of i blocks (1..59) lies in region i. Integers in page and file headers are
// little-endian; integers inside tree records are big-endian, so byte order is numeric.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "storage/qdb_internal_errors.h"

namespace kv::qdb {

constexpr uint32_t kHeaderSize = 512;
constexpr uint32_t kBlockSize = 256;
constexpr int kRegionCount = 60;
constexpr int kMaxPageBlocks = 59;
constexpr uint32_t kMaxPageSize = kMaxPageBlocks * kBlockSize;  // 15104
constexpr uint32_t kPageHeaderSize = 13;
constexpr uint32_t kMaxUncodedSize = 15094;   // split above this, and the record limit
constexpr uint32_t kSplitUncodedSize = 4096;  // split above this with more than ...
constexpr uint32_t kSplitRecordCount = 20;    // ... this many records
constexpr uint8_t kPadByte = 0xB0;
constexpr char kMagic[4] = {'z', 'Q', 'v', 'R'};

inline uint16_t GetLe16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t GetLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  // One store on a little-endian machine (a header copy takes 125 of them).
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
    return;
  }
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (8 * i));
}
inline uint32_t GetBe32(std::string_view s, size_t at = 0) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + at;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void AppendBe32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i)
    s.push_back(char(v >> (8 * i)));
}
inline void AppendBe16(std::string& s, uint16_t v) {
  s.push_back(char(v >> 8));
  s.push_back(char(v));
}

inline uint64_t BlockOffset(int32_t block) {
  return uint64_t(block) * kBlockSize + kHeaderSize;
}
inline uint32_t RoundUpToBlock(uint32_t n) {
  return (n + kBlockSize - 1) / kBlockSize * kBlockSize;
}

struct Header {
  uint32_t commit_start = 0;
  uint32_t commit_end = 0;
  uint32_t last_record = 0;
  uint32_t change_counter = 0;
  int32_t root = 0;
  std::array<uint32_t, kRegionCount> region_start{};
  std::array<uint32_t, kRegionCount> region_end{};

  // The size class whose region holds `block`, or 0 when none does.
  int ClassOf(int32_t block) const;
  // First block past the highest non-empty region (0 when every region is empty).
  uint32_t UsedEndBlock() const;
  uint64_t UsedEndOffset() const { return BlockOffset(int32_t(UsedEndBlock())); }
  // No page belongs to the file: it was never committed, or its first commit was undone
  // (the counter then grew, every region is empty). A root made in memory (a negative
  // block number) is a page.
  bool Empty() const;
  bool operator==(const Header&) const = default;
};

void EncodeHeader(const Header& header, uint8_t* out);  // 512 bytes
// False when the magic is missing.
[[nodiscard]] bool DecodeHeader(const uint8_t* bytes, Header* header);
// What is wrong with a header read from a file of `file_size` bytes, empty when nothing:
// the reserved fields and the header size, a commit area that does not lie in the file,
// regions that are not whole pages in class order or reach past the end of the file, a
// root outside its region, a file that was never committed but holds pages. Nothing in
// the file is read through a header before it passed this.
std::string HeaderFault(const uint8_t* bytes, uint64_t file_size);

}  // namespace kv::qdb
