#include "storage/cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace kv {
namespace {

CipherKey KeyOf(std::initializer_list<uint32_t> words) {
  CipherKey key;
  size_t i = 0;
  for (uint32_t w : words)
    key.words[i++] = w;
  return key;
}

std::array<uint8_t, 64> BlockOfWords(const uint32_t (&words)[16]) {
  std::array<uint8_t, 64> block;
  for (int i = 0; i < 16; ++i)
    for (int b = 0; b < 4; ++b)
      block[4 * i + b] = uint8_t(words[i] >> (8 * b));
  return block;
}

TEST(Cipher, RoundTripsRandomBlocksAndKeys) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    CipherKey key;
    for (uint32_t& w : key.words) {
      w = random();
      // Every third key makes j = i in each step.
      if (round % 3 == 0) w = (w & ~15u) | uint32_t(&w - key.words.data());
    }
    std::array<uint8_t, 64> plain;
    for (uint8_t& b : plain)
      b = uint8_t(random());
    std::array<uint8_t, 64> block = plain;
    EncipherBlock(block.data(), key);
    EXPECT_NE(block, plain);
    DecipherBlock(block.data(), key);
    ASSERT_EQ(block, plain) << "round " << round;

    // A run of blocks (ciphered several at a time, the rest one by one) is each block
    // ciphered on its own.
    std::vector<uint8_t> run(64 * (round % 11 + 1));
    for (uint8_t& b : run)
      b = uint8_t(random());
    std::vector<uint8_t> each = run;
    for (size_t at = 0; at < each.size(); at += 64)
      EncipherBlock(each.data() + at, key);
    std::vector<uint8_t> together = run;
    EncipherBlocks(together.data(), together.size(), key);
    ASSERT_EQ(together, each) << "round " << round;
    DecipherBlocks(together.data(), together.size(), key);
    ASSERT_EQ(together, run) << "round " << round;
  }
}

// Hand-worked vectors. With K[i] = i every step has j = i and only adds k: D[i] + i.
// With a zero key every step i > 0 exchanges all bits of words 0 and i, rotating the
// block by one word: [0, 1, ..., 15] becomes [15, 0, 1, ..., 14].
TEST(Cipher, MatchesHandWorkedBlocks) {
  uint32_t counting[16];
  for (int i = 0; i < 16; ++i)
    counting[i] = uint32_t(i);
  CipherKey identity_steps = KeyOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  std::array<uint8_t, 64> block = BlockOfWords(counting);
  EncipherBlock(block.data(), identity_steps);
  uint32_t doubled[16];
  for (int i = 0; i < 16; ++i)
    doubled[i] = uint32_t(2 * i);
  EXPECT_EQ(block, BlockOfWords(doubled));

  block = BlockOfWords(counting);
  EncipherBlock(block.data(), CipherKey{});
  uint32_t rotated[16] = {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(block, BlockOfWords(rotated));

  // K[0] = 0x0F0F0F01 selects j = 1 and exchanges the bits of 0x0F0F0F01 between words
  // 0 and 1, adding k to both: 0x5A5A5A54 + k = 0x69696955 and 0xA5A5A5AB + k =
  // 0xB4B4B4AC; the zero steps that follow rotate the block by one word.
  uint32_t start[16] = {0xAAAAAAAA, 0x55555555};
  block = BlockOfWords(start);
  EncipherBlock(block.data(), KeyOf({0x0F0F0F01}));
  uint32_t expected[16] = {0, 0x69696955, 0xB4B4B4AC};
  EXPECT_EQ(block, BlockOfWords(expected));
}

TEST(Cipher, KeyMaterialTakesTheTextFromItsSecondCharacter) {
  // Empty text: every key byte is its step number.
  std::array<uint8_t, 64> empty = CipherKeyMaterial("");
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(empty[(17 * i) % 64], uint8_t(i)) << i;
  // One character: the zero byte first, then the character, alternately.
  std::array<uint8_t, 64> one = CipherKeyMaterial("A");
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(one[(17 * i) % 64], uint8_t((i % 2 == 0 ? 0 : 'A') + i)) << i;
  // "abc": b, c, 0, a, b, c, 0, a ...
  std::array<uint8_t, 64> abc = CipherKeyMaterial("abc");
  const uint8_t cycle[4] = {'b', 'c', 0, 'a'};
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(abc[(17 * i) % 64], uint8_t(cycle[i % 4] + i)) << i;
}

TEST(Cipher, DerivedKeyIsTheMaterialEncipheredTwiceWithItself) {
  // Recompute the two passes step by step, each step reading the key word as changed.
  std::array<uint8_t, 64> material = CipherKeyMaterial("KorbelQuintashDravenOlmst");
  uint32_t k[16];
  std::memcpy(k, material.data(), 64);  // little-endian host
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 16; ++i) {
      uint32_t key = k[i];
      int j = key & 15;
      uint32_t a = k[i], b = k[j];
      k[j] = ((b & key) | (a & ~key)) + key;
      k[i] = ((a & key) | (b & ~key)) + key;
    }
  }
  CipherKey derived = DeriveCipherKey("KorbelQuintashDravenOlmst");
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(derived.words[i], k[i]) << i;
  // Case matters and nothing is trimmed.
  EXPECT_NE(DeriveCipherKey("korbelQuintashDravenOlmst").words, derived.words);
  EXPECT_NE(DeriveCipherKey("KorbelQuintashDravenOlmst ").words, derived.words);
}

}  // namespace
}  // namespace kv
