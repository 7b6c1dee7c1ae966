// The varint run-length code; see qdb_compress.h.
//
// The coder first marks, for every byte, whether it equals the next one (one bit each, 16
// bytes per comparison with SSE2); a run of four starts where three such bits follow one
// another and ends at the first clear bit, which a few word operations find. The code is
// written straight into the caller's buffer, and a code that outgrows the room the
// caller gives stops there: the area stays uncompressed.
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

// Bit k of the pair bits (k < length - 1) is set exactly when in[k] == in[k + 1]; they
// are made 64 bytes at a time with SSE2, and the words run on, zero, two past the last
// bit, so that a run is never seen past the end.
void PairBits(const uint8_t* in, size_t length, std::vector<uint64_t>* bits) {
  bits->assign(length / 64 + 2, 0);
  uint64_t* words = bits->data();
  size_t k = 0;
#if defined(__SSE2__)
  auto pairs16 = [&](size_t at) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at + 1));
    return uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))));
  };
  for (; k + 65 <= length; k += 64)
    words[k / 64] =
        pairs16(k) | pairs16(k + 16) << 16 | pairs16(k + 32) << 32 | pairs16(k + 48) << 48;
  for (; k + 17 <= length; k += 16)
    words[k / 64] |= pairs16(k) << (k % 64);
#endif
  for (; k + 1 < length; ++k)
    words[k / 64] |= uint64_t(in[k] == in[k + 1]) << (k % 64);
}

// Bit k is set where a run of 4 equal bytes starts: pair bits k, k + 1 and k + 2.
uint64_t RunStarts(const uint64_t* words, size_t i) {
  uint64_t a = words[i], next = words[i + 1];
  return a & (a >> 1 | next << 63) & (a >> 2 | next << 62);
}

// Where the first run of 4 equal bytes at or after `pos` starts (`length` when there
// is none). A run found this way starts a group of equal bytes, since `pos` is 0 or
// follows the end of a run.
size_t NextRun(const uint64_t* words, size_t pos, size_t length) {
  size_t i = pos / 64;
  uint64_t starts = RunStarts(words, i) & (~uint64_t(0) << (pos % 64));
  while (starts == 0) {
    if (++i * 64 >= length) return length;
    starts = RunStarts(words, i);
  }
  return i * 64 + size_t(std::countr_zero(starts));
}

// The end of the group of equal bytes that starts at `run`: one past its first pair bit
// that is clear (the bits past the last pair are clear).
size_t RunEnd(const uint64_t* words, size_t run) {
  size_t i = run / 64;
  uint64_t clear = ~words[i] & (~uint64_t(0) << (run % 64));
  while (clear == 0)
    clear = ~words[++i];
  return i * 64 + size_t(std::countr_zero(clear)) + 1;
}

}  // namespace

size_t CompressRuns(const uint8_t* in, size_t length, uint8_t* out, size_t limit) {
  uint8_t* at = out;
  uint8_t* const end = out + limit;
  auto room = [&](size_t bytes) { return size_t(end - at) >= bytes; };
  thread_local std::vector<uint64_t> bits;
  PairBits(in, length, &bits);
  const uint64_t* words = bits.data();
  size_t literal_start = 0;
  bool any_run = false;
  for (size_t pos = NextRun(words, 0, length); pos < length; pos = NextRun(words, pos, length)) {
    size_t run_end = RunEnd(words, pos);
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
