// The expression evaluator: expression text -> tree (ParseExpression) -> values.
//
// A tree is made of ExprNode values owned through ExprTree (std::unique_ptr): destroying
// the root frees the whole tree and never touches a variable. Every node has a class
// (integer, real, string, picture) and is read in any class through the conversions of
// ValueAsString / ValueAsInteger / ValueAsReal: numbers become their decimal text, reals
// are truncated toward zero for integers, texts are read as numbers from their start.
// Names are resolved at parse time through the calling thread's binding table
// (runtime/bindings.h); a tree keeps copies of the variable descriptors and function
// entries it uses, so it stays valid after the scope that bound them is popped (the
// variables themselves must still exist when it is evaluated).
//
// Partial evaluation: Prepare asks a context for the level of each variable (the stage at
// which its value is known, 0 = now) and folds what is known now into literals; then
// TestAtLevel answers 0 (true), 1 (false) or 2 (not decided yet) for each later stage.
//
// The tokenizer, the grammar and its precedence table, the built-in functions and the
// folding rules are described where they are built: expr_tokens.h, expr_parser.cpp,
// expr_functions.cpp, expr_fold.cpp. docs/evaluator.md gives the language in one page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/variable.h"

namespace kv {

enum class NodeKind : uint8_t {
  kLiteral,
  kVariable,
  kSubscript,
  kSubstring,
  kUnary,
  kBinary,
  kCall
};

enum class Operator : uint8_t {
  kNone,
  kNot,     // unary
  kNegate,  // unary
  kOr,
  kXor,
  kAnd,
  kEqual,
  kNotEqual,
  kLess,
  kGreater,
  kLessEqual,
  kGreaterEqual,
  kConcat,
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kRemainder,
  kPower,
};

// Built-in function opcodes; kBound marks a bound procedure. The table that names them is
// in expr_functions.cpp (each row carries its opcode, so the order here is free).
enum class Builtin : uint8_t {
  kBound,
  kAbs,
  kAcos,
  kAge,
  kAll,
  kAsin,
  kAtan,
  kBand,
  kBor,
  kBshift,
  kBxor,
  kCenter,
  kChoose,
  kChr,
  kClip,
  kClock,
  kCos,
  kDate,
  kDay,
  kDeformat,
  kFormat,
  kGetIni,
  kInList,
  kInRange,
  kInString,
  kInt,
  kLeft,
  kLen,
  kLog10,
  kLogE,
  kLower,
  kMemory,
  kMonth,
  kNumeric,
  kRandom,
  kRight,
  kRound,
  kSin,
  kSqrt,
  kSub,
  kTan,
  kToday,
  kUpper,
  kVal,
  kYear,
};

// A bound procedure takes its arguments from the value stack (the first argument on top,
// an empty string for each one the expression left out) and pushes its one result.
using BoundProcedure = void (*)();

struct FunctionEntry {
  std::string name;
  Builtin opcode = Builtin::kBound;
  int min_args = 0;
  int max_args = 0;
  ValueClass result = ValueClass::kString;
  BoundProcedure procedure = nullptr;
};

class LevelContext;

struct ExprNode {
  NodeKind kind = NodeKind::kLiteral;
  ValueClass value_class = ValueClass::kInteger;
  Operator op = Operator::kNone;
  int level = 0;  // set by Prepare
  int depth = 1;  // height of the subtree; the parser keeps it bounded
  // literal
  int32_t integer = 0;
  double real = 0;
  std::string text;  // string and picture literals
  // variable
  Variable variable;
  // function call
  FunctionEntry function;
  // subscript: base, index; substring: base, start, end; unary: operand; binary: left,
  // right; call: max_args slots, empty (nullptr) for arguments not given.
  std::vector<std::unique_ptr<ExprNode>> operands;
  const LevelContext* context = nullptr;  // root only, after Prepare
};

using ExprTree = std::unique_ptr<ExprNode>;

// Parses the whole text as one expression. On failure returns nullptr and posts 801 "No
// BIND on variable" for an unknown name, otherwise 800 "Invalid expression for EVALUATE".
[[nodiscard]] ExprTree ParseExpression(std::string_view text);
// Parses the longest expression at the start of the text; `stop` receives the offset at
// which the first token after it begins (the text's size when the expression ends the
// text). Fails as ParseExpression does when no expression starts the text.
[[nodiscard]] ExprTree ParseExpressionPrefix(std::string_view text, size_t* stop);

// The value of a node in each class.
std::string ValueAsString(const ExprNode& node);
int32_t ValueAsInteger(const ExprNode& node);
double ValueAsReal(const ExprNode& node);
// Integer: not 0; real: not 0.0; string and picture: not empty once trailing blanks go.
bool EvaluateToTruth(const ExprNode& node);
// Evaluates in the tree's own class and assigns the result; a tree that is one variable is
// assigned variable to variable.
void EvaluateIntoVariable(const ExprNode& node, const Variable& target);

// What Prepare asks: the stage at which a variable's value is known (0 = now).
class LevelContext {
 public:
  virtual ~LevelContext() = default;
  virtual int VariableLevel(const Variable& variable) const = 0;
};

// Stores the context in the root, gives every node its level and folds the tree.
void Prepare(ExprTree& tree, const LevelContext& context);
enum TestResult : int { kTrueAtLevel = 0, kFalseAtLevel = 1, kUndecided = 2 };
TestResult TestAtLevel(const ExprNode& node, int level);
// Same shape, operators, functions, literals and variables.
bool SameTree(const ExprNode& a, const ExprNode& b);

}  // namespace kv
