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

namespace {

// Pages are ciphered several blocks at a time: the steps are the same for every block of
// one key, so the words of kLanes blocks are held side by side (word i of block b at
// [i][b]) and each step works on all of them at once, which the compiler turns into
// vector instructions.
constexpr size_t kLanes = 4;
using LaneWords = uint32_t[16][kLanes];

void LoadLanes(const uint8_t* bytes, LaneWords& w) {
  for (size_t b = 0; b < kLanes; ++b) {
    uint32_t words[16];
    LoadWords(bytes + b * kCipherBlockSize, words);
    for (int i = 0; i < 16; ++i)
      w[i][b] = words[i];
  }
}

void StoreLanes(const LaneWords& w, uint8_t* bytes) {
  for (size_t b = 0; b < kLanes; ++b) {
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
      words[i] = w[i][b];
    StoreWords(words, bytes + b * kCipherBlockSize);
  }
}

void EncipherLanes(uint8_t* bytes, const CipherKey& key) {
  LaneWords w;
  LoadLanes(bytes, w);
  for (int i = 0; i < 16; ++i) {
    uint32_t k = key.words[i];
    int j = k & 15;
    for (size_t b = 0; b < kLanes; ++b) {
      uint32_t a = w[i][b], c = w[j][b];
      w[j][b] = ((c & k) | (a & ~k)) + k;
      w[i][b] = ((a & k) | (c & ~k)) + k;
    }
  }
  StoreLanes(w, bytes);
}

void DecipherLanes(uint8_t* bytes, const CipherKey& key) {
  LaneWords w;
  LoadLanes(bytes, w);
  for (int i = 15; i >= 0; --i) {
    uint32_t k = key.words[i];
    int j = k & 15;
    for (size_t b = 0; b < kLanes; ++b) {
      uint32_t x = w[i][b] - k, y = w[j][b] - k;
      w[i][b] = (x & k) | (y & ~k);
      w[j][b] = (y & k) | (x & ~k);
    }
  }
  StoreLanes(w, bytes);
}

}  // namespace

void EncipherBlocks(uint8_t* bytes, size_t length, const CipherKey& key) {
  assert(length % kCipherBlockSize == 0);
  size_t at = 0;
  for (; at + kLanes * kCipherBlockSize <= length; at += kLanes * kCipherBlockSize)
    EncipherLanes(bytes + at, key);
  for (; at < length; at += kCipherBlockSize)
    EncipherBlock(bytes + at, key);
}

void DecipherBlocks(uint8_t* bytes, size_t length, const CipherKey& key) {
  assert(length % kCipherBlockSize == 0);
  size_t at = 0;
  for (; at + kLanes * kCipherBlockSize <= length; at += kLanes * kCipherBlockSize)
    DecipherLanes(bytes + at, key);
  for (; at < length; at += kCipherBlockSize)
    DecipherBlock(bytes + at, key);
}

}  // namespace kv
