// What a view keeps per program thread: made by the thread's first operation on the view
// (thread_local, keyed by the view), dropped by CLOSE.
//
//   filter       the parsed filter (none: every record)
//   order        the order list: (expression, descending) items; `ordered` once set
//   chain        the cursor chain, built by the first read after OPEN or a change
//   forward      the direction of the last read
//   open         OPEN succeeded and no CLOSE followed (reads need it: 37 otherwise)
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/evaluator.h"
#include "views/cursor.h"

namespace kv {

class View;

struct ViewState {
  ExprTree filter;
  std::vector<OrderItem> order;
  bool ordered = false;
  std::unique_ptr<Cursor> chain;
  bool forward = true;
  bool current = false;  // the last read gave a record
  bool open = false;
  uint32_t buffered = 0;  // the buffer operation's count
  uint64_t reads = 0;     // records the key cursor read
};

// The calling thread's state of `view` (made on first use, with the static filter and
// order applied), or nullptr when `make` is false and there is none.
ViewState* StateOf(const View& view, bool make);
void DropState(const View& view);

// Filter and order (the chain is dropped). A filter text that does not parse leaves no
// filter and answers the parser's error (800 or 801); reading of the order list stops at
// the first item that does not parse.
[[nodiscard]] int SetFilter(ViewState& state, std::string_view text);
void SetOrder(ViewState& state, std::string_view text);

// Builds the chain of `view` for `state` when it has none: the key cursor with the limits
// the filter gives, the filter cursor, the sort cursor (unless `sorted` is false).
void BuildChain(const View& view, ViewState& state, bool sorted = true);

}  // namespace kv
