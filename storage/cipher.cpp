// The block cipher and key derivation; see cipher.h for the steps.
#include "storage/cipher.h"

#include <bit>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {
namespace {

void LoadWords(const uint8_t* bytes, uint32_t* words) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(words, bytes, kCipherBlockSize);
    return;
  }
  for (int i = 0; i < 16; ++i) {
    const uint8_t* p = bytes + 4 * i;
    words[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
}

void StoreWords(const uint32_t* words, uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes, words, kCipherBlockSize);
    return;
  }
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

#if defined(__SSE2__)
// Pages are ciphered eight blocks at a time: the steps are the same for every block of
// one key, so vector i holds word i of four blocks (two such sets, which the processor
// works on side by side) and each step works on all of them at once. A block's 16
// words are loaded as four vectors and turned into that order by 4 x 4 transposes, and
// back the same way. With x = (a ^ c) & k, the step's (c & k) | (a & ~k) is a ^ x and
// (a & k) | (c & ~k) is c ^ x.
constexpr size_t kLanes = 8;

struct Lanes {
  __m128i w[2][16];
};

void Transpose(__m128i& r0, __m128i& r1, __m128i& r2, __m128i& r3) {
  __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
  __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
  r0 = _mm_unpacklo_epi64(t0, t1);
  r1 = _mm_unpackhi_epi64(t0, t1);
  r2 = _mm_unpacklo_epi64(t2, t3);
  r3 = _mm_unpackhi_epi64(t2, t3);
}

// Four blocks at `bytes` into (or out of) word order; transposing is its own inverse.
void LoadFour(const uint8_t* bytes, __m128i* w) {
  for (int q = 0; q < 4; ++q) {
    __m128i r[4];
    for (int b = 0; b < 4; ++b)
      r[b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 64 * b + 16 * q));
    Transpose(r[0], r[1], r[2], r[3]);
    for (int t = 0; t < 4; ++t)
      w[4 * q + t] = r[t];
  }
}

void StoreFour(__m128i* w, uint8_t* bytes) {
  for (int q = 0; q < 4; ++q) {
    __m128i r[4] = {w[4 * q], w[4 * q + 1], w[4 * q + 2], w[4 * q + 3]};
    Transpose(r[0], r[1], r[2], r[3]);
    for (int b = 0; b < 4; ++b)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 64 * b + 16 * q), r[b]);
  }
}

void EncipherLanes(uint8_t* bytes, const CipherKey& key) {
  Lanes l;
  LoadFour(bytes, l.w[0]);
  LoadFour(bytes + 4 * kCipherBlockSize, l.w[1]);
  for (int i = 0; i < 16; ++i) {
    __m128i k = _mm_set1_epi32(int(key.words[i]));
    int j = key.words[i] & 15;
    for (auto& w : l.w) {
      __m128i a = w[i], c = w[j];
      __m128i x = _mm_and_si128(_mm_xor_si128(a, c), k);
      w[j] = _mm_add_epi32(_mm_xor_si128(a, x), k);
      w[i] = _mm_add_epi32(_mm_xor_si128(c, x), k);
    }
  }
  StoreFour(l.w[0], bytes);
  StoreFour(l.w[1], bytes + 4 * kCipherBlockSize);
}

void DecipherLanes(uint8_t* bytes, const CipherKey& key) {
  Lanes l;
  LoadFour(bytes, l.w[0]);
  LoadFour(bytes + 4 * kCipherBlockSize, l.w[1]);
  for (int i = 15; i >= 0; --i) {
    __m128i k = _mm_set1_epi32(int(key.words[i]));
    int j = key.words[i] & 15;
    for (auto& w : l.w) {
      __m128i x = _mm_sub_epi32(w[i], k), y = _mm_sub_epi32(w[j], k);
      __m128i z = _mm_and_si128(_mm_xor_si128(x, y), k);
      w[i] = _mm_xor_si128(y, z);
      w[j] = _mm_xor_si128(x, z);
    }
  }
  StoreFour(l.w[0], bytes);
  StoreFour(l.w[1], bytes + 4 * kCipherBlockSize);
}
#else
// Pages are ciphered several blocks at a time: the steps are the same for every block of
// one key, so the words of kLanes blocks are held side by side (word i of block b at
// [i][b]) and each step works on all of them at once.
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
#endif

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
