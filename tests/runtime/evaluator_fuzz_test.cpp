// A bounded randomized run over the parser and evaluator: no input may crash, leak (the
// sanitizer build checks), loop or break an invariant. bench/evaluator_soak runs the same
// generator over a million inputs.
#include <gtest/gtest.h>

#include "tests/runtime/expression_fuzz.h"

namespace kv::testing {
namespace {

TEST(EvaluatorFuzzTest, RandomTextsParseOrFailCleanly) {
  FuzzOutcome outcome = RunExpressionFuzz(20261212u, 100000);
  EXPECT_EQ(outcome.inputs, 100000);
  EXPECT_EQ(outcome.faults, 0);
  // The generator is worth running only if a fair share of its texts parse.
  EXPECT_GT(outcome.parsed, outcome.inputs / 20);
}

}  // namespace
}  // namespace kv::testing
