// The runtime's random generator against values worked out by hand from its algorithm.
#include <gtest/gtest.h>

#include <set>

#include "runtime/clock.h"
#include "runtime/evaluator.h"
#include "runtime/random.h"

namespace kv {
namespace {

// Seed 1. The table is T[i] = x(i+1) >> 16 with x(0) = 1, x(n+1) = x(n) * 0xBB40E62D + 17
// (mod 2^32); the six words the first three draws use are
//   x(21) = 0x1D05FD1A  T[20] =  7429      x(52) = 0x278A45AD  T[51] = 10122
//   x(22) = 0xBFF2D9A3  T[21] = 49138      x(53) = 0xF827AD7A  T[52] = 63527
//   x(23) = 0x66F8B3B8  T[22] = 26360      x(54) = 0xC1551A83  T[53] = 49493
// With j = 54, k = 23 each draw first steps both down by one, then T[j] += T[k]:
//   1st: j 53, k 22: T[53] = 49493 + 26360 = 75853,  75853 & 0x7FFF = 10317
//   2nd: j 52, k 21: T[52] = 63527 + 49138 = 112665, & 0x7FFF = 14361
//   3rd: j 51, k 20: T[51] = 10122 + 7429 = 17551,   & 0x7FFF = 17551
// random(lo, hi) joins them: v = 10317 * 2^30 + 14361 * 2^15 + 17551 (mod 2^32)
//   = (10317 mod 4) * 2^30 + 470581248 + 17551 = 1073741824 + 470598799 = 1544340623.
constexpr uint32_t kFirstV = 1544340623u;

TEST(RandomTest, FirstDrawsAfterSeedingFollowTheTable) {
  SeedRandom(1);
  EXPECT_EQ(NextRandom15(), 10317u);
  EXPECT_EQ(NextRandom15(), 14361u);
  EXPECT_EQ(NextRandom15(), 17551u);
  SeedRandom(1);  // seeding starts over
  EXPECT_EQ(NextRandom15(), 10317u);
}

TEST(RandomTest, RangesMapTheJoinedValue) {
  struct Case {
    int32_t low, high, expected;
  };
  const Case cases[] = {
      {1, 6, 1 + static_cast<int32_t>(kFirstV % 6)},  // 1544340623 mod 6 = 5: 6
      {-5, 5, -5 + static_cast<int32_t>(kFirstV % 11)},
      {0, -1, static_cast<int32_t>(kFirstV)},  // m = 0: low + v
      {INT32_MIN, INT32_MAX, static_cast<int32_t>(0x80000000u + kFirstV)},
      {10, 2, static_cast<int32_t>(10u + kFirstV % static_cast<uint32_t>(2 - 10 + 1))},
  };
  for (const Case& c : cases) {
    SeedRandom(1);
    EXPECT_EQ(Random(c.low, c.high), c.expected) << c.low << ".." << c.high;
  }
  EXPECT_EQ(cases[0].expected, 6);
  SeedRandom(1);
  EXPECT_EQ(Random(7, 7), 7);
  EXPECT_EQ(NextRandom15(), 10317u);  // equal bounds draw nothing
}

TEST(RandomTest, RandomFunctionUsesTheSameGenerator) {
  SeedRandom(1);
  ExprTree tree = ParseExpression("RANDOM(1, 6)");
  ASSERT_TRUE(tree);
  EXPECT_EQ(ValueAsInteger(*tree), 6);
  std::set<int32_t> seen;
  for (int i = 0; i < 600; ++i) {
    int32_t value = ValueAsInteger(*tree);
    ASSERT_GE(value, 1);
    ASSERT_LE(value, 6);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(RandomTest, TheClockSeedIsTheLocalTimeInSeconds) {
  // 2 January 1970 00:00:01 local time is 86401 seconds.
  PinClock(LocalDateTime{1970, 1, 2, 0, 0, 1, 0});
  SeedRandomFromClock();
  uint32_t from_clock = NextRandom15();
  PinClock(std::nullopt);
  SeedRandom(86401);
  EXPECT_EQ(from_clock, NextRandom15());
}

}  // namespace
}  // namespace kv
