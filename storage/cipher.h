// The 64-byte block cipher of enciphered data files and its key derivation.
//
//   OFFSET  SIZE  MEANING (one cipher block, and the key, as 16 little-endian words)
//   0       4     word 0
//   ...     ...   ...
//   60      4     word 15
//
// Enciphering runs i = 0..15: k = K[i], j = k & 15, then the bits selected by k are
// exchanged between words i and j and k is added to both (when j = i the word simply
// gets k added). Deciphering undoes the steps from i = 15 down to 0. The key is derived
// from the owner text: key byte (17 * i) mod 64 = (s[(i + 1) mod (n + 1)] + i) mod 256,
// where s[n] is the terminating zero byte; the 64 bytes are then enciphered twice with
// themselves as the key, each step reading the key word as changed so far.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv {

constexpr size_t kCipherBlockSize = 64;

struct CipherKey {
  std::array<uint32_t, 16> words{};
};

// The key bytes before the two enciphering passes (exposed for tests of the layout).
std::array<uint8_t, 64> CipherKeyMaterial(std::string_view owner);
// The key for an owner text, used byte for byte (case matters, nothing is trimmed).
CipherKey DeriveCipherKey(std::string_view owner);

// Enciphers / deciphers one 64-byte block in place.
void EncipherBlock(uint8_t* block, const CipherKey& key);
void DecipherBlock(uint8_t* block, const CipherKey& key);
// Every 64-byte block of a buffer whose length is a multiple of 64.
void EncipherBlocks(uint8_t* bytes, size_t length, const CipherKey& key);
void DecipherBlocks(uint8_t* bytes, size_t length, const CipherKey& key);

}  // namespace kv
