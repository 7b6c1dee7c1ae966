// Partial evaluation and tree comparison.
//
// Prepare walks the tree bottom-up once. Each variable asks the context for its level
// (the stage at which its value is known; 0 = now), a literal has level 0, any other node
// the highest level of its operands. Then, still bottom-up, what is known now is folded:
//   - a variable, unary node or function call of level 0 becomes a literal holding its
//     current value (so every level-0 variable is read once, here);
//   - AND: a false side makes the node the literal 0, two true sides the literal 1, and
//     a side that is true is dropped (the node becomes the other side);
//   - OR: a true side makes it 1, two false sides 0, and a false side is dropped.
// The base of a subscript or substring stays a variable, since it names what is indexed;
// its index expressions are folded like any other.
#include <algorithm>
#include <cassert>

#include "runtime/evaluator.h"
#include "runtime/expr_value.h"

namespace kv {
namespace {

ExprTree LiteralOf(const expr::Value& value) {
  auto node = std::make_unique<ExprNode>();
  node->kind = NodeKind::kLiteral;
  node->value_class = value.value_class;
  node->integer = value.integer;
  node->real = value.real;
  node->text = value.text;
  return node;
}

ExprTree TruthLiteral(bool truth) {
  return LiteralOf(expr::IntegerValue(truth ? 1 : 0));
}

void Fold(ExprTree& node, const LevelContext& context, bool keep_variable);

// Levels of an operand subtree (and folding of what may be folded in it).
int OperandLevels(ExprNode& node, const LevelContext& context) {
  int level = 0;
  for (size_t i = 0; i < node.operands.size(); ++i) {
    ExprTree& operand = node.operands[i];
    if (!operand) continue;
    bool is_base =
        i == 0 && (node.kind == NodeKind::kSubscript || node.kind == NodeKind::kSubstring);
    Fold(operand, context, is_base);
    level = std::max(level, operand->level);
  }
  return level;
}

void Fold(ExprTree& node, const LevelContext& context, bool keep_variable) {
  if (node->kind == NodeKind::kVariable) {
    node->level = context.VariableLevel(node->variable);
  } else if (node->kind == NodeKind::kLiteral) {
    node->level = 0;
  } else {
    node->level = OperandLevels(*node, context);
  }
  bool known = node->level <= 0;
  switch (node->kind) {
    case NodeKind::kVariable:
      if (keep_variable) return;
      [[fallthrough]];
    case NodeKind::kUnary:
    case NodeKind::kCall:
      if (known) node = LiteralOf(expr::Evaluate(*node));
      return;
    case NodeKind::kBinary:
      break;
    default:
      return;
  }
  if (node->op != Operator::kAnd && node->op != Operator::kOr) return;
  TestResult left = TestAtLevel(*node->operands[0], 0);
  TestResult right = TestAtLevel(*node->operands[1], 0);
  // For AND a false side decides and a true side is dropped; OR is the mirror image.
  TestResult deciding = node->op == Operator::kAnd ? kFalseAtLevel : kTrueAtLevel;
  TestResult dropped = node->op == Operator::kAnd ? kTrueAtLevel : kFalseAtLevel;
  if (left == deciding || right == deciding) {
    node = TruthLiteral(deciding == kTrueAtLevel);
  } else if (left == dropped && right == dropped) {
    node = TruthLiteral(dropped == kTrueAtLevel);
  } else if (left == dropped) {
    ExprTree kept = std::move(node->operands[1]);
    node = std::move(kept);
  } else if (right == dropped) {
    ExprTree kept = std::move(node->operands[0]);
    node = std::move(kept);
  }
}

}  // namespace

void Prepare(ExprTree& tree, const LevelContext& context) {
  assert(tree);
  Fold(tree, context, false);
  tree->context = &context;
}

TestResult TestAtLevel(const ExprNode& node, int level) {
  if (node.level > level) return kUndecided;
  return EvaluateToTruth(node) ? kTrueAtLevel : kFalseAtLevel;
}

bool SameTree(const ExprNode& a, const ExprNode& b) {
  if (a.kind != b.kind || a.op != b.op || a.value_class != b.value_class ||
      a.operands.size() != b.operands.size())
    return false;
  switch (a.kind) {
    case NodeKind::kLiteral:
      if (a.integer != b.integer || a.text != b.text) return false;
      if (a.real != b.real && !(a.real != a.real && b.real != b.real)) return false;
      break;
    case NodeKind::kVariable:
      if (!(a.variable == b.variable)) return false;
      break;
    case NodeKind::kCall:
      if (a.function.opcode != b.function.opcode || a.function.procedure != b.function.procedure)
        return false;
      break;
    default:
      break;
  }
  for (size_t i = 0; i < a.operands.size(); ++i) {
    const ExprTree& x = a.operands[i];
    const ExprTree& y = b.operands[i];
    if (!x != !y) return false;
    if (x && !SameTree(*x, *y)) return false;
  }
  return true;
}

}  // namespace kv
