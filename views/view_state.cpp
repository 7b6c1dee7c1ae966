// Per-thread view states, filter and order texts, and building the cursor chain.
#include "views/view_state.h"

#include <map>

#include "runtime/errors.h"
#include "views/range_limits.h"
#include "views/view.h"

namespace kv {
namespace {

// Keyed by the view's serial, so a view made where a destroyed one was never finds the
// state that one left on another thread.
thread_local std::map<uint64_t, std::unique_ptr<ViewState>> states;

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// Looks up the state by the view's serial. When it must make one, it applies the static texts
// between SaveState and RestoreState and drops the filter's return code, so a static filter that
// does not parse leaves the new state unfiltered.
ViewState* StateOf(const View& view, bool make) {
  auto it = states.find(view.Serial());
  if (it != states.end()) return it->second.get();
  if (!make) return nullptr;
  auto state = std::make_unique<ViewState>();
  SaveState();
  if (!view.StaticFilter().empty()) (void)SetFilter(*state, view.StaticFilter());
  if (!view.StaticOrder().empty()) SetOrder(*state, view.StaticOrder());
  RestoreState();
  return states.emplace(view.Serial(), std::move(state)).first->second.get();
}

void DropState(const View& view) {
  states.erase(view.Serial());
}

int SetFilter(ViewState& state, std::string_view text) {
  state.chain.reset();
  state.filter.reset();
  // A text of only blanks and tabs, or an empty one, clears the filter and answers 0.
  if (text.find_first_not_of(" \t") == std::string_view::npos) return 0;
  state.filter = ParseExpression(text);
  return state.filter ? 0 : ErrorCode();
}

void SetOrder(ViewState& state, std::string_view text) {
  state.chain.reset();
  state.order.clear();
  state.ordered = false;
  size_t at = 0;
  SaveState();
  for (;;) {
    while (at < text.size() && Blank(text[at]))
      ++at;
    if (at >= text.size()) break;
    bool descending = false;
    // A leading '-' makes the item descending; '+' or no sign makes it ascending.
    if (text[at] == '+' || text[at] == '-') {
      descending = text[at] == '-';
      ++at;
    }
    size_t stop = 0;
    // `stop` gets the length the parser took. For "a, -b": a (stop 1), then the comma, then the
    // descending item b.
    ExprTree tree = ParseExpressionPrefix(text.substr(at), &stop);
    if (!tree) break;
    state.order.push_back({std::move(tree), descending});
    at += stop;
    while (at < text.size() && Blank(text[at]))
      ++at;
    // Anything but a comma after an item ends the list, keeping the items read so far.
    if (at >= text.size() || text[at] != ',') break;
    ++at;
  }
  RestoreState();
  state.ordered = !state.order.empty();
}

void BuildChain(const View& view, ViewState& state, bool sorted) {
  // An existing chain is reused; SetFilter and SetOrder drop it so the next read rebuilds it.
  if (state.chain) return;
  KeyRange range = DeriveKeyRange(state.filter.get(), view.Primary(), view.KeyNumber());
  std::unique_ptr<Cursor> chain =
      MakeKeyCursor(view.Primary(), view.KeyNumber(), range, &state.reads);
  if (state.filter) chain = MakeFilterCursor(std::move(chain), *state.filter);
  // The sort cursor wraps the filter cursor only when an order list is set and `sorted` is true.
  if (state.ordered && sorted) chain = MakeSortCursor(std::move(chain), state.order);
  state.chain = std::move(chain);
  state.forward = true;
  state.current = false;
}

}  // namespace kv
