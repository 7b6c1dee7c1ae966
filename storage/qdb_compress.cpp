// The varint run-length code; see qdb_compress.h.
//
// The coder looks for runs many bytes at a time: a byte that equals its neighbour marks
// a bit, and a run of four starts where three such bits follow one another (16 pairs per
// comparison with SSE2, 8 per 64-bit word without it). A run's length is measured 16
// (or 8) bytes at a time. The code is written straight into the caller's buffer, and a
// code that outgrows the room the caller gives stops there: the area stays uncompressed.
//
// Size: a run group takes varint(L) + L + varint(R) bytes for its L + R input bytes, and
// R >= 3 keeps varint(R) at least 2 below R, so a group grows only when L needs 3 varint
// bytes or more (L >= 16384). With the final group's varint, MaxRunCodeSize holds.
#include "storage/qdb_compress.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv::qdb {
namespace {

constexpr size_t kMinRun = 4;

size_t VarintSize(size_t v) {
  size_t n = 1;
  for (; v >= 0x80; v >>= 7)
    ++n;
  return n;
}

uint8_t* PutVarint(uint8_t* out, size_t v) {
  for (; v >= 0x80; v >>= 7)
    *out++ = uint8_t(v | 0x80);
  *out++ = uint8_t(v);
  return out;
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
// is none). A run found this way starts a group of equal bytes, since `pos` is 0 or
// follows the end of a run.
size_t NextRun(const uint8_t* in, size_t pos, size_t length) {
#if defined(__SSE2__)
  // Bit k of `same` is set exactly when in[pos + k] == in[pos + k + 1] (k < 32); a run of
  // four starts at k when bits k, k + 1 and k + 2 are set, which 30 values of k can show.
  for (; pos + 33 <= length; pos += 30) {
    auto pairs = [&](size_t at) {
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at + 1));
      return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
    };
    uint32_t same = pairs(pos) | pairs(pos + 16) << 16;
    uint32_t starts = same & (same >> 1) & (same >> 2) & 0x3FFFFFFFu;
    if (starts) return pos + size_t(std::countr_zero(starts));
  }
#else
  // Byte k of `same` has its top bit set exactly when in[pos + k] == in[pos + k + 1].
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
#endif
  for (; pos + kMinRun <= length; ++pos) {
    if (in[pos] == in[pos + 1] && in[pos] == in[pos + 2] && in[pos] == in[pos + 3]) return pos;
  }
  return length;
}

// The end of the group of bytes equal to in[pos], which starts a run of kMinRun.
size_t RunEnd(const uint8_t* in, size_t pos, size_t length) {
  size_t end = pos + kMinRun;
#if defined(__SSE2__)
  __m128i pattern = _mm_set1_epi8(char(in[pos]));
  for (; end + 16 <= length; end += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + end));
    uint32_t equal = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)));
    if (equal != 0xFFFF) return end + size_t(std::countr_one(equal));
  }
#else
  uint64_t pattern = 0x0101010101010101ull * in[pos];
  for (uint64_t word; end + 8 <= length; end += 8) {
    std::memcpy(&word, in + end, 8);
    if (word != pattern) break;
  }
#endif
  while (end < length && in[end] == in[pos])
    ++end;
  return end;
}

}  // namespace

size_t CompressRuns(const uint8_t* in, size_t length, uint8_t* out, size_t limit) {
  uint8_t* at = out;
  uint8_t* const end = out + limit;
  auto room = [&](size_t bytes) { return size_t(end - at) >= bytes; };
  size_t literal_start = 0;
  bool any_run = false;
  for (size_t pos = NextRun(in, 0, length); pos < length; pos = NextRun(in, pos, length)) {
    size_t run_end = RunEnd(in, pos, length);
    size_t literals = pos - literal_start + 1;
    size_t repeats = run_end - pos - 1;
    if (!room(VarintSize(literals) + literals + VarintSize(repeats))) return 0;
    at = PutVarint(at, literals);
    std::memcpy(at, in + literal_start, literals);
    at += literals;
    at = PutVarint(at, repeats);
    any_run = true;
    pos = literal_start = run_end;
  }
  size_t literals = length - literal_start;
  if (!any_run || !room(VarintSize(literals) + literals)) return 0;
  at = PutVarint(at, literals);
  std::memcpy(at, in + literal_start, literals);
  return size_t(at + literals - out);
}

bool CompressRuns(const uint8_t* in, size_t length, std::vector<uint8_t>* out) {
  size_t start = out->size();
  out->resize(start + MaxRunCodeSize(length));
  size_t size = CompressRuns(in, length, out->data() + start, MaxRunCodeSize(length));
  out->resize(start + size);
  return size != 0;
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
