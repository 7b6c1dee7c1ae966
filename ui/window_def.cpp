// The window-definition registry and small helpers over definitions.
#include "ui/window_def.h"

#include <cctype>
#include <map>
#include <mutex>

namespace kv {
namespace {

// ORDER: enum ControlKind.
constexpr const char* kControlKindNames[] = {
    "Button", "Check", "Option", "Radio", "Group",   "Prompt",  "String",
    "Entry",  "Text",  "List",   "Drop",  "Sheet",   "Tab",     "Progress",
    "Spin",   "Image", "Line",   "Box",   "Ellipse", "ToolBar",
};
// The assert ties the table's length to the enum, so a kind added after kToolBar without a name
// fails to compile. A name inserted in the wrong place still compiles.
static_assert(sizeof kControlKindNames / sizeof kControlKindNames[0] ==
              static_cast<size_t>(ControlKind::kToolBar) + 1);

// Returns an upper-cased copy. The cast to unsigned char keeps bytes above 127 from reaching
// std::toupper as negative values.
std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Maps each upper-cased "MODULE$LABEL" name to the registered definition; the mutex guards the map
// against concurrent registration and lookup.
struct Registry {
  std::mutex mutex;
  std::map<std::string, const WindowDef*> defs;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: used until _Exit
  return *registry;
}

}  // namespace

// kind must be one of the enumerators, since its value is used directly as the index into the name
// table.
const char* ControlKindName(ControlKind kind) {
  return kControlKindNames[static_cast<int>(kind)];
}

bool TakesInput(ControlKind kind) {
  switch (kind) {
    case ControlKind::kEntry:
    case ControlKind::kText:
    case ControlKind::kSpin:
    case ControlKind::kCheck:
    case ControlKind::kOption:
    case ControlKind::kDrop:
      return true;
    default:
      return false;
  }
}

void RegisterWindowDef(const WindowDef& def) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // operator[] overwrites any earlier entry under the same upper-cased key, so "main$appframe" and
  // "MAIN$APPFRAME" share one slot; only the address is kept.
  r.defs[Upper(def.name)] = &def;
}

const WindowDef* FindWindowDef(const std::string& name) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // The lookup key is upper-cased the same way as at registration; an absent name gives nullptr.
  auto it = r.defs.find(Upper(name));
  return it == r.defs.end() ? nullptr : it->second;
}

const WindowDef* FindWindowDef(const std::string& module, const std::string& label) {
  return FindWindowDef(module + "$" + label);
}

// A lone '&' is dropped and "&&" becomes one '&'. Example: "&&&x" gives "&" from the pair, drops
// the third '&', then keeps 'x', so the result is "&x". A trailing '&' is dropped too.
std::string StripMnemonic(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace kv
