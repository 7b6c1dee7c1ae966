// The varint run-length code; see qdb_compress.h.
#include "storage/qdb_compress.h"

#include <bit>
#include <cstring>

namespace kv::qdb {
namespace {

constexpr size_t kMinRun = 4;

void PutVarint(std::vector<uint8_t>* out, size_t v) {
  while (v >= 0x80) {
    out->push_back(uint8_t(v | 0x80));
    v >>= 7;
  }
  out->push_back(uint8_t(v));
}

bool GetVarint(const uint8_t*& p, const uint8_t* end, size_t* v) {
  size_t value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (p == end) return false;
    uint8_t b = *p++;
    value |= size_t(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      *v = value;
      return true;
    }
  }
  return false;
}

// Where the first run of kMinRun equal bytes at or after `pos` starts (`length` when there
// is none). Eight neighbouring pairs are compared at once: byte k of `same` has its top bit
// set exactly when in[pos + k] == in[pos + k + 1], and a run of four starts where three
// such pairs follow one another. A run found this way starts a group of equal bytes,
// since `pos` is 0 or follows the end of a run.
size_t NextRun(const uint8_t* in, size_t pos, size_t length) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  for (; pos + 9 <= length; pos += 6) {
    uint64_t a, b;
    std::memcpy(&a, in + pos, 8);
    std::memcpy(&b, in + pos + 1, 8);
    if constexpr (std::endian::native == std::endian::big) {
      a = __builtin_bswap64(a);
      b = __builtin_bswap64(b);
    }
    uint64_t differ = a ^ b;
    uint64_t same = ~(((differ & kLow7) + kLow7) | differ | kLow7);
    uint64_t starts = same & (same >> 8) & (same >> 16);  // pairs k, k + 1, k + 2
    if (starts) return pos + size_t(std::countr_zero(starts) / 8);
  }
  for (; pos + kMinRun <= length; ++pos) {
    if (in[pos] == in[pos + 1] && in[pos] == in[pos + 2] && in[pos] == in[pos + 3]) return pos;
  }
  return length;
}

// The end of the group of bytes equal to in[pos].
size_t RunEnd(const uint8_t* in, size_t pos, size_t length) {
  uint64_t pattern = 0x0101010101010101ull * in[pos];
  size_t end = pos + 1;
  for (uint64_t word; end + 8 <= length; end += 8) {
    std::memcpy(&word, in + end, 8);
    if (word != pattern) break;
  }
  while (end < length && in[end] == in[pos])
    ++end;
  return end;
}

}  // namespace

bool CompressRuns(const uint8_t* in, size_t length, std::vector<uint8_t>* out) {
  size_t start_size = out->size();
  size_t literal_start = 0;
  bool any_run = false;
  for (size_t pos = NextRun(in, 0, length); pos < length; pos = NextRun(in, pos, length)) {
    size_t end = RunEnd(in, pos, length);
    any_run = true;
    PutVarint(out, pos - literal_start + 1);
    out->insert(out->end(), in + literal_start, in + pos + 1);
    PutVarint(out, end - pos - 1);
    pos = literal_start = end;
  }
  if (!any_run) {
    out->resize(start_size);
    return false;
  }
  PutVarint(out, length - literal_start);
  out->insert(out->end(), in + literal_start, in + length);
  return true;
}

bool ExpandRuns(const uint8_t* in, size_t length, size_t expected, std::vector<uint8_t>* out) {
  const uint8_t* p = in;
  const uint8_t* end = in + length;
  out->clear();
  out->reserve(expected);
  while (true) {
    size_t literals;
    if (!GetVarint(p, end, &literals)) return false;
    if (literals > size_t(end - p) || literals > expected - out->size()) return false;
    out->insert(out->end(), p, p + literals);
    p += literals;
    if (out->size() == expected) break;
    size_t repeats;
    if (!GetVarint(p, end, &repeats) || out->empty()) return false;
    if (repeats > expected - out->size()) return false;
    out->insert(out->end(), repeats, out->back());
  }
  return p == end;
}

}  // namespace kv::qdb
