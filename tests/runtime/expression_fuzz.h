// A randomized run over the evaluator: texts built from grammar fragments, mutated known
// expressions and random bytes are parsed (whole and as a prefix) and, when they parse,
// evaluated in every class, prepared with random levels, tested at each stage and
// compared with themselves. Used by a bounded CTest case and by bench/evaluator_soak.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "runtime/bindings.h"
#include "runtime/errors.h"
#include "runtime/evaluator.h"
#include "runtime/value_stack.h"

namespace kv::testing {

struct FuzzOutcome {
  long inputs = 0;
  long parsed = 0;
  long faults = 0;  // broken invariants (a tree unequal to itself, a stop past the end)
};

namespace fuzz {

inline const char* const kFragments[] = {
    "(",        ")",     "[",       "]",         ",",      ":",          "+",           "-",
    "*",        "/",     "%",       "^",         "&",      "=",          "<",           ">",
    "~",        " AND ", " OR ",    " XOR ",     " NOT ",  "1",          "0",           "-1",
    "0FFH",     "17O",   "101B",    "1.5E2",     ".5",     "2147483647", "99999999999", "1.0E300",
    "'ab''c'",  "'",     "''",      "'  '",      "@N10.2", "@P##P",      "@s5",         "@D1",
    "@N~$~10B", "@T3",   "s",       "n",         "r",      "arr",        "words",       "MEMORY",
    "UPPER(",   "SUB(",  "CHOOSE(", "INSTRING(", "ALL(",   "BSHIFT(",    "FORMAT(",     "DEFORMAT(",
    "RANDOM(",  "AGE(",  "DATE(",   "CENTER(",   "LEFT(",  "RIGHT(",     "INLIST(",     "NUMERIC(",
    "ROUND(",   "SQRT(", "LOG10(",  "CHR(",      "VAL(",   "TODAY()",    "CLOCK()",     "proc(",
    "ABS(",     "INT(",  "LEN(",    "CLIP(",     "BAND(",  "TAN(",       "INRANGE(",    " ",
    "\t",       "#",     "$",       "?",         "_",
};

inline const char* const kSeeds[] = {
    "-2^2",
    "2^3^2",
    "NOT 1 = 2",
    "~~1",
    "s[1:3] & words[2,1:2]",
    "arr[n] + r * 2",
    "CHOOSE(n, 'a', 'b', s)",
    "INSTRING('cd', 'abcdef', n, 2)",
    "FORMAT(r, @N-10.2B)",
    "UPPER(s) = UPPER('x') AND n <> 3 OR r ~< 2",
    "BSHIFT(n, -31) & ALL(s, 70000)",
    "SUB(s, -5, 100)",
    "proc(s, n) & proc()",
    "DEFORMAT('12/31/99', @D1)",
};

struct Levels : LevelContext {
  std::mt19937* random = nullptr;
  int VariableLevel(const Variable&) const override { return (*random)() % 3; }
};

inline void TwoArguments() {
  std::string a = PopString(), b = PopString();
  PushString(b + a);
}

inline std::string MakeInput(std::mt19937& random) {
  std::string text;
  switch (random() % 4) {
    case 0: {  // a known expression with a few bytes changed, cut or repeated
      text = kSeeds[random() % std::size(kSeeds)];
      for (int n = random() % 4; n > 0 && !text.empty(); --n) {
        size_t at = random() % text.size();
        switch (random() % 3) {
          case 0:
            text[at] = static_cast<char>(random() % 256);
            break;
          case 1:
            text.erase(at, 1 + random() % 3);
            break;
          default:
            text.insert(at, text.substr(at, 1 + random() % 8));
        }
      }
      return text;
    }
    case 1:  // random bytes
      for (int n = random() % 24; n > 0; --n)
        text += static_cast<char>(random() % 256);
      return text;
    default:  // grammar fragments
      for (int n = 1 + random() % 16; n > 0; --n)
        text += kFragments[random() % std::size(kFragments)];
      return text;
  }
}

}  // namespace fuzz

// Runs `count` inputs from `seed`. Bindings are made in a scope of their own, popped at
// the end. MEMORY, which would halt the program, is bound as a variable.
inline FuzzOutcome RunExpressionFuzz(uint32_t seed, long count) {
  std::mt19937 random(seed);
  char s[8], word_text[6], target_text[5];
  std::memcpy(s, "Hello   ", 8);
  std::memcpy(word_text, "onetwo", 6);
  int32_t n = 2, arr[3] = {10, 20, 30}, memory = 0;
  double r = 2.5;
  PushScope();
  Bind("s", StringVariable(s, 8));
  Bind("n", VariableOf(n));
  Bind("r", VariableOf(r));
  Bind("arr", ArrayOf(VariableOf(arr[0]), 3));
  Bind("words", ArrayOf(StringVariable(word_text, 3), 2));
  Bind("MEMORY", VariableOf(memory));
  BindProcedure("proc", fuzz::TwoArguments, 2, ValueClass::kString);
  fuzz::Levels levels;
  levels.random = &random;
  Variable target = StringVariable(target_text, 5);
  FuzzOutcome outcome;
  for (long i = 0; i < count; ++i) {
    std::string text = fuzz::MakeInput(random);
    ++outcome.inputs;
    size_t stop = 0;
    ExprTree prefix = ParseExpressionPrefix(text, &stop);
    if (prefix && stop > text.size()) ++outcome.faults;
    ExprTree tree = ParseExpression(text);
    if (!tree) continue;
    ++outcome.parsed;
    if (!SameTree(*tree, *tree)) ++outcome.faults;
    (void)ValueAsString(*tree);
    (void)ValueAsInteger(*tree);
    (void)ValueAsReal(*tree);
    (void)EvaluateToTruth(*tree);
    EvaluateIntoVariable(*tree, target);
    Prepare(tree, levels);
    for (int level = 0; level <= 2; ++level)
      (void)TestAtLevel(*tree, level);
    n = static_cast<int32_t>(random() % 7) - 2;
  }
  PopScope();
  Clear();
  return outcome;
}

}  // namespace kv::testing
