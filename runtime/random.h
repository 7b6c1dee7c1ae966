// The runtime's one random source: RANDOM() and the password generator both draw from it.
//
// An additive generator over a table of 55 unsigned 32-bit words and two indices j and k
// yields 15-bit values; random(lo, hi) joins three of them into a 32-bit number and maps
// it onto lo..hi. Seeding with s fills the table from the sequence
// x = x * 0xBB40E62D + 17 (mod 2^32), keeping the high 16 bits of each x, and sets j = 54,
// k = 23. An unseeded generator seeds itself with 1 on first use. The state is one per
// program (a lock keeps it whole when test threads draw at the same time).
#pragma once

#include <cstdint>

namespace kv {

// Restarts the generator from `seed`.
void SeedRandom(uint32_t seed);
// Seeds from the local date and time read as seconds since 1 January 1970; start-up
// calls it once, before the program body runs.
void SeedRandomFromClock();
// The next 15-bit value (0..32767).
uint32_t NextRandom15();
// RANDOM(low, high): low when low == high; otherwise, with v formed from three values as
// v = r1 * 2^30 + r2 * 2^15 + r3 (mod 2^32) and m = high - low + 1 (mod 2^32),
// low + v mod m, or low + v when m is 0; all unsigned 32-bit arithmetic.
int32_t Random(int32_t low, int32_t high);

}  // namespace kv
