// Tree pages in memory and their stored form.
//
// Page, as stored (after deciphering; integers little-endian):
//   OFFSET        SIZE   MEANING
//   0             4      the page's home file offset (block * 256 + 512)
//   4             2      stored size, header included (= uncompressed size when not
//                        compressed)
//   6             2      uncompressed size, header included
//   8             2      uncoded size: 13 + for each record its length + 5 (+ 4 on inner
//                        pages); never below the uncompressed size
//   10            2      record count n
//   12            1      level: 0 leaf, 1 and up inner
//   13            4 x n  inner pages only: child block number of each record
//   13 or 13+4n   rest   records, prefix-coded, run-length coded as a whole when that
//                        saves a 256-byte block
// The stored page is padded with 0xB0 to its next 256-byte boundary.
//
// Record coding: a flag byte; if flag & 0x80 a 16-bit record length; if flag & 0x40 a
// 16-bit key length; then the record's bytes from position s = flag & 0x3F on, its first
// s bytes being those of the previous record. A missing length is the previous record's;
// the first record of a page has both. A record's bytes are its key then its data.
//
// In memory a page keeps its records' bytes back to back in key order, with a slot per
// record (offset, lengths, child), so an insert or erase moves one small buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::qdb {

struct PageSlot {
  uint32_t offset;
  uint16_t key_length;
  uint16_t length;  // key plus data
  int32_t child;    // inner pages: the child's block number
};

struct Page {
  int32_t block = 0;  // home block; negative while provisional (not yet placed)
  uint8_t level = 0;
  bool dirty = false;
  std::string bytes;
  std::vector<PageSlot> slots;
  uint32_t uncoded = 13;
  // Page cache bookkeeping (qdb_cache.cpp): the last use, and the memory counted for it.
  uint64_t used = 0;
  size_t charged = 0;

  size_t Count() const { return slots.size(); }
  bool IsLeaf() const { return level == 0; }
  std::string_view Key(size_t i) const {
    return std::string_view(bytes).substr(slots[i].offset, slots[i].key_length);
  }
  std::string_view Data(size_t i) const {
    const PageSlot& s = slots[i];
    return std::string_view(bytes).substr(s.offset + s.key_length, s.length - s.key_length);
  }
  std::string_view Record(size_t i) const {
    return std::string_view(bytes).substr(slots[i].offset, slots[i].length);
  }
  // Uncoded size one record adds to this page.
  uint32_t RecordCost(size_t length) const { return uint32_t(length) + 5 + (level ? 4 : 0); }

  // First slot whose key is not below `key`.
  size_t LowerBound(std::string_view key) const;
  // Inner pages: the child to descend into for `key` (the last separator not above it,
  // or the first child when the key is below every separator).
  size_t Route(std::string_view key) const;

  void Insert(size_t index, std::string_view key, std::string_view data, int32_t child = 0);
  void Erase(size_t index);
  // Puts `data` in place of record `index`'s data, which has the same length.
  void ReplaceData(size_t index, std::string_view data);
  // Moves slots [from, end) to the end of `to` (a page of the same level).
  void MoveTail(size_t from, Page* to);
  bool NeedsSplit() const;
};

// Serializes `page` with `home_offset` into `out` (a whole number of 256-byte blocks).
void EncodePage(const Page& page, uint32_t home_offset, std::vector<uint8_t>* out);
// Decodes a stored page of `length` bytes (already deciphered) into `page` (records,
// level, uncoded size; block and dirty are left alone).
void DecodePage(const uint8_t* stored, size_t length, Page* page);

}  // namespace kv::qdb
