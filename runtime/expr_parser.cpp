// The evaluator's parser: recursive descent, one function per grammar rule, the binary
// operators' precedence in the table below. Names are looked up in the calling thread's
// binding table while the text is read.
//
//   level  rule           operators (all binary levels associate to the left)
//   1      expression     OR XOR          stops at ',' ':' ')' ']' and the end; any other
//                                         operator there fails the parse
//   2      conjunction    AND
//   3      negation       prefix NOT ~    an odd count negates the comparison that follows
//   4      comparison     = <> ~= < > <= =< ~> >= => ~<   (two characters may stand apart)
//   5      concatenation  &
//   6      sum            + -
//   7      product        * / %
//   8      power          ^               2^3^2 is (2^3)^2
//   9      signed term    prefix - +      binds tighter than ^: -2^2 is 4
//   10     term           ( expression ) | literal | picture | variable [subscripts]
//                         | function ( arguments )
//
// Trees are kept at most kMaxDepth deep (and the parser's own recursion with them), so
// that no text, however long, can exhaust the stack when a tree is parsed, evaluated or
// destroyed.
#include <algorithm>
#include <cassert>

#include "runtime/bindings.h"
#include "runtime/errors.h"
#include "runtime/evaluator.h"
#include "runtime/expr_tokens.h"

namespace kv {
namespace {

using expr::Token;
using expr::TokenKind;

constexpr int kMaxDepth = 200;

// The binary operators: the level they bind at, the token that starts them and the second
// character of a two-character comparison (0 for none).
struct BinaryOperator {
  int level;
  char first;
  char second;
  const char* keyword;
  Operator op;
};

const BinaryOperator kBinaryOperators[] = {
    {1, 0, 0, "OR", Operator::kOr},
    {1, 0, 0, "XOR", Operator::kXor},
    {2, 0, 0, "AND", Operator::kAnd},
    // Two-character comparisons come before their one-character starts.
    {4, '<', '>', nullptr, Operator::kNotEqual},
    {4, '~', '=', nullptr, Operator::kNotEqual},
    {4, '<', '=', nullptr, Operator::kLessEqual},
    {4, '=', '<', nullptr, Operator::kLessEqual},
    {4, '~', '>', nullptr, Operator::kLessEqual},
    {4, '>', '=', nullptr, Operator::kGreaterEqual},
    {4, '=', '>', nullptr, Operator::kGreaterEqual},
    {4, '~', '<', nullptr, Operator::kGreaterEqual},
    {4, '=', 0, nullptr, Operator::kEqual},
    {4, '<', 0, nullptr, Operator::kLess},
    {4, '>', 0, nullptr, Operator::kGreater},
    {5, '&', 0, nullptr, Operator::kConcat},
    {6, '+', 0, nullptr, Operator::kAdd},
    {6, '-', 0, nullptr, Operator::kSubtract},
    {7, '*', 0, nullptr, Operator::kMultiply},
    {7, '/', 0, nullptr, Operator::kDivide},
    {7, '%', 0, nullptr, Operator::kRemainder},
    {8, '^', 0, nullptr, Operator::kPower},
};

constexpr int kNegationLevel = 3;
constexpr int kSignedLevel = 9;

ValueClass BinaryClass(Operator op) {
  switch (op) {
    case Operator::kConcat:
      return ValueClass::kString;
    case Operator::kAdd:
    case Operator::kSubtract:
    case Operator::kMultiply:
    case Operator::kDivide:
    case Operator::kRemainder:
    case Operator::kPower:
      return ValueClass::kReal;
    default:
      return ValueClass::kInteger;
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) : tokens_(text) { Advance(); }

  ExprTree Parse(bool whole, size_t* stop);

 private:
  void Advance() { token_ = tokens_.Next(); }
  bool AtSymbol(char c) const { return token_.kind == TokenKind::kSymbol && token_.symbol == c; }
  bool AtKeyword(Operator op) const;
  ExprTree Fail() {
    failed_ = true;
    return nullptr;
  }
  ExprTree Node(NodeKind kind, ValueClass value_class, Operator op = Operator::kNone);
  ExprTree Adopt(ExprTree node, ExprTree operand);  // nullptr when the tree grows too deep
  Operator MatchBinary(int level);

  ExprTree Expression();
  ExprTree Binary(int level);
  ExprTree Negation();
  ExprTree SignedTerm();
  ExprTree Term();
  ExprTree Literal();
  ExprTree Name();
  ExprTree Subscripts(ExprTree variable);
  ExprTree Call(const FunctionEntry& function);

  expr::Tokenizer tokens_;
  Token token_;
  bool failed_ = false;
  int error_ = 800;
  int nesting_ = 0;
};

bool Parser::AtKeyword(Operator op) const {
  if (token_.kind != TokenKind::kIdentifier) return false;
  const BindingEntry* entry = LookupName(token_.text);
  return entry && entry->kind == EntryKind::kKeyword && entry->keyword == op;
}

ExprTree Parser::Node(NodeKind kind, ValueClass value_class, Operator op) {
  auto node = std::make_unique<ExprNode>();
  node->kind = kind;
  node->value_class = value_class;
  node->op = op;
  return node;
}

ExprTree Parser::Adopt(ExprTree node, ExprTree operand) {
  if (operand) {
    node->depth = std::max(node->depth, operand->depth + 1);
    if (node->depth > kMaxDepth) return Fail();
  }
  node->operands.push_back(std::move(operand));
  return node;
}

// Consumes the operator of `level` at the current token (both characters of a
// two-character comparison) and returns it; kNone when the token is no such operator.
Operator Parser::MatchBinary(int level) {
  for (const BinaryOperator& entry : kBinaryOperators) {
    if (entry.level != level) continue;
    if (entry.keyword) {
      if (!AtKeyword(entry.op)) continue;
    } else {
      if (!AtSymbol(entry.first)) continue;
      if (entry.second && tokens_.PeekCharacter() != entry.second) continue;
      if (entry.second) tokens_.SkipCharacter();
    }
    Advance();
    return entry.op;
  }
  return Operator::kNone;
}

ExprTree Parser::Parse(bool whole, size_t* stop) {
  ExprTree tree = Expression();
  if (!failed_ && whole && token_.kind != TokenKind::kEnd) failed_ = true;
  if (failed_) {
    Post(error_);
    return nullptr;
  }
  if (stop) *stop = token_.start;
  return tree;
}

// expression -> conjunction { (OR | XOR) conjunction }
ExprTree Parser::Expression() {
  if (++nesting_ > kMaxDepth) return Fail();
  ExprTree tree = Binary(1);
  --nesting_;
  if (failed_) return nullptr;
  if (token_.kind == TokenKind::kSymbol && !AtSymbol(',') && !AtSymbol(':') && !AtSymbol(')') &&
      !AtSymbol(']'))
    return Fail();
  return tree;
}

// conjunction   -> negation { AND negation }
// comparison    -> concatenation { compop concatenation }
// concatenation -> sum { '&' sum }
// sum           -> product { ('+' | '-') product }
// product       -> power { ('*' | '/' | '%') power }
// power         -> signed { '^' signed }
// (and level 1, expression, through Expression above)
ExprTree Parser::Binary(int level) {
  auto operand = [&]() -> ExprTree {
    if (level + 1 == kNegationLevel) return Negation();
    if (level + 1 == kSignedLevel) return SignedTerm();
    return Binary(level + 1);
  };
  ExprTree left = operand();
  while (left) {
    Operator op = MatchBinary(level);
    if (op == Operator::kNone) break;
    ExprTree right = operand();
    if (!right) return nullptr;
    ExprTree node = Adopt(Node(NodeKind::kBinary, BinaryClass(op), op), std::move(left));
    if (node) node = Adopt(std::move(node), std::move(right));
    left = std::move(node);
  }
  return left;
}

// negation -> { NOT | '~' } comparison
ExprTree Parser::Negation() {
  int count = 0;
  while (AtKeyword(Operator::kNot) ||
         (AtSymbol('~') && tokens_.PeekCharacter() != '=' && tokens_.PeekCharacter() != '<' &&
          tokens_.PeekCharacter() != '>')) {
    ++count;
    Advance();
  }
  ExprTree comparison = Binary(kNegationLevel + 1);
  if (!comparison || count % 2 == 0) return comparison;
  return Adopt(Node(NodeKind::kUnary, ValueClass::kInteger, Operator::kNot), std::move(comparison));
}

// signed -> { '-' | '+' } term
ExprTree Parser::SignedTerm() {
  int minus = 0;
  while (AtSymbol('-') || AtSymbol('+')) {
    if (AtSymbol('-')) ++minus;
    Advance();
  }
  ExprTree term = Term();
  if (!term || minus % 2 == 0) return term;
  return Adopt(Node(NodeKind::kUnary, ValueClass::kReal, Operator::kNegate), std::move(term));
}

// term -> '(' expression ')' | literal | picture | name
ExprTree Parser::Term() {
  if (AtSymbol('(')) {
    Advance();
    ExprTree inner = Expression();
    if (!inner || !AtSymbol(')')) return Fail();
    Advance();
    return inner;
  }
  if (token_.kind == TokenKind::kIdentifier) return Name();
  return Literal();
}

// literal -> integer | real | string | picture
ExprTree Parser::Literal() {
  ExprTree node;
  switch (token_.kind) {
    case TokenKind::kInteger:
      node = Node(NodeKind::kLiteral, ValueClass::kInteger);
      node->integer = token_.integer;
      break;
    case TokenKind::kReal:
      node = Node(NodeKind::kLiteral, ValueClass::kReal);
      node->real = token_.real;
      break;
    case TokenKind::kString:
      node = Node(NodeKind::kLiteral, ValueClass::kString);
      node->text = token_.text;
      break;
    case TokenKind::kPicture:
      node = Node(NodeKind::kLiteral, ValueClass::kPicture);
      node->text = token_.text;
      break;
    default:
      return Fail();
  }
  Advance();
  return node;
}

// name -> variable [ subscripts ] | function '(' arguments ')'
ExprTree Parser::Name() {
  const BindingEntry* entry = LookupName(token_.text);
  if (!entry) {
    error_ = 801;
    return Fail();
  }
  if (entry->kind == EntryKind::kFunction) {
    FunctionEntry function = entry->function;
    Advance();
    return Call(function);
  }
  if (entry->kind != EntryKind::kVariable) return Fail();  // a keyword where a term belongs
  ExprTree node = Node(NodeKind::kVariable, entry->variable.Class());
  node->variable = entry->variable;
  Advance();
  if (!AtSymbol('[')) return node->variable.IsArray() ? Fail() : std::move(node);
  return Subscripts(std::move(node));
}

// subscripts -> '[' expression { ',' expression } [ ':' expression ] ']'
// Each index selects an element of an array, and an array needs one index for each of
// its dimensions; an index beyond them on a string selects one character. With ':', the last
// expression before it starts a substring that ends at the expression after it.
ExprTree Parser::Subscripts(ExprTree variable) {
  Advance();  // '['
  int dimensions = variable->variable.dimensions;
  ExprTree base = std::move(variable);
  for (;;) {
    ExprTree index = Expression();
    if (!index) return Fail();
    if (AtSymbol(':')) {
      Advance();
      ExprTree end = Expression();
      if (!end || !AtSymbol(']') || dimensions > 0 || base->value_class != ValueClass::kString)
        return Fail();
      Advance();
      ExprTree node = Adopt(Node(NodeKind::kSubstring, ValueClass::kString), std::move(base));
      if (node) node = Adopt(std::move(node), std::move(index));
      if (node) node = Adopt(std::move(node), std::move(end));
      return node;
    }
    if (dimensions == 0 && base->value_class != ValueClass::kString) return Fail();
    ValueClass value_class = base->value_class;
    ExprTree node = Adopt(Node(NodeKind::kSubscript, value_class), std::move(base));
    if (node) node = Adopt(std::move(node), std::move(index));
    if (!node) return nullptr;
    base = std::move(node);
    if (dimensions > 0) --dimensions;
    if (AtSymbol(']')) {
      Advance();
      return dimensions > 0 ? Fail() : std::move(base);  // every dimension needs its index
    }
    if (!AtSymbol(',')) return Fail();
    Advance();
  }
}

// call -> '(' [ expression { ',' expression } ] ')'
ExprTree Parser::Call(const FunctionEntry& function) {
  if (!AtSymbol('(')) return Fail();
  Advance();
  ExprTree node = Node(NodeKind::kCall, function.result);
  node->function = function;
  int given = 0;
  if (!AtSymbol(')')) {
    for (;;) {
      if (given == function.max_args) return Fail();
      ExprTree argument = Expression();
      if (!argument) return Fail();
      node = Adopt(std::move(node), std::move(argument));
      if (!node) return nullptr;
      ++given;
      if (AtSymbol(')')) break;
      if (!AtSymbol(',')) return Fail();
      Advance();
    }
  }
  Advance();  // ')'
  if (given < function.min_args) return Fail();
  node->operands.resize(function.max_args);
  return node;
}

}  // namespace

ExprTree ParseExpression(std::string_view text) {
  return Parser(text).Parse(true, nullptr);
}

ExprTree ParseExpressionPrefix(std::string_view text, size_t* stop) {
  return Parser(text).Parse(false, stop);
}

}  // namespace kv
