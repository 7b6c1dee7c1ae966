// The built-in functions of the evaluator: their table (name, opcode, argument counts,
// result class) and their evaluation, bound procedures included.
#pragma once

#include <span>

#include "runtime/evaluator.h"
#include "runtime/expr_value.h"

namespace kv {

constexpr int kMaxArguments = 25;  // CHOOSE and INLIST take the most

// Every built-in, in name order; the binding table copies them into each new table.
std::span<const FunctionEntry> BuiltinFunctions();

namespace expr {
// Evaluates a call node in the class of its function. MEMORY, which has no rule, and a
// bound procedure that leaves no result halt with error 406.
Value CallFunction(const ExprNode& call);
}  // namespace expr

}  // namespace kv
