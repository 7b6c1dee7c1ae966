// The evaluator's soak run: the randomized texts of the CTest fuzz case, a million by
// default. Usage: evaluator_soak [COUNT [SEED]]. Prints the figures; exits 1 on a broken
// invariant (a crash, a leak under the sanitizer build or a hang shows by itself).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/runtime/expression_fuzz.h"

int main(int argc, char** argv) {
  long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1u;
  auto start = std::chrono::steady_clock::now();
  kv::testing::FuzzOutcome outcome = kv::testing::RunExpressionFuzz(seed, count);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("inputs %ld, parsed %ld, faults %ld, %.1f s\n", outcome.inputs, outcome.parsed,
              outcome.faults, seconds);
  return outcome.faults == 0 ? 0 : 1;
}
