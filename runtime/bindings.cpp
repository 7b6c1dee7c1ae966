/*
 * Keeps the calling thread's names in a thread_local current table plus a stack of saved tables.
 * Every call reaches the current table through CurrentTable, which creates the table when it is
 * absent and fills it once. Bind and BindProcedure pass their entry to Enter, which trims the name
 * and replaces any entry equal to it regardless of case. A pushed scope starts with only the fill
 * and loses its own binds when popped.
 */
#include "runtime/bindings.h"

#include <cassert>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/character_tables.h"
#include "runtime/errors.h"
#include "runtime/expr_functions.h"
#include "runtime/string_compare.h"

namespace kv {
namespace {

struct NameOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    // Names that differ only in case compare equal, so they are one key in the map.
    return CompareStrings(a, b, /*ignore_case=*/true) < 0;
  }
};

struct BindingTable {
  std::map<std::string, BindingEntry, NameOrder> entries;
  bool filled = false;
};

struct ThreadScopes {
  std::unique_ptr<BindingTable> current;
  std::vector<std::unique_ptr<BindingTable>> saved;
};

thread_local ThreadScopes scopes;

void AddKeyword(BindingTable& table, const char* name, Operator op) {
  BindingEntry entry;
  entry.kind = EntryKind::kKeyword;
  entry.keyword = op;
  table.entries.emplace(name, entry);
}

BindingTable& CurrentTable() {
  if (!scopes.current) scopes.current = std::make_unique<BindingTable>();
  BindingTable& table = *scopes.current;
  if (!table.filled) {
    table.filled = true;
    // The root entry is a default BindingEntry, so its kind is kRoot, which LookupName hides.
    table.entries.emplace(kRootEntryName, BindingEntry{});
    for (const FunctionEntry& function : BuiltinFunctions()) {
      BindingEntry entry;
      entry.kind = EntryKind::kFunction;
      entry.function = function;
      // emplace keeps an existing key, so of two built-ins equal without case the first one listed
      // stays.
      table.entries.emplace(function.name, entry);
    }
    AddKeyword(table, "AND", Operator::kAnd);
    AddKeyword(table, "OR", Operator::kOr);
    AddKeyword(table, "XOR", Operator::kXor);
    AddKeyword(table, "NOT", Operator::kNot);
  }
  return table;
}

bool NameCharacter(unsigned char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

// The part of a name BIND uses.
std::string CutName(std::string_view name) {
  // The 100-character limit applies before scanning, so a run filling all 100 characters leaves no
  // room for a '#', '$' or '"' suffix. Example: "A1:B#2" cuts to "A1:B#", while "#X" cuts to ""
  // because the suffix needs at least one name character before it.
  name = name.substr(0, std::min(name.size(), kMaxBindName));
  size_t end = 0;
  while (end < name.size() && NameCharacter(static_cast<unsigned char>(name[end])))
    ++end;
  if (end > 0 && end < name.size() && (name[end] == '#' || name[end] == '$' || name[end] == '"'))
    ++end;
  std::string cut(name.substr(0, end));
  // Binding the root's name therefore binds nothing and cannot replace the root entry.
  if (StringsEqual(cut, kRootEntryName, /*ignore_case=*/true)) cut.clear();
  return cut;
}

void Enter(std::string_view name, const BindingEntry& entry) {
  std::string cut = CutName(name);
  if (cut.empty()) return;
  BindingTable& table = CurrentTable();
  // Erasing first is needed because emplace would keep the old entry; "Sum" replaces "SUM".
  table.entries.erase(cut);
  table.entries.emplace(std::move(cut), entry);
}

}  // namespace

void Bind(std::string_view name, const Variable& variable) {
  BindingEntry entry;
  entry.kind = EntryKind::kVariable;
  entry.variable = variable;
  Enter(name, entry);
}

void BindProcedure(std::string_view name, BoundProcedure procedure, int max_args,
                   ValueClass result) {
  assert(procedure && max_args >= 0 && max_args <= kMaxArguments);
  BindingEntry entry;
  entry.kind = EntryKind::kFunction;
  // When the cut is empty, Enter binds nothing.
  entry.function.name = CutName(name);
  entry.function.opcode = Builtin::kBound;
  entry.function.max_args = max_args;
  entry.function.result = result;
  entry.function.procedure = procedure;
  Enter(name, entry);
}

void PushScope() {
  // current may still be null here; PopScope then restores null and CurrentTable rebuilds it.
  scopes.saved.push_back(std::move(scopes.current));
  scopes.current = std::make_unique<BindingTable>();
}

void PopScope() {
  if (scopes.saved.empty()) Fatal(802, "Mismatched POPSCOPE");
  scopes.current = std::move(scopes.saved.back());
  scopes.saved.pop_back();
}

void ClearBindings() {
  scopes.current.reset();
}

void EndThreadBindings() {
  // Each pop discards the top table, so after the loop the bottom-most table is current and is
  // then cleared.
  while (!scopes.saved.empty())
    PopScope();
  ClearBindings();
}

int ScopeDepth() {
  return static_cast<int>(scopes.saved.size());
}

const BindingEntry* LookupName(std::string_view name) {
  BindingTable& table = CurrentTable();
  // The name is looked up as given, not cut as Bind cuts it.
  auto found = table.entries.find(std::string(name));
  if (found == table.entries.end() || found->second.kind == EntryKind::kRoot) return nullptr;
  return &found->second;
}

}  // namespace kv
