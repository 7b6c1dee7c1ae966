// Evaluation of expression trees. Every node is evaluated into a Value of its own class;
// the node operations of evaluator.h convert that value into the class asked for:
//   integer -> string   decimal text          real -> string    NumberToText
//   real -> integer     truncated toward zero, wrapped to 32 bits
//   string -> number    TextToNumber (clipped, cut to 40 characters, read like atof)
// Arithmetic works on reals; a result that is no finite number (x / 0, SQRT(-1), an
// overflow) is 0, so no NaN or infinity ever reaches a variable or a comparison.
#include <cassert>
#include <cmath>

#include "runtime/expr_functions.h"
#include "runtime/expr_value.h"
#include "runtime/picture.h"
#include "runtime/string_compare.h"

namespace kv {
namespace expr {

Value IntegerValue(int32_t value) {
  Value v;
  v.value_class = ValueClass::kInteger;
  v.integer = value;
  return v;
}

Value RealValue(double value) {
  Value v;
  v.value_class = ValueClass::kReal;
  v.real = std::isfinite(value) ? value : 0.0;
  return v;
}

Value StringValue(std::string text) {
  Value v;
  v.value_class = ValueClass::kString;
  v.text = std::move(text);
  return v;
}

std::string AsString(const Value& value) {
  switch (value.value_class) {
    case ValueClass::kInteger:
      return std::to_string(value.integer);
    case ValueClass::kReal:
      return NumberToText(value.real);
    default:
      return value.text;
  }
}

int32_t AsInteger(const Value& value) {
  switch (value.value_class) {
    case ValueClass::kInteger:
      return value.integer;
    case ValueClass::kReal:
      return TruncateToInteger(value.real);
    default:
      return TruncateToInteger(TextToNumber(value.text));
  }
}

double AsReal(const Value& value) {
  switch (value.value_class) {
    case ValueClass::kInteger:
      return value.integer;
    case ValueClass::kReal:
      return value.real;
    default:
      return TextToNumber(value.text);
  }
}

bool AsTruth(const Value& value) {
  switch (value.value_class) {
    case ValueClass::kInteger:
      return value.integer != 0;
    case ValueClass::kReal:
      return value.real != 0.0;
    default:
      return value.text.find_first_not_of(' ') != std::string::npos;
  }
}

namespace {

// A zero or blank of a class: what an index out of range reads.
Value EmptyValue(ValueClass value_class) {
  if (value_class == ValueClass::kInteger) return IntegerValue(0);
  if (value_class == ValueClass::kReal) return RealValue(0);
  return StringValue({});
}

Value ReadVariable(const Variable& variable) {
  if (variable.IsArray()) return EmptyValue(variable.Class());  // the parser prevents it
  if (variable.type == VariableType::kULong) {
    double value = variable.ReadReal();  // above 2^31 - 1 the value is kept as a real
    return value > INT32_MAX ? RealValue(value) : IntegerValue(variable.ReadInteger());
  }
  switch (variable.Class()) {
    case ValueClass::kInteger:
      return IntegerValue(variable.ReadInteger());
    case ValueClass::kReal:
      return RealValue(variable.ReadReal());
    default:
      return StringValue(variable.ReadString());
  }
}

// The array element a variable or subscript node stands for; std::nullopt when an index
// is out of range or the node selects a character instead.
std::optional<Variable> ResolveElement(const ExprNode& node) {
  if (node.kind == NodeKind::kVariable) return node.variable;
  if (node.kind != NodeKind::kSubscript) return std::nullopt;
  std::optional<Variable> base = ResolveElement(*node.operands[0]);
  if (!base || !base->IsArray()) return std::nullopt;
  return base->Element(AsInteger(Evaluate(*node.operands[1])));
}

// Characters `first` through `last` (1-based) that exist.
std::string Characters(const std::string& text, int64_t first, int64_t last) {
  first = std::max<int64_t>(first, 1);
  last = std::min<int64_t>(last, static_cast<int64_t>(text.size()));
  if (last < first) return {};
  return text.substr(first - 1, last - first + 1);
}

// An element of an array, or one character of a string variable (or string element).
// Each index is evaluated once.
Value Subscript(const ExprNode& node) {
  std::optional<Variable> base = ResolveElement(*node.operands[0]);
  int32_t index = AsInteger(Evaluate(*node.operands[1]));
  if (!base) return EmptyValue(node.value_class);  // an outer index was out of range
  if (!base->IsArray()) return StringValue(Characters(base->ReadString(), index, index));
  std::optional<Variable> element = base->Element(index);
  if (!element || element->IsArray()) return EmptyValue(node.value_class);
  return ReadVariable(*element);
}

// Reals are equal when their difference is 0 or at least 2^50 times smaller than either
// of them (a zero operand counts as 1.0).
int CompareReals(double a, double b) {
  double difference = a - b;
  if (difference == 0) return 0;
  int e_difference, e_a, e_b;
  std::frexp(difference, &e_difference);
  std::frexp(a == 0 ? 1.0 : a, &e_a);
  std::frexp(b == 0 ? 1.0 : b, &e_b);
  if (e_difference <= e_a - 50 || e_difference <= e_b - 50) return 0;
  return a < b ? -1 : 1;
}

int Compare(const Value& a, const Value& b) {
  if (a.value_class == ValueClass::kInteger && b.value_class == ValueClass::kInteger)
    return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
  if (a.value_class != ValueClass::kString || b.value_class != ValueClass::kString)
    return CompareReals(AsReal(a), AsReal(b));
  return CompareStrings(a.text, b.text);
}

Value Arithmetic(Operator op, double a, double b) {
  switch (op) {
    case Operator::kAdd:
      return RealValue(a + b);
    case Operator::kSubtract:
      return RealValue(a - b);
    case Operator::kMultiply:
      return RealValue(a * b);
    case Operator::kDivide:
      return RealValue(a / b);
    case Operator::kRemainder:
      return RealValue(std::fmod(a, b));
    default:
      assert(op == Operator::kPower);
      return RealValue(std::pow(a, b));
  }
}

Value Binary(const ExprNode& node) {
  Value left = Evaluate(*node.operands[0]);
  Value right = Evaluate(*node.operands[1]);
  auto truth = [](bool b) { return IntegerValue(b ? 1 : 0); };
  switch (node.op) {
    case Operator::kOr:
      return truth(AsTruth(left) || AsTruth(right));
    case Operator::kXor:
      return truth(AsTruth(left) != AsTruth(right));
    case Operator::kAnd:
      return truth(AsTruth(left) && AsTruth(right));
    case Operator::kEqual:
      return truth(Compare(left, right) == 0);
    case Operator::kNotEqual:
      return truth(Compare(left, right) != 0);
    case Operator::kLess:
      return truth(Compare(left, right) < 0);
    case Operator::kGreater:
      return truth(Compare(left, right) > 0);
    case Operator::kLessEqual:
      return truth(Compare(left, right) <= 0);
    case Operator::kGreaterEqual:
      return truth(Compare(left, right) >= 0);
    case Operator::kConcat:
      return StringValue(AsString(left) + AsString(right));
    default:
      return Arithmetic(node.op, AsReal(left), AsReal(right));
  }
}

}  // namespace

Value Evaluate(const ExprNode& node) {
  switch (node.kind) {
    case NodeKind::kLiteral: {
      Value v;
      v.value_class = node.value_class;
      v.integer = node.integer;
      v.real = node.real;
      v.text = node.text;
      return v;
    }
    case NodeKind::kVariable:
      return ReadVariable(node.variable);
    case NodeKind::kSubscript:
      return Subscript(node);
    case NodeKind::kSubstring: {
      std::string text = AsString(Evaluate(*node.operands[0]));
      return StringValue(Characters(text, AsInteger(Evaluate(*node.operands[1])),
                                    AsInteger(Evaluate(*node.operands[2]))));
    }
    case NodeKind::kUnary: {
      Value operand = Evaluate(*node.operands[0]);
      if (node.op == Operator::kNot) return IntegerValue(AsTruth(operand) ? 0 : 1);
      return RealValue(-AsReal(operand));
    }
    case NodeKind::kBinary:
      return Binary(node);
    case NodeKind::kCall:
      return CallFunction(node);
  }
  return IntegerValue(0);
}

}  // namespace expr

std::string ValueAsString(const ExprNode& node) {
  return expr::AsString(expr::Evaluate(node));
}
int32_t ValueAsInteger(const ExprNode& node) {
  return expr::AsInteger(expr::Evaluate(node));
}
double ValueAsReal(const ExprNode& node) {
  return expr::AsReal(expr::Evaluate(node));
}
bool EvaluateToTruth(const ExprNode& node) {
  return expr::AsTruth(expr::Evaluate(node));
}

void EvaluateIntoVariable(const ExprNode& node, const Variable& target) {
  expr::Value value = expr::Evaluate(node);
  switch (value.value_class) {
    case ValueClass::kInteger:
      target.Assign(value.integer);
      break;
    case ValueClass::kReal:
      target.Assign(value.real);
      break;
    default:
      target.Assign(std::string_view(value.text));
      break;
  }
}

}  // namespace kv
