// Inside the evaluator: a value in its own class, the conversions between classes, and
// the one recursive Evaluate that the node operations of evaluator.h are built on.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/evaluator.h"

namespace kv::expr {

struct Value {
  ValueClass value_class = ValueClass::kInteger;
  int32_t integer = 0;
  double real = 0;
  std::string text;  // string and picture
};

Value IntegerValue(int32_t value);
Value RealValue(double value);  // a result that is no finite number becomes 0
Value StringValue(std::string text);

std::string AsString(const Value& value);
int32_t AsInteger(const Value& value);
double AsReal(const Value& value);
bool AsTruth(const Value& value);

Value Evaluate(const ExprNode& node);

// The longest string any operation builds (ALL, CENTER, LEFT, RIGHT widths are cut to it).
constexpr int32_t kMaxStringLength = 65535;

}  // namespace kv::expr
