// The evaluator: expressions against their values, texts that must not parse, bound
// variables with subscripts and substrings, assignment into variables, bound procedures
// and the halting errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/bindings.h"
#include "runtime/clock.h"
#include "runtime/dates.h"
#include "runtime/errors.h"
#include "runtime/evaluator.h"
#include "runtime/profile.h"
#include "runtime/value_stack.h"

namespace kv {
namespace {

// Each test runs with the clock pinned to a leap day and inside a binding scope of its own, so
// TODAY(), CLOCK() and any Bind or BindProcedure call stay local to that test.
class EvaluatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TodayAndClockNeedTheirParentheses compares against DayNumber(2024, 2, 29) and TimeValue(13,
    // 45, 30, 0), so these fields must match that test.
    PinClock(LocalDateTime{2024, 2, 29, 13, 45, 30, 0});
    PushScope();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the scope goes first, so no binding from this test is left
    // for the next one.
    PopScope();
    PinClock(std::nullopt);
  }

  // The value of `text` as a string, or "<no tree>" when it does not parse.
  static std::string Eval(const std::string& text) {
    ExprTree tree = ParseExpression(text);
    // A text that does not parse gives the marker instead of a value; the error code is read
    // separately with ErrorCode().
    return tree ? ValueAsString(*tree) : "<no tree>";
  }
};

// One expression text and the exact string its value must convert to.
struct Case {
  const char* expression;
  const char* value;
};

TEST_F(EvaluatorTest, ExpressionsGiveTheirValues) {
  // The table works as a specification, for example: 4294967297 is 2^32 + 1 and wraps to 1, CHOOSE
  // with an index out of range (0 or 5) takes the last choice, and ROUND(2.5,0) leaves the value
  // as it is.
  const Case cases[] = {
      // The sign binds tighter than ^, and ^ associates to the left.
      {"-2^2", "4"},
      {"2^3^2", "64"},
      {"2 * 3 ^ 2", "18"},
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"10 - 2 - 3", "5"},
      {"- -3", "3"},
      {"+-+3", "-3"},
      {"7 % 3", "1"},
      {"7 / 2", "3.5"},
      {"1 / 0", "0"},  // no finite result gives 0
      {"'a' & 1 + 2", "a3"},
      {"'a' & 1 / 3", "a0.33333333333333"},
      {"1\t+\t2", "3"},  // tabs are blanks
      // NOT and ~ negate the comparison that follows.
      {"NOT 1 = 2", "1"},
      {"not 1 = 1", "0"},
      {"~~1", "1"},
      {"~1", "0"},
      {"NOT 0 AND 0", "0"},
      {"1 OR 0 AND 0", "1"},
      {"1 XOR 1", "0"},
      {"1 XOR 0", "1"},
      {"1 = 1 AND 2 = 3", "0"},
      {"'abc' AND 0.5", "1"},
      {"'   ' OR 0", "0"},
      // Every spelling of a comparison, two-character ones with a blank between too.
      {"3 <> 4", "1"},
      {"3 ~= 4", "1"},
      {"3 < > 4", "1"},
      {"3 <> 3", "0"},
      {"3 >= 3", "1"},
      {"3 => 4", "0"},
      {"4 ~< 3", "1"},
      {"3 ~< 4", "0"},
      {"3 <= 3", "1"},
      {"3 =< 2", "0"},
      {"2 ~> 3", "1"},
      {"2 < -1", "0"},
      {"1 < 2 < 3", "1"},
      // Numbers in every radix; 32-bit integers wrap.
      {"0FFH", "255"},
      {"0ffh", "255"},
      {"17O", "15"},
      {"101B", "5"},
      {"1.5E2", "150"},
      {"1.5e-1", "0.15"},
      {"12.50", "12.5"},
      {".5", "0.5"},
      {"4294967297", "1"},
      {"0FFFFFFFFH", "-1"},
      // Strings: a doubled quote is one quote; comparisons ignore trailing blanks and
      // compare as numbers when one side is a number.
      {"'It''s'", "It's"},
      {"LEN('It''s')", "4"},
      {"''", ""},
      {"'abc' = 'abc   '", "1"},
      {"'ABC' = 'abc'", "0"},
      {"'abc' < 'abd'", "1"},
      {"'10' = 10", "1"},
      {"'2' < '10'", "0"},
      {"2 < '10'", "1"},
      {"' -2.5e1x' + 0", "-25"},  // texts are read as far as they are a decimal number
      {"'1e' + 1", "2"},
      {"'0x1A' + 0", "0"},
      {"'inf' + 1", "1"},
      {"NUMERIC('0x1A')", "0"},
      {"0.1 + 0.2 = 0.3", "1"},  // equal within 50 binary digits
      {"1 = 1.000001", "0"},
      {"@N10.2", "@N10.2"},
      // Built-in functions.
      {"CHOOSE(5,'a','b','c')", "c"},
      {"CHOOSE(0,'a','b')", "b"},
      {"CHOOSE(2,'a','b','c')", "b"},
      {"CHOOSE(3,'a','b','c')", "c"},
      {"INLIST('b','a','b')", "2"},
      {"INLIST('b  ','a','b')", "2"},
      {"INLIST('z','a','b')", "0"},
      {"INSTRING('cd','abcdef')", "2"},
      {"INSTRING('cd','abcdef',1)", "3"},
      {"INSTRING('bc','abcdef')", "0"},
      {"INSTRING('cd','abcdef',2,3)", "2"},
      {"INSTRING('ab','abcabc',1,2)", "4"},
      {"INSTRING('ab','abcabc',-1,6)", "4"},
      {"INSTRING('','abc')", "0"},
      {"INSTRING('abcd','abc')", "0"},
      {"BSHIFT(1,-1)", "0"},
      {"BSHIFT(1,31)", "-2147483648"},
      {"BSHIFT(1,32)", "0"},
      {"BSHIFT(-1,-28)", "15"},  // zero fill
      {"BSHIFT(3,-32)", "0"},
      {"BAND(12,10)", "8"},
      {"BOR(12,10)", "14"},
      {"BXOR(12,10)", "6"},
      {"ABS(-2.5)", "2.5"},
      {"SQRT(16)", "4"},
      {"SQRT(-1)", "0"},
      {"LOG10(1000)", "3"},
      {"LOGE(1)", "0"},
      {"LOGE(0)", "0"},
      {"COS(0)", "1"},
      {"INT(-2.7)", "-2"},
      {"INT(7 / 2)", "3"},
      {"INT('12abc')", "12"},
      {"INT('abc')", "0"},
      {"ROUND(17,5)", "15"},
      {"ROUND(18,5)", "20"},
      {"ROUND(2.5,0)", "2.5"},
      {"INRANGE(5,1,5)", "1"},
      {"INRANGE(6,1,5)", "0"},
      {"INRANGE('3',1,5)", "1"},
      {"ALL('ab',5)", "ababa"},
      {"LEN(ALL('x'))", "255"},
      {"ALL('',3)", ""},
      {"LEN(ALL('x',1000000))", "65535"},  // the longest string
      {"CENTER('ab',6)", "  ab  "},
      {"CENTER(' ab ')", " ab "},
      {"CENTER('abcdef',3)", "abc"},
      {"LEFT('  ab',4)", "ab  "},
      {"LEFT('  ab')", "ab  "},
      {"LEFT('abc',-5)", ""},
      {"RIGHT('ab  ')", "  ab"},
      {"RIGHT('abc',5)", "  abc"},
      {"RIGHT('abc',2)", "bc"},
      {"CHR(65)", "A"},
      {"VAL('A')", "65"},
      {"VAL('')", "0"},
      {"CLIP('ab  ') & '|'", "ab|"},
      {"LEN('ab  ')", "4"},
      {"LEN(12)", "2"},
      {"LOWER('AbC')", "abc"},
      {"UPPER('AbC')", "ABC"},
      {"NUMERIC('  12.5')", "1"},
      {"NUMERIC('-1.5e3  ')", "1"},
      {"NUMERIC('')", "1"},
      {"NUMERIC('12a')", "0"},
      {"NUMERIC('-')", "0"},
      {"NUMERIC('.')", "0"},
      {"NUMERIC('1e')", "0"},
      {"SUB('abcdef',2,3)", "bcd"},
      {"SUB('abcdef',4)", "def"},
      {"SUB('abc',5)", ""},
      {"SUB('abc',0,2)", "a"},
      {"RANDOM(3,3)", "3"},
      {"DAY(DATE(2,29,2024))", "29"},
      {"MONTH(DATE(2,29,2024))", "2"},
      {"YEAR(DATE(12,31,2099))", "2099"},
      {"AGE(DATE(1,1,2024),DATE(1,11,2024))", "10 DAYS"},
      {"FORMAT(1234.5,@N10.2)", "  1,234.50"},
      {"FORMAT(0,@N5B)", "     "},
      {"FORMAT(1234567,@P###-####P)", "123-4567"},
      {"FORMAT(DATE(7,4,1999),@D1)", " 7/04/99"},
      {"FORMAT('abc',@S5)", "abc  "},
      {"DEFORMAT('1,234.50',@N10.2)", "1234.5"},
      {"FORMAT(1,'@N3')", "  1"},  // a picture may come as a string
  };
  // The failure message names the expression, because otherwise one failing row among many could
  // not be told apart.
  for (const Case& c : cases)
    EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(EvaluatorTest, TodayAndClockNeedTheirParentheses) {
  EXPECT_EQ(Eval("TODAY()"), std::to_string(DayNumber(2024, 2, 29)));
  EXPECT_EQ(Eval("CLOCK()"), std::to_string(TimeValue(13, 45, 30, 0)));
  // A bare TODAY does not parse. It fails with 800, not 801, so it is not looked up as a variable
  // name.
  EXPECT_EQ(Eval("TODAY"), "<no tree>");
  // With one argument AGE measures from today, so a day number three days back gives "3 DAYS".
  EXPECT_EQ(Eval("AGE(TODAY() - 3)"), "3 DAYS");  // base = today
}

TEST_F(EvaluatorTest, NodesAreReadInEveryClass) {
  ExprTree real = ParseExpression("-7 / 2");
  ASSERT_TRUE(real);
  EXPECT_EQ(real->value_class, ValueClass::kReal);
  // Integer reading truncates: -3.5 becomes -3, not the floor -4.
  EXPECT_EQ(ValueAsInteger(*real), -3);  // truncated toward zero
  EXPECT_DOUBLE_EQ(ValueAsReal(*real), -3.5);
  ExprTree text = ParseExpression("' 1.5e1xyz'");
  ASSERT_TRUE(text);
  // The leading blank is skipped and "1.5e1" is read as 15. The trailing "xyz" is ignored.
  EXPECT_DOUBLE_EQ(ValueAsReal(*text), 15);
  EXPECT_EQ(ValueAsInteger(*text), 15);
  EXPECT_TRUE(EvaluateToTruth(*text));
  ExprTree big = ParseExpression("2 ^ 40 + 5");
  ASSERT_TRUE(big);
  // 2^40 is a multiple of 2^32, so its low 32 bits are zero and only the 5 remains.
  EXPECT_EQ(ValueAsInteger(*big), 5);  // wraps to 32 bits
  EXPECT_EQ(ParseExpression("1 = 1")->value_class, ValueClass::kInteger);
  EXPECT_EQ(ParseExpression("1 & 1")->value_class, ValueClass::kString);
  EXPECT_EQ(ParseExpression("@D1")->value_class, ValueClass::kPicture);
}

// An expression text that must not parse, and the code ErrorCode() must report for it. Code 800 is
// a malformed text and 801 an unknown name.
struct BadCase {
  const char* expression;
  int error;
};

TEST_F(EvaluatorTest, TextsThatAreNoExpressionFail) {
  const BadCase cases[] = {
      {"", 800},
      {"TODAY", 800},
      {"1E5", 800},  // an exponent needs a point
      {"1.", 800},
      {"1.5E", 800},
      {"0FGH", 800},
      {"12AB", 800},
      {"8O", 800},
      {"2B", 800},
      {"H", 801},  // a name, not a number
      {"'abc", 800},
      {"(1 + 2", 800},
      {"(1 + 2))", 800},
      {"1 2", 800},
      {"1 +", 800},
      {"1 ~ 2", 800},
      {"1 $ 2", 800},
      {"#", 800},
      {"1\n+ 2", 800},  // only blanks and tabs are skipped
      {"AND", 800},
      {"1 AND", 800},
      {"ABS()", 800},     // a required argument is missing
      {"ABS(1,2)", 800},  // too many
      {"ABS 1", 800},
      {"CHOOSE(1", 800},
      {"SUB('a',,1)", 800},
      {"INLIST('a',1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25)", 800},
      {"nosuch + 1", 801},
      {"UPPER(nosuch)", 801},
      {"MMMMMMM", 801},  // the root entry is no usable name
  };
  for (const BadCase& c : cases) {
    // The error is cleared before each case, so the code read afterwards belongs to this text
    // alone.
    Clear();
    EXPECT_EQ(ParseExpression(c.expression), nullptr) << c.expression;
    EXPECT_EQ(ErrorCode(), c.error) << c.expression;
  }
  Clear();
  // With 25 arguments INLIST still parses, while the 26-argument text above fails. Here 'a' is
  // found at position 24 of the list.
  EXPECT_EQ(Eval("INLIST('a',1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,'a')"),
            "24");
  EXPECT_EQ(MessageText(800), "Invalid expression for EVALUATE");
  EXPECT_EQ(MessageText(801), "No BIND on variable");
}

TEST_F(EvaluatorTest, DeepAndLongTextsFailWithoutExhaustingTheStack) {
  // 100000 nested parentheses must be refused with a failed parse, not followed down until the
  // stack runs out.
  EXPECT_EQ(Eval(std::string(100000, '(') + "1" + std::string(100000, ')')), "<no tree>");
  std::string sum = "1";
  for (int i = 0; i < 100000; ++i)
    sum += "+1";
  // A sum of 100001 terms is refused, but the 151-term sum below still parses. The limit on the
  // number of terms lies between those two counts.
  EXPECT_EQ(Eval(sum), "<no tree>");
  std::string shallow = "1";
  for (int i = 0; i < 150; ++i)
    shallow += "+1";
  EXPECT_EQ(Eval(shallow), "151");
  // 5000 leading minus signs are an even count, so the value stays positive.
  EXPECT_EQ(Eval(std::string(5000, '-') + "1"), "1");  // signs are counted, not nested
  Clear();
  // Names of up to 100 characters are read as names. At 101 the text is no expression at all
  // (800), while at 100 it is only an unknown name (801).
  EXPECT_EQ(Eval(std::string(101, 'a')), "<no tree>");
  EXPECT_EQ(ErrorCode(), 800);  // longer than any name
  EXPECT_EQ(Eval(std::string(100, 'a')), "<no tree>");
  EXPECT_EQ(ErrorCode(), 801);  // a name, just unknown
}

TEST_F(EvaluatorTest, PrefixParseStopsBeforeTheFirstTokenThatIsNotPart) {
  // stop is preset to a value no case expects, so each check proves the call wrote it.
  size_t stop = 99;
  ExprTree tree = ParseExpressionPrefix("1 + 2, rest", &stop);
  ASSERT_TRUE(tree);
  EXPECT_EQ(ValueAsString(*tree), "3");
  // The stop is the offset of the first unconsumed token, here the comma at offset 5. In the next
  // text, the trailing blanks are skipped and the stop lands on "zz" at 11.
  EXPECT_EQ(stop, 5u);
  tree = ParseExpressionPrefix("'a' & 'b'  zz", &stop);
  ASSERT_TRUE(tree);
  EXPECT_EQ(stop, 11u);
  tree = ParseExpressionPrefix("2 * 3", &stop);
  ASSERT_TRUE(tree);
  EXPECT_EQ(stop, 5u);
  // A broken tail makes the whole call fail. The parser does not fall back to the shorter prefix
  // "1".
  EXPECT_EQ(ParseExpressionPrefix("1 +", &stop), nullptr);
  EXPECT_EQ(ParseExpressionPrefix("1 ~ 2", &stop), nullptr);
}

// Binds the fixture's own members, so tests can change them after parsing and see the change in
// the values read.
class VariablesTest : public EvaluatorTest {
 protected:
  void SetUp() override {
    EvaluatorTest::SetUp();
    // The 12 bytes have no terminator. StringVariable is given the length explicitly.
    std::memcpy(name_, "Hello World ", 12);
    Bind("Name", StringVariable(name_, 12));
    // The same buffer is bound a second time under a name with a prefix and a colon.
    Bind("P_:User", StringVariable(name_, 12));
    Bind("Count", VariableOf(count_));
    Bind("Amount", VariableOf(amount_));
    // Read as kULong, the bits of -1 give 4294967295, so "Big > 0" is true.
    Bind("Big", VariableOf(big_, VariableType::kULong));
    Bind("List", ArrayOf(VariableOf(list_[0]), 3));
    // The outer ArrayOf has 2 rows of the inner 3, so Grid[2,3] is grid_[1][2], which is 6.
    Bind("Grid", ArrayOf(ArrayOf(VariableOf(grid_[0][0]), 3), 2));
    std::memcpy(words_, "onetwo", 6);
    // The 6 bytes are two 3-character elements, "one" and "two".
    Bind("Words", ArrayOf(StringVariable(words_, 3), 2));
  }

  char name_[12];
  int32_t count_ = 7;
  double amount_ = 2.5;
  int32_t big_ = -1;  // 4294967295 as ULONG
  int32_t list_[3] = {10, 20, 30};
  int32_t grid_[2][3] = {{1, 2, 3}, {4, 5, 6}};
  char words_[6];
};

TEST_F(VariablesTest, VariablesSubscriptsAndSubstrings) {
  const Case cases[] = {
      {"Name", "Hello World "},
      {"name & '|'", "Hello World |"},  // names ignore case
      {"CLIP(Name) = 'Hello World'", "1"},
      {"UPPER(P_:User) = UPPER('hello world')", "1"},
      {"Name[1:5]", "Hello"},
      {"Name[7]", "W"},
      {"Name[0:3]", "Hel"},
      {"Name[11:40]", "d "},
      {"Name[5:2]", ""},
      {"Name[Count]", "W"},
      {"Count * Amount", "17.5"},
      {"Count = 7 AND Amount > 2", "1"},
      {"Big", "4294967295"},
      {"Big > 0", "1"},
      {"List[2]", "20"},
      {"List[1] + List[3]", "40"},
      {"List[4]", "0"},  // out of range reads zero
      {"List[0]", "0"},
      {"Grid[2,3]", "6"},
      {"Grid[1,2]", "2"},
      {"Grid[3,1]", "0"},
      {"Words[2]", "two"},
      {"Words[1,2:3]", "ne"},
      {"Words[2,1]", "t"},
  };
  // Substrings clamp their ends: Name[0:3] starts at the first character, Name[11:40] stops at
  // character 12, giving "d ", and Name[5:2] is empty.
  for (const Case& c : cases)
    EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  // These fail to parse: an array without a subscript, too few subscripts, a subscript on a
  // scalar, a range on a numeric array, and brackets left unclosed or with no end.
  for (const char* bad : {"List", "Grid[1]", "Count[1]", "List[1:2]", "Name[1", "Name[1:]"})
    EXPECT_EQ(Eval(bad), "<no tree>") << bad;
}

TEST_F(VariablesTest, TreesReadTheVariablesWhenEvaluated) {
  ExprTree tree = ParseExpression("Count + 1");
  ASSERT_TRUE(tree);
  EXPECT_EQ(ValueAsInteger(*tree), 8);
  count_ = 41;
  // The tree reads count_ on each evaluation, so 41 + 1 gives 42 without parsing again.
  EXPECT_EQ(ValueAsInteger(*tree), 42);
  std::memcpy(name_, "            ", 12);
  ExprTree blank = ParseExpression("Name");
  // A string of all blanks is false.
  EXPECT_FALSE(EvaluateToTruth(*blank));
}

TEST_F(VariablesTest, EvaluateIntoVariableConvertsToTheTargetsType) {
  char text[4];
  Variable target = StringVariable(text, 4);
  EvaluateIntoVariable(*ParseExpression("1 + 1"), target);
  // The value is converted to text and padded with blanks to the target's 4 bytes.
  EXPECT_EQ(std::string(text, 4), "2   ");
  EvaluateIntoVariable(*ParseExpression("'abcdef'"), target);
  // Text that is too long is cut to the target's length.
  EXPECT_EQ(std::string(text, 4), "abcd");
  int32_t number = 0;
  EvaluateIntoVariable(*ParseExpression("'12abc'"), VariableOf(number));
  EXPECT_EQ(number, 12);
  EvaluateIntoVariable(*ParseExpression("-7 / 2"), VariableOf(number));
  // -3.5 is truncated toward zero when stored into an integer.
  EXPECT_EQ(number, -3);
  double real = 0;
  EvaluateIntoVariable(*ParseExpression("Big"), VariableOf(real));  // variable to variable
  // The ULONG reading of -1 reaches the double unchanged, as 4294967295.
  EXPECT_EQ(real, 4294967295.0);
  EvaluateIntoVariable(*ParseExpression("Name"), target);
  EXPECT_EQ(std::string(text, 4), "Hell");
  uint8_t byte = 0;
  EvaluateIntoVariable(*ParseExpression("257"), Variable{VariableType::kByte, &byte, 1});
  // Only the low 8 bits of 257 fit into the byte, leaving 1.
  EXPECT_EQ(byte, 1);
}

// A bound procedure: joins its arguments with '+' (the first is on top of the stack).
void JoinArguments() {
  // Join('a', 1 + 1) pops 'a', then '2', then an empty string for the missing third argument,
  // hence "a+2+".
  std::string a = PopString(), b = PopString(), c = PopString();
  PushString(a + "+" + b + "+" + c);
}
void Twice() {
  // Twice(Twice(1.25)) is 5, and adding 1 gives the expected 6.
  PushNumber(2 * PopNumber());
}
void LeavesExtra() {
  PopString();
  PushString("extra");
  PushNumber(5);
}

TEST_F(EvaluatorTest, BoundProceduresTakeTheirArgumentsFromTheValueStack) {
  BindProcedure("Join", JoinArguments, 3, ValueClass::kString);
  BindProcedure("Twice", Twice, 1, ValueClass::kReal);
  BindProcedure("Extra", LeavesExtra, 1, ValueClass::kInteger);
  // The depth is taken before any call, so the later check shows nothing is left on the value
  // stack.
  int depth = ValueStackDepth();
  EXPECT_EQ(Eval("Join('a', 1 + 1)"), "a+2+");
  EXPECT_EQ(Eval("Twice(Twice(1.25)) + 1"), "6");
  EXPECT_EQ(Eval("Extra(1)"), "5");
  EXPECT_EQ(ValueStackDepth(), depth);  // what a procedure leaves behind is removed
  // Twice is bound with one argument, so two arguments fail, and so does the name without
  // parentheses.
  EXPECT_EQ(Eval("Twice(1, 2)"), "<no tree>");
  EXPECT_EQ(Eval("Twice"), "<no tree>");
}

// Sums its 25 arguments (empty ones count 0).
void SumOf25() {
  // Missing arguments pop as 0. Sum(3,4) = 7, then Sum(2,7,5) = 14 and Sum(25) = 25, so the outer
  // call adds 1 + 14 + (6 through 24 = 285) + 25 = 325.
  double sum = 0;
  for (int i = 0; i < 25; ++i)
    sum += PopNumber();
  PushNumber(sum);
}

TEST_F(EvaluatorTest, BoundProceduresNestInsideTheirArguments) {
  BindProcedure("Sum", SumOf25, 25, ValueClass::kReal);
  int depth = ValueStackDepth();
  EXPECT_EQ(Eval("Sum(1, Sum(2, Sum(3, 4), 5), 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, "
                 "19, 20, 21, 22, 23, 24, Sum(25))"),
            "325");
  EXPECT_EQ(ValueStackDepth(), depth);
}

TEST_F(EvaluatorTest, GetIniReadsTheProgramsOwnFileOrAnother) {
  char dir_template[] = "/tmp/kv_getini_XXXXXX";
  std::string dir = mkdtemp(dir_template);
  const char* saved = getenv("KEYVORA_CONFIG");
  std::string saved_value = saved ? saved : "";
  // KEYVORA_CONFIG points the program's own KVR32.INI and any bare file name at the temporary
  // folder. The old value is saved first so it can be restored.
  setenv("KEYVORA_CONFIG", dir.c_str(), 1);
  ASSERT_TRUE(PutProfileString(dir + "/KVR32.INI", "TipOfDay", "ShowTip", "1"));
  ASSERT_TRUE(PutProfileString(dir + "/other.ini", "S", "K", "v"));
  // With two arguments the lookup reads the program's own KVR32.INI.
  EXPECT_EQ(Eval("GETINI('TipOfDay', 'ShowTip')"), "1");
  EXPECT_EQ(Eval("GETINI('tipofday', 'FirstTip', 'none')"), "none");
  // A bare file name is looked up in the same folder, a full path is used as it is, and a missing
  // file gives the default.
  EXPECT_EQ(Eval("GETINI('S', 'K', '', 'other.ini')"), "v");
  EXPECT_EQ(Eval("GETINI('S', 'K', 'd', '" + dir + "/other.ini')"), "v");
  EXPECT_EQ(Eval("GETINI('S', 'K', 'd', 'missing.ini')"), "d");
  // Restores the variable exactly, unsetting it if it was unset before.
  if (saved)
    setenv("KEYVORA_CONFIG", saved_value.c_str(), 1);
  else
    unsetenv("KEYVORA_CONFIG");
  std::filesystem::remove_all(dir);
}

void LeavesNothing() {
  // Pops its argument and pushes nothing, so it has no result to return.
  PopString();
}

using EvaluatorDeathTest = EvaluatorTest;

// The suite name ends in DeathTest, which gtest runs ahead of other suites.
TEST_F(EvaluatorDeathTest, FunctionsWithoutAResultHalt) {
  ExprTree memory = ParseExpression("MEMORY(1)");
  ASSERT_TRUE(memory);  // reserved: it parses, but has no rule
  // The halt ends the process with status 2 and this message, so it is checked in a child process
  // through EXPECT_EXIT.
  EXPECT_EXIT(ValueAsString(*memory), ::testing::ExitedWithCode(2),
              "No return value from function");
  BindProcedure("Nothing", LeavesNothing, 1, ValueClass::kString);
  ExprTree nothing = ParseExpression("Nothing('a')");
  ASSERT_TRUE(nothing);
  EXPECT_EXIT(ValueAsInteger(*nothing), ::testing::ExitedWithCode(2),
              "No return value from function");
}

}  // namespace
}  // namespace kv
