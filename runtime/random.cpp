/*
 * Keeps one program-wide additive generator behind a mutex. Next steps both table indices down
 * cyclically, adds the word at k into the word at j and returns the sum's low 15 bits; Random
 * takes three draws in one lock hold and folds them onto a range.
 */
#include "runtime/random.h"

#include <mutex>

#include "runtime/clock.h"
#include "runtime/dates.h"

namespace kv {
namespace {

constexpr int kWords = 55;

struct Generator {
  uint32_t table[kWords] = {};
  int j = 0;  // j == k == 0 only before the first seeding
  int k = 0;
};

std::mutex generator_lock;
Generator generator;

void Seed(Generator& g, uint32_t seed) {
  g.j = 54;
  g.k = 23;
  uint32_t x = seed;
  for (uint32_t& word : g.table) {
    x = x * 0xBB40E62Du + 17u;
    word = x >> 16;
  }
}

uint32_t Next(Generator& g) {
  if (g.j == 0 && g.k == 0) Seed(g, 1);
  if (g.j == 0) {
    g.j = 54;
    g.k = g.k - 1;  // k is never 0 here: it runs 31 steps ahead of j
  } else {
    g.j = g.j - 1;
    g.k = g.k == 0 ? 54 : g.k - 1;
  }
  g.table[g.j] += g.table[g.k];
  return g.table[g.j] & 0x7FFFu;
}

}  // namespace

void SeedRandom(uint32_t seed) {
  std::lock_guard<std::mutex> hold(generator_lock);
  Seed(generator, seed);
}

void SeedRandomFromClock() {
  LocalDateTime now = LocalNow();
  // Day difference times 86400 plus the time of day; the cast to 32 bits keeps only the low bits.
  int64_t days = DayNumber(now.year, now.month, now.day) - DayNumber(1970, 1, 1);
  int64_t seconds = days * 86400 + now.hour * 3600 + now.minute * 60 + now.second;
  SeedRandom(static_cast<uint32_t>(seconds));
}

uint32_t NextRandom15() {
  std::lock_guard<std::mutex> hold(generator_lock);
  return Next(generator);
}

int32_t Random(int32_t low, int32_t high) {
  if (low == high) return low;
  uint32_t v;
  {
    std::lock_guard<std::mutex> hold(generator_lock);
    uint32_t r1 = Next(generator);
    uint32_t r2 = Next(generator);
    uint32_t r3 = Next(generator);
    v = (r1 << 30) + (r2 << 15) + r3;
  }
  uint32_t base = static_cast<uint32_t>(low);
  uint32_t m = static_cast<uint32_t>(high) - base + 1u;
  // With low INT32_MIN and high INT32_MAX, m wraps to 0 and every 32-bit v is a valid offset, so v
  // is added unchanged.
  uint32_t result = m != 0 ? base + v % m : base + v;
  return static_cast<int32_t>(result);
}

}  // namespace kv
