// Binding scopes (BIND, PUSHSCOPE, POPSCOPE, ClearBindings) on one thread and on two,
// partial evaluation (Prepare, TestAtLevel, folding) and tree comparison.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "runtime/bindings.h"
#include "runtime/errors.h"
#include "runtime/evaluator.h"

namespace kv {
namespace {

// The value of `text`, or "<801>" / "<800>" when it does not parse.
std::string Eval(const std::string& text) {
  // Clear resets the posted error first, so the code shown after a failed parse comes from this
  // parse and not from an earlier case.
  Clear();
  ExprTree tree = ParseExpression(text);
  // A null tree means the parse failed, and the posted code is wrapped in angle brackets so a case
  // can compare it as text, such as "<801>" for a name nothing binds.
  return tree ? ValueAsString(*tree) : "<" + std::to_string(ErrorCode()) + ">";
}

// SetUp opens one scope, so every test starts at ScopeDepth 1 as the later checks expect; TearDown
// ends the thread's bindings. one_ and two_ are the storage that VariableOf binds names to.
class BindingsTest : public ::testing::Test {
 protected:
  void SetUp() override { PushScope(); }
  void TearDown() override { EndThreadBindings(); }
  int32_t one_ = 1, two_ = 2;
};

// Lookup ignores case, so binding "X" rebinds "x" and the later value 2 is read. Binding "Upper"
// hides the built-in: "UPPER + 1" reads the variable and gives 1 + 1 = 2, while a call on it fails
// with 800.
TEST_F(BindingsTest, TheLaterBindingOfANameWins) {
  Bind("x", VariableOf(one_));
  Bind("X", VariableOf(two_));
  EXPECT_EQ(Eval("x"), "2");
  Bind("Upper", VariableOf(one_));  // built-ins can be replaced too
  EXPECT_EQ(Eval("UPPER + 1"), "2");
  EXPECT_EQ(Eval("UPPER('a')"), "<800>");
}

TEST_F(BindingsTest, NamesAreCutAfterTheirFirstRun) {
  // Each pair binds the first text and reads the second. Only the leading run of the name counts,
  // so binding "Total$x" makes "Total$" readable with the value 2.
  const std::pair<const char*, const char*> cases[] = {
      {"P_:User extra", "P_:User"},  // the run ends at the blank
      {"Total$x", "Total$"},         // one trailing '#', '$' or '"' belongs to it
      {"N#", "N#"},
      {"Q\"", "Q\""},
      {"ab-cd", "ab"},
  };
  for (const auto& [bound, used] : cases) {
    Bind(bound, VariableOf(two_));
    EXPECT_EQ(Eval(used), "2") << bound;
  }
  // Of a 120-character name only the first 100 are kept, so a lookup of 100 'z' characters finds
  // it and reads 1.
  Bind(std::string(120, 'z'), VariableOf(one_));  // only 100 characters are used
  EXPECT_EQ(Eval(std::string(100, 'z')), "1");
  // An empty name, a name that starts with a blank and "MMMMMMM" are all bound here, and the last
  // check expects reading "MMMMMMM" to fail with 801.
  Bind("", VariableOf(one_));
  Bind(" x", VariableOf(one_));
  Bind("MMMMMMM", VariableOf(one_));  // the root's name binds nothing
  EXPECT_EQ(Eval("MMMMMMM"), "<801>");
}

// After PushScope the earlier "outer" cannot be seen (801), but built-ins still can. Inside the
// scope, outer 2 + inner 2 gives 4. PopScope drops both inner bindings, so "outer" reads 1 again
// and "inner" fails.
TEST_F(BindingsTest, AScopeHidesTheNamesBoundBeforeIt) {
  Bind("outer", VariableOf(one_));
  EXPECT_EQ(ScopeDepth(), 1);
  PushScope();
  EXPECT_EQ(Eval("outer"), "<801>");
  EXPECT_EQ(Eval("ABS(-3)"), "3");  // every scope sees the built-ins
  Bind("inner", VariableOf(two_));
  Bind("outer", VariableOf(two_));
  EXPECT_EQ(Eval("outer + inner"), "4");
  PopScope();
  EXPECT_EQ(Eval("outer"), "1");
  EXPECT_EQ(Eval("inner"), "<801>");
  EXPECT_EQ(ScopeDepth(), 1);
}

// ClearBindings removes user bindings, including one that replaced ABS, so ABS(-1) gives 1 again.
// The depth stays 1.
TEST_F(BindingsTest, ClearBindingsLeavesOnlyTheBuiltIns) {
  Bind("x", VariableOf(one_));
  Bind("ABS", VariableOf(two_));
  ClearBindings();
  EXPECT_EQ(Eval("x"), "<801>");
  EXPECT_EQ(Eval("ABS(-1)"), "1");
  EXPECT_EQ(ScopeDepth(), 1);  // saved scopes stay
}

// The tree parsed inside the scope still evaluates after PopScope: x resolved to two_ at parse
// time, so x * 10 gives 20.
TEST_F(BindingsTest, TreesOutliveTheScopeThatBoundTheirNames) {
  PushScope();
  Bind("x", VariableOf(two_));
  ExprTree tree = ParseExpression("x * 10");
  PopScope();
  ASSERT_TRUE(tree);
  EXPECT_EQ(ValueAsInteger(*tree), 20);
}

// A new thread starts at depth 0 and sees none of the main thread's names (801). Its own push,
// bind and pop touch only itself: 2 * 100 gives "200". The main thread still reads 1 at depth 1
// afterwards.
TEST_F(BindingsTest, EachThreadHasItsOwnBindingsAndScopes) {
  Bind("who", VariableOf(one_));
  std::string seen_before, seen_own, seen_after_pop;
  int depth_there = -1;
  std::thread other([&] {
    seen_before = Eval("who");
    depth_there = ScopeDepth();
    PushScope();
    Bind("who", VariableOf(two_));
    seen_own = Eval("who * 100");
    PopScope();
    seen_after_pop = Eval("who");
    PushScope();  // left open: the thread's end discards it
    Bind("who", VariableOf(two_));
  });
  other.join();
  EXPECT_EQ(seen_before, "<801>");
  EXPECT_EQ(depth_there, 0);
  EXPECT_EQ(seen_own, "200");
  EXPECT_EQ(seen_after_pop, "<801>");
  EXPECT_EQ(Eval("who"), "1");
  EXPECT_EQ(ScopeDepth(), 1);
}

// Both threads bind "v" at once to different storage. Each evaluates its tree 2000 times and then
// does a fresh Eval, and both results must show that thread's own value, giving "5/5" and "9/9".
TEST_F(BindingsTest, TwoThreadsBindTheSameNameAtTheSameTime) {
  int32_t values[2] = {5, 9};
  std::string results[2];
  auto body = [&](int i) {
    PushScope();
    Bind("v", VariableOf(values[i]));
    ExprTree tree = ParseExpression("v + 0");
    std::string last;
    for (int n = 0; n < 2000; ++n)
      last = tree ? ValueAsString(*tree) : "none";
    results[i] = last + "/" + Eval("v");
    PopScope();
  };
  std::thread a(body, 0), b(body, 1);
  a.join();
  b.join();
  EXPECT_EQ(results[0], "5/5");
  EXPECT_EQ(results[1], "9/9");
}

using BindingsDeathTest = BindingsTest;

// The first PopScope removes the scope SetUp pushed, and the second has nothing to match. The
// child process then exits with code 2, and the 802 text and the detail are printed joined by " :
// ".
TEST_F(BindingsDeathTest, PopScopeWithoutPushScopeHalts) {
  EXPECT_EXIT(
      {
        PopScope();
        PopScope();
      },
      ::testing::ExitedWithCode(2), "Mismatched PUSHSCOPE/POPSCOPE : Mismatched POPSCOPE");
}

// Levels by variable address; unknown variables are known now (level 0).
class Levels : public LevelContext {
 public:
  void Set(const void* address, int level) { levels_[address] = level; }
  // Each query is counted in `asked`, which is mutable because this override is const, so a test
  // can check how many times Prepare asked. An address never passed to Set gets level 0.
  int VariableLevel(const Variable& variable) const override {
    ++asked;
    auto found = levels_.find(variable.address);
    return found == levels_.end() ? 0 : found->second;
  }
  mutable int asked = 0;

 private:
  // Keyed by the variable's address, which is the field VariableLevel looks up.
  std::map<const void*, int> levels_;
};

// Binds a, b, c and the three-element List. a stays at level 0 because it is never Set, b is at
// level 1 and c is at level 2.
class PrepareTest : public BindingsTest {
 protected:
  void SetUp() override {
    BindingsTest::SetUp();
    Bind("a", VariableOf(a_));
    Bind("b", VariableOf(b_));
    Bind("c", VariableOf(c_));
    Bind("List", ArrayOf(VariableOf(list_[0]), 3));
    levels_.Set(&b_, 1);
    levels_.Set(&c_, 2);
  }
  // Parses the text and runs Prepare with the fixture's levels. A failed parse is reported
  // together with its text and comes back null and unprepared.
  ExprTree Prepared(const std::string& text) {
    ExprTree tree = ParseExpression(text);
    EXPECT_TRUE(tree) << text;
    if (tree) Prepare(tree, levels_);
    return tree;
  }
  // Compares the tree with a fresh parse of `text`; the result is false if either tree is null.
  static bool Same(const ExprTree& tree, const std::string& text) {
    ExprTree other = ParseExpression(text);
    return tree && other && SameTree(*tree, *other);
  }

  int32_t a_ = 5, b_ = 0, c_ = 0;
  int32_t list_[3] = {10, 20, 30};
  Levels levels_;
};

// a is 5, so "a = 1" is false at level 0. In every order, even beside an OR that is still
// undecided, the whole conjunction folds to the literal 0 and tests false at level 0.
TEST_F(PrepareTest, AFalseLevelZeroTermMakesTheConjunctionFalse) {
  for (const char* text : {"a = 1 AND b = 2", "b = 2 AND a = 1", "(b = 2 OR c) AND a = 1"}) {
    ExprTree tree = Prepared(text);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->kind, NodeKind::kLiteral) << text;
    EXPECT_EQ(tree->integer, 0) << text;
    EXPECT_EQ(TestAtLevel(*tree, 0), kFalseAtLevel) << text;
  }
}

// "a = 5" is true at level 0 and is dropped, which leaves "b = 2 AND c = 3". The tree's level is
// 2, the highest of its variables, so it stays undecided at levels 0 and 1 and is only decided at
// level 2: true with b = 2 and c = 3, false once c = 4.
TEST_F(PrepareTest, FoldingDropsDecidedSidesAndTestsEachStage) {
  ExprTree tree = Prepared("a = 5 AND b = 2 AND c = 3");
  ASSERT_TRUE(tree);
  EXPECT_TRUE(Same(tree, "b = 2 AND c = 3"));  // the true side is gone
  EXPECT_EQ(tree->level, 2);
  EXPECT_EQ(TestAtLevel(*tree, 0), kUndecided);
  EXPECT_EQ(TestAtLevel(*tree, 1), kUndecided);
  b_ = 2, c_ = 3;
  EXPECT_EQ(TestAtLevel(*tree, 2), kTrueAtLevel);
  c_ = 4;
  EXPECT_EQ(TestAtLevel(*tree, 2), kFalseAtLevel);

  // A true side decides an OR as 1, and a false side is dropped from it. "NOT a = 5" is false, so
  // only "b" is left. UPPER(a) with a = 5 becomes the literal '5', while ABS(b) stays as it is
  // because b is at level 1.
  const std::pair<const char*, const char*> folds[] = {
      {"a = 5 OR b = 2", "1"},     {"a = 6 OR b = 2", "b = 2"}, {"b = 2 OR a = 6", "b = 2"},
      {"a = 6 OR a = 7", "0"},     {"a = 5 AND a > 1", "1"},    {"NOT a = 5 OR b", "b"},
      {"UPPER(a) & b", "'5' & b"},  // a function of level 0 becomes its value
      {"ABS(b)", "ABS(b)"},
  };
  for (const auto& [text, folded] : folds)
    EXPECT_TRUE(Same(Prepared(text), folded)) << text;
}

// Prepare asks for the level once per variable node, three times for a, b, a. Level-0 values are
// fixed into the tree, so after a_ = 100 and b_ = 1 the sum is 5 + 1 + 5 = 11.
TEST_F(PrepareTest, LevelZeroVariablesAreReadOnceAtPrepare) {
  levels_.asked = 0;
  ExprTree tree = Prepared("a + b + a");
  ASSERT_TRUE(tree);
  EXPECT_EQ(levels_.asked, 3);  // once per variable node
  a_ = 100, b_ = 1;
  EXPECT_EQ(ValueAsInteger(*tree), 11);  // a stays 5, b is read now
}

// The subscript b is at level 1, so the element is read when the test runs. b = 2 gives 20, which
// is list_[1], so subscripts count from 1 here; b = 3 gives 30, which is false.
TEST_F(PrepareTest, SubscriptedVariablesStayVariables) {
  ExprTree tree = Prepared("List[b] = 20");
  ASSERT_TRUE(tree);
  b_ = 2;
  EXPECT_EQ(TestAtLevel(*tree, 1), kTrueAtLevel);
  b_ = 3;
  EXPECT_EQ(TestAtLevel(*tree, 1), kFalseAtLevel);
}

// Differences in name case and spacing do not matter. A different function, variable, literal,
// operator, argument list or an extra AND term each makes the trees differ, and so does the
// integer 1 against 1.0.
TEST_F(PrepareTest, SameTreeComparesShapeOperatorsFunctionsLiteralsAndVariables) {
  ExprTree tree = ParseExpression("UPPER(a) = UPPER(b & 'x')");
  ASSERT_TRUE(tree);
  EXPECT_TRUE(Same(tree, "upper(A)  =  UPPER(b&'x')"));
  for (const char* other :
       {"UPPER(a) = LOWER(b & 'x')", "UPPER(a) = UPPER(c & 'x')", "UPPER(a) = UPPER(b & 'y')",
        "UPPER(a) <> UPPER(b & 'x')", "UPPER(a) = UPPER(b)", "UPPER(a) = UPPER(b & 'x') AND 1"})
    EXPECT_FALSE(Same(tree, other)) << other;
  EXPECT_FALSE(Same(ParseExpression("1"), "1.0"));
  EXPECT_TRUE(Same(ParseExpression("SUB('a', 1)"), "SUB('a',1)"));
  EXPECT_FALSE(Same(ParseExpression("SUB('a', 1)"), "SUB('a',1,1)"));
}

}  // namespace
}  // namespace kv
