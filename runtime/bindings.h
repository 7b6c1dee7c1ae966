// Names the evaluator knows: the binding table and the scope stack of the calling thread.
//
// The table is an ordered tree of entries keyed by name, compared without regard to case
// in the collation order of the character set (CompareStrings). It always holds the root
// entry "MMMMMMM", which is not a usable name. Entries are built-in functions, the
// operator keywords AND, OR, XOR and NOT, bound procedures and bound variables; the
// built-ins and keywords are put in the first time a table is used (first lookup or bind)
// after it was created or cleared, so every scope sees them. BIND replaces any entry of
// the same name, built-ins included.
//
// Both the table and the stack of saved tables are thread_local: every program thread is
// a system thread of its own, so switching threads needs no save and restore, and a
// thread's bindings go when it ends (its open scopes are popped, then its table cleared).
#pragma once

#include <string_view>

#include "runtime/evaluator.h"
#include "runtime/variable.h"

namespace kv {

enum class EntryKind : uint8_t { kRoot, kFunction, kKeyword, kVariable };

struct BindingEntry {
  EntryKind kind = EntryKind::kRoot;
  FunctionEntry function;              // kFunction
  Operator keyword = Operator::kNone;  // kKeyword
  Variable variable;                   // kVariable
};

constexpr size_t kMaxBindName = 100;  // BIND uses at most this much of a name
constexpr char kRootEntryName[] = "MMMMMMM";

// BIND(name, variable). The name is cut after its first run of letters, digits, '_' and
// ':' plus one optional '#', '$' or '"'; an empty cut (or the root's name) binds nothing.
void Bind(std::string_view name, const Variable& variable);
// Binds a procedure callable as a function of at most `max_args` (0-25) arguments whose
// result is read in class `result`.
void BindProcedure(std::string_view name, BoundProcedure procedure, int max_args,
                   ValueClass result);
// PUSHSCOPE: saves the current table and starts an empty one.
void PushScope();
// POPSCOPE: discards the current table and restores the saved one. Without a saved table
// it halts with error 802 " : Mismatched POPSCOPE".
void PopScope();
// Discards the current table (the saved ones stay).
void ClearBindings();
// Pops every open scope and clears the bindings: what a thread leaves behind at its end.
void EndThreadBindings();
int ScopeDepth();  // saved tables on the calling thread's stack

// The entry for a name in the current table (filling it with the built-ins first), or
// nullptr when unknown.
const BindingEntry* LookupName(std::string_view name);

}  // namespace kv
