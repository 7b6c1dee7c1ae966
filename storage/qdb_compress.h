// Run-length code of a page's record area, built from varints.
//
//   varint   little-endian base 128: seven bits per byte, low group first, bit 0x80 set
//            when another byte follows
//   code     { L (varint), L literal bytes, [R (varint): R more copies of the last
//            literal byte] } ... ending with a final literal group (possibly L = 0)
//
// Every maximal run of 4 or more equal bytes is coded as a run: its first byte ends the
// literal group before it and R is the run length minus 1. Shorter runs are literals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::qdb {

// Writes the code for `in` to `out`, which has room for `limit` bytes, and returns its
// size. 0 when `in` holds no run of 4 equal bytes (such an area is stored uncompressed)
// or when the code would take more than `limit` bytes; `out` then holds no code.
size_t CompressRuns(const uint8_t* in, size_t length, uint8_t* out, size_t limit);
// The most bytes the code for `length` bytes can take.
constexpr size_t MaxRunCodeSize(size_t length) {
  return length + length / 2048 + 10;
}
// Appends the code for `in` to `out`. False (and `out` unchanged) when `in` holds no run
// of 4 equal bytes.
bool CompressRuns(const uint8_t* in, size_t length, std::vector<uint8_t>* out);

// Expands a code that must yield exactly `expected` bytes and use all `length` input
// bytes. False when the code is malformed.
[[nodiscard]] bool ExpandRuns(const uint8_t* in, size_t length, size_t expected,
                              std::vector<uint8_t>* out);

}  // namespace kv::qdb
