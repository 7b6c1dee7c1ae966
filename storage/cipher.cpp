// The block cipher and key derivation; see cipher.h for the steps.
#include "storage/cipher.h"

#include <cassert>

namespace kv {
namespace {

void LoadWords(const uint8_t* bytes, uint32_t* words) {
  for (int i = 0; i < 16; ++i) {
    const uint8_t* p = bytes + 4 * i;
    words[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
}

void StoreWords(const uint32_t* words, uint8_t* bytes) {
  for (int i = 0; i < 16; ++i) {
    uint8_t* p = bytes + 4 * i;
    p[0] = uint8_t(words[i]);
    p[1] = uint8_t(words[i] >> 8);
    p[2] = uint8_t(words[i] >> 16);
    p[3] = uint8_t(words[i] >> 24);
  }
}

// `key` may be the same memory as `data`: each step reads K[i] as changed so far.
void EncipherWords(uint32_t* data, const uint32_t* key) {
  for (int i = 0; i < 16; ++i) {
    uint32_t k = key[i];
    int j = k & 15;
    uint32_t a = data[i];
    uint32_t b = data[j];
    data[j] = ((b & k) | (a & ~k)) + k;
    data[i] = ((a & k) | (b & ~k)) + k;
  }
}

void DecipherWords(uint32_t* data, const uint32_t* key) {
  for (int i = 15; i >= 0; --i) {
    uint32_t k = key[i];
    int j = k & 15;
    uint32_t x = data[i] - k;
    uint32_t y = data[j] - k;
    data[i] = (x & k) | (y & ~k);
    data[j] = (y & k) | (x & ~k);
  }
}

}  // namespace

std::array<uint8_t, 64> CipherKeyMaterial(std::string_view owner) {
  std::array<uint8_t, 64> bytes{};
  size_t n = owner.size();
  for (size_t i = 0; i < 64; ++i) {
    size_t pos = (i + 1) % (n + 1);
    uint8_t c = pos < n ? uint8_t(owner[pos]) : 0;
    bytes[(17 * i) % 64] = uint8_t(c + i);
  }
  return bytes;
}

CipherKey DeriveCipherKey(std::string_view owner) {
  std::array<uint8_t, 64> bytes = CipherKeyMaterial(owner);
  CipherKey key;
  LoadWords(bytes.data(), key.words.data());
  EncipherWords(key.words.data(), key.words.data());
  EncipherWords(key.words.data(), key.words.data());
  return key;
}

void EncipherBlock(uint8_t* block, const CipherKey& key) {
  uint32_t words[16];
  LoadWords(block, words);
  EncipherWords(words, key.words.data());
  StoreWords(words, block);
}

void DecipherBlock(uint8_t* block, const CipherKey& key) {
  uint32_t words[16];
  LoadWords(block, words);
  DecipherWords(words, key.words.data());
  StoreWords(words, block);
}

void EncipherBlocks(uint8_t* bytes, size_t length, const CipherKey& key) {
  assert(length % kCipherBlockSize == 0);
  for (size_t at = 0; at < length; at += kCipherBlockSize)
    EncipherBlock(bytes + at, key);
}

void DecipherBlocks(uint8_t* bytes, size_t length, const CipherKey& key) {
  assert(length % kCipherBlockSize == 0);
  for (size_t at = 0; at < length; at += kCipherBlockSize)
    DecipherBlock(bytes + at, key);
}

}  // namespace kv
