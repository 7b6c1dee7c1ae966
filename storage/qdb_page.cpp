// Page records in memory and the page codec; layout in qdb_page.h.
#include "storage/qdb_page.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "storage/qdb_compress.h"
#include "storage/qdb_format.h"

namespace kv::qdb {
namespace {

constexpr uint8_t kHasLength = 0x80;
constexpr uint8_t kHasKeyLength = 0x40;
constexpr size_t kMaxShared = 0x3F;

// The memory a page's records get when they outgrow it: a quarter more than they need,
// where the string's own growth would double it. Most pages in memory take one or two
// records before they are written and dropped, so doubling would leave each holding
// about twice its records' size.
size_t Room(size_t needed) {
  return needed + needed / 4;
}

// Compared eight bytes at a time: the first differing byte of two words is their lowest
// differing one on a little-endian machine, their highest on a big-endian one.
size_t CommonPrefix(std::string_view a, std::string_view b) {
  size_t n = std::min({a.size(), b.size(), kMaxShared});
  size_t i = 0;
  for (uint64_t x, y; i + 8 <= n; i += 8) {
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x == y) continue;
    if constexpr (std::endian::native == std::endian::little)
      return i + size_t(std::countr_zero(x ^ y)) / 8;
    else
      return i + size_t(std::countl_zero(x ^ y)) / 8;
  }
  while (i < n && a[i] == b[i])
    ++i;
  return i;
}

}  // namespace

size_t Page::LowerBound(std::string_view key) const {
  size_t lo = 0, hi = slots.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (Key(mid) < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

size_t Page::Route(std::string_view key) const {
  assert(!slots.empty());
  size_t lo = 0, hi = slots.size();  // first separator above key
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (Key(mid) <= key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo == 0 ? 0 : lo - 1;
}

void Page::Insert(size_t index, std::string_view key, std::string_view data, int32_t child) {
  assert(index <= slots.size());
  uint32_t at = index < slots.size() ? slots[index].offset : uint32_t(bytes.size());
  size_t length = key.size() + data.size();
  // `old` keeps the bytes that `key` and `data` may view until they are copied.
  std::string old;
  if (bytes.size() + length > bytes.capacity()) {
    old.swap(bytes);
    bytes.reserve(Room(old.size() + length));
    bytes = old;
  }
  bytes.insert(at, length, '\0');  // the tail moves once
  key.copy(bytes.data() + at, key.size());
  data.copy(bytes.data() + at + key.size(), data.size());
  for (size_t i = index; i < slots.size(); ++i)
    slots[i].offset += uint32_t(length);
  slots.insert(slots.begin() + index, PageSlot{at, uint16_t(key.size()), uint16_t(length), child});
  uncoded += RecordCost(length);
}

void Page::Erase(size_t index) {
  PageSlot gone = slots[index];
  bytes.erase(gone.offset, gone.length);
  slots.erase(slots.begin() + index);
  for (size_t i = index; i < slots.size(); ++i)
    slots[i].offset -= gone.length;
  uncoded -= RecordCost(gone.length);
}

void Page::ReplaceData(size_t index, std::string_view data) {
  const PageSlot& s = slots[index];
  assert(size_t(s.length - s.key_length) == data.size());
  bytes.replace(s.offset + s.key_length, data.size(), data);
}

void Page::MoveTail(size_t from, Page* to) {
  assert(to->level == level);
  if (from < slots.size()) {
    size_t moved = bytes.size() - slots[from].offset;
    if (to->bytes.size() + moved > to->bytes.capacity()) {
      std::string grown;
      grown.reserve(Room(to->bytes.size() + moved));
      grown = to->bytes;
      to->bytes.swap(grown);
    }
    to->slots.reserve(to->slots.size() + slots.size() - from);
  }
  for (size_t i = from; i < slots.size(); ++i)
    to->Insert(to->slots.size(), Key(i), Data(i), slots[i].child);
  if (from < slots.size()) {
    uint32_t cut = slots[from].offset;
    for (size_t i = from; i < slots.size(); ++i)
      uncoded -= RecordCost(slots[i].length);
    bytes.resize(cut);
    slots.resize(from);
    // The half that stays gives back the memory it no longer needs.
    if (bytes.capacity() > Room(cut) + cut / 4) {
      std::string kept;
      kept.reserve(Room(cut));
      kept = bytes;
      bytes.swap(kept);
    }
  }
}

bool Page::NeedsSplit() const {
  return uncoded > kMaxUncodedSize || (uncoded > kSplitUncodedSize && Count() > kSplitRecordCount);
}

void EncodePage(const Page& page, uint32_t home_offset, std::vector<uint8_t>* out) {
  size_t n = page.Count();
  size_t area_start = kPageHeaderSize + (page.level ? 4 * n : 0);
  // Each record takes at most its length plus 5 bytes (flag and both lengths), which is
  // what the uncoded size counts: the records are written in place into `out`, which is
  // sized once and is the uncompressed page.
  size_t bound = area_start;
  for (size_t i = 0; i < n; ++i)
    bound += page.slots[i].length + 5;
  out->resize(bound);
  uint8_t* const base = out->data();
  uint8_t* at = base + area_start;
  std::string_view previous;
  for (size_t i = 0; i < n; ++i) {
    std::string_view record = page.Record(i);
    size_t shared = CommonPrefix(previous, record);
    uint8_t flag = uint8_t(shared);
    bool first = i == 0;
    if (first || record.size() != previous.size()) flag |= kHasLength;
    if (first || page.slots[i].key_length != page.slots[i - 1].key_length) flag |= kHasKeyLength;
    *at++ = flag;
    if (flag & kHasLength) {
      PutLe16(at, uint16_t(record.size()));
      at += 2;
    }
    if (flag & kHasKeyLength) {
      PutLe16(at, page.slots[i].key_length);
      at += 2;
    }
    std::memcpy(at, record.data() + shared, record.size() - shared);
    at += record.size() - shared;
    previous = record;
  }
  uint32_t uncompressed = uint32_t(at - base);
  if (uncompressed > page.uncoded) InternalError(kLineEncodedTooLong);

  // The run code replaces the records only when it saves a block: it must end at least
  // one block before the uncompressed page's last block does, so a code that grows past
  // that point stops early.
  uint32_t stored = uncompressed;
  uint32_t blocks_end = RoundUpToBlock(uncompressed);
  if (blocks_end >= area_start + kBlockSize) {
    size_t limit = blocks_end - kBlockSize - area_start;
    thread_local std::vector<uint8_t> code;
    if (code.size() < limit) code.resize(limit);
    size_t size = CompressRuns(base + area_start, uncompressed - area_start, code.data(), limit);
    if (size != 0) {
      std::memcpy(base + area_start, code.data(), size);
      stored = uint32_t(area_start + size);
    }
  }
  if (RoundUpToBlock(stored) > kMaxPageSize) InternalError(kLinePageTooLarge);

  PutLe32(base, home_offset);
  PutLe16(base + 4, uint16_t(stored));
  PutLe16(base + 6, uint16_t(uncompressed));
  PutLe16(base + 8, uint16_t(page.uncoded));
  PutLe16(base + 10, uint16_t(n));
  base[12] = page.level;
  for (size_t i = 0; page.level && i < n; ++i)
    PutLe32(base + kPageHeaderSize + 4 * i, uint32_t(page.slots[i].child));
  out->resize(stored);
  out->resize(RoundUpToBlock(stored), kPadByte);
}

void DecodePage(const uint8_t* stored, size_t length, Page* page) {
  if (length < kBlockSize) InternalError(kLineStoredSizeMismatch);
  uint32_t stored_size = GetLe16(stored + 4);
  uint32_t uncompressed = GetLe16(stored + 6);
  uint32_t n = GetLe16(stored + 10);
  uint8_t level = stored[12];
  if (RoundUpToBlock(stored_size) != length || stored_size < kPageHeaderSize)
    InternalError(kLineStoredSizeMismatch);
  size_t area_start = kPageHeaderSize + (level ? 4 * size_t(n) : 0);
  if (area_start > stored_size || area_start > uncompressed || stored_size > uncompressed)
    InternalError(kLineDecodeMismatch);

  std::vector<uint8_t> expanded;
  const uint8_t* area = stored + area_start;
  size_t area_length = uncompressed - area_start;
  if (stored_size < uncompressed) {
    if (!ExpandRuns(area, stored_size - area_start, area_length, &expanded))
      InternalError(kLineDecodeMismatch);
    area = expanded.data();
  }

  page->level = level;
  page->bytes.clear();
  page->slots.clear();
  // The records' bytes, prefixes included, are what the uncoded size counts beyond the
  // header and 5 bytes per record (9 on inner pages).
  size_t overhead = kPageHeaderSize + size_t(n) * (level ? 9 : 5);
  size_t uncoded = GetLe16(stored + 8);
  page->bytes.reserve(std::max<size_t>(area_length, uncoded > overhead ? uncoded - overhead : 0));
  page->slots.reserve(n);
  page->uncoded = kPageHeaderSize;
  const uint8_t* p = area;
  const uint8_t* end = area + area_length;
  size_t length_prev = 0, key_length_prev = 0;
  std::string previous;
  std::string record;
  for (uint32_t i = 0; i < n; ++i) {
    if (p == end) InternalError(kLineDecodeMismatch);
    uint8_t flag = *p++;
    size_t shared = flag & kMaxShared;
    if (i == 0 && (flag & (kHasLength | kHasKeyLength)) != (kHasLength | kHasKeyLength))
      InternalError(kLineDecodeMismatch);
    if (flag & kHasLength) {
      if (end - p < 2) InternalError(kLineDecodeMismatch);
      length_prev = GetLe16(p);
      p += 2;
    }
    if (flag & kHasKeyLength) {
      if (end - p < 2) InternalError(kLineDecodeMismatch);
      key_length_prev = GetLe16(p);
      p += 2;
    }
    if (shared > previous.size() || shared > length_prev || key_length_prev > length_prev ||
        size_t(end - p) < length_prev - shared)
      InternalError(kLineDecodeMismatch);
    record.assign(previous, 0, shared);
    record.append(reinterpret_cast<const char*>(p), length_prev - shared);
    p += length_prev - shared;
    int32_t child = level ? int32_t(GetLe32(stored + kPageHeaderSize + 4 * i)) : 0;
    std::string_view view(record);
    page->Insert(i, view.substr(0, key_length_prev), view.substr(key_length_prev), child);
    previous.swap(record);
  }
  if (p != end) InternalError(kLineDecodeMismatch);
}

}  // namespace kv::qdb
