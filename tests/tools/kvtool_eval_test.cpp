// kvtool eval: the evaluator's edge cases answered by the tool, bound names, and the
// failures a user sees.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/kvtool_runner.h"

namespace kv {
namespace {

using testing::KvtoolTest;
using testing::Outcome;

// One shell word holding `text` as it is.
std::string Quoted(const std::string& text) {
  // Single quotes keep every byte literal in the shell, so a quote inside is written as '\''
  // (close, escaped quote, reopen): It's becomes 'It'\''s'.
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class KvtoolEvalTest : public KvtoolTest {
 protected:
  // The options come first and the expression last as one quoted word, so spaces and operators in
  // the expression are never split into separate arguments.
  Outcome Eval(const std::string& expression, const std::string& options = "") {
    return Kvtool("eval " + options + " " + Quoted(expression));
  }
};

TEST_F(KvtoolEvalTest, EdgeCasesPrintTheirValues) {
  // Each pair is an expression and the exact output expected, without the newline that the loop
  // adds.
  const std::pair<const char*, const char*> cases[] = {
      {"-2^2", "4"},
      {"2^3^2", "64"},
      {"NOT 1 = 2", "1"},
      {"~~1", "1"},
      {"5 <> 6", "1"},
      {"5 ~= 6", "1"},
      {"5 < > 6", "1"},
      {"6 >= 5", "1"},
      {"6 => 5", "1"},
      {"6 ~< 5", "1"},
      {"0FFH", "255"},
      {"17O", "15"},
      {"101B", "5"},
      {"1.5E2", "150"},
      {".5", "0.5"},
      {"'It''s'", "It's"},
      {"'abc' = 'abc   '", "1"},
      {"'10' = 10", "1"},
      {"CHOOSE(5,'a','b','c')", "c"},
      {"CHOOSE(0,'a','b')", "b"},
      {"INLIST('b','a','b')", "2"},
      {"INSTRING('cd','abcdef')", "2"},
      {"INSTRING('cd','abcdef',1)", "3"},
      {"INSTRING('bc','abcdef')", "0"},
      {"BSHIFT(1,-1)", "0"},
      {"BSHIFT(1,31)", "-2147483648"},
      {"BSHIFT(1,32)", "0"},
      {"TODAY() > DATE(1,1,2024)", "1"},
      {"UPPER('caf\xC3\xA9')", "CAF\xC3\x89"},  // UTF-8 in and out; the Windows-1252 case table
  };
  // Every case must exit 0, print its value plus a newline and write nothing to standard error.
  for (const auto& [expression, value] : cases) {
    Outcome run = Eval(expression);
    EXPECT_EQ(run.exit_code, 0) << expression << ": " << run.err;
    EXPECT_EQ(run.out, std::string(value) + "\n") << expression;
    EXPECT_EQ(run.err, "") << expression;
  }
}

TEST_F(KvtoolEvalTest, BoundNamesAreStringVariables) {
  // The bound values are strings: Count is "41", yet Count + 1 gives 42, while & joins as text, so
  // the three parts print as ANN/3/42.
  Outcome run =
      Eval("UPPER(User) & '/' & LEN(User) & '/' & (Count + 1)", "--bind User=ann --bind Count=41");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "ANN/3/42\n");
  // a gets "x=" and the shell strips b's quotes to "x=  "; they compare equal because trailing
  // spaces are ignored, as in 'abc' = 'abc   '.
  run = Eval("a = b", "--bind a=x= --bind b='x=  '");  // only the first '=' separates
  EXPECT_EQ(run.out, "1\n");
}

TEST_F(KvtoolEvalTest, FailuresSayWhatWentWrong) {
  struct Failure {
    const char* expression;
    const char* options;
    int exit_code;
    const char* err;
  };
  // In this table, expression errors exit 1 with the evaluator's own message; option mistakes and
  // the runtime error exit 2 with a "kvtool:" prefix.
  const Failure failures[] = {
      {"TODAY", "", 1, "Invalid expression for EVALUATE\n"},
      {"1E5", "", 1, "Invalid expression for EVALUATE\n"},
      {"1.", "", 1, "Invalid expression for EVALUATE\n"},
      {"Nobody + 1", "", 1, "No BIND on variable\n"},
      {"1", "--bind novalue", 2,
       "kvtool: --bind needs NAME=VALUE, not novalue (see kvtool --help)\n"},
      {"1", "--bnid x=1", 2, "kvtool: unknown option --bnid (see kvtool --help)\n"},
      {"MEMORY(1)", "", 2, "kvtool: Runtime error: No return value from function\n"},
  };
  // A failure must print nothing on standard output, only the exact error text.
  for (const Failure& f : failures) {
    Outcome run = Eval(f.expression, f.options);
    EXPECT_EQ(run.exit_code, f.exit_code) << f.expression;
    EXPECT_EQ(run.out, "") << f.expression;
    EXPECT_EQ(run.err, f.err) << f.expression;
  }
  // No expression, or more than one word, is a usage error with exit code 2.
  Outcome run = Kvtool("eval");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("no expression"), std::string::npos) << run.err;
  run = Kvtool("eval 1 2");
  EXPECT_EQ(run.exit_code, 2);
  run = Kvtool("eval -- -1");  // an expression may start with '-'
  EXPECT_EQ(run.out, "-1\n");
  // Without "--" a leading '-' still reads as an expression, not as an unknown option.
  run = Kvtool("eval -1");
  EXPECT_EQ(run.out, "-1\n");
}

}  // namespace
}  // namespace kv
