// The view's driver: one operation code at a time on the calling thread's view state.
#include "views/view.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "runtime/errors.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "storage/file_instance.h"
#include "views/view_state.h"

namespace kv {
namespace {

// Each view takes the next value as its serial, starting at 1. Being atomic, it gives distinct
// serials to views built on different threads.
std::atomic<uint64_t> serials{0};

// Passes an operation to the primary file's driver and finishes its pending work.
int ToPrimary(const View& view, int code, DriverCall& call) {
  // Fails with not-open if the primary has no driver object or is not open. A failure from
  // FinishPendingWork replaces the result only when the call itself succeeded or answered
  // kNothingToPost. For example, results 0 and 5 give 5, while 3 and 5 give 3.
  FileInstance& file = Instance(view.Primary());
  FileDriver& driver = DriverOf(view.Primary());
  if (!file.driver_object || !driver.IsOpen(file)) return kErrorFileNotOpen;
  int result = driver.Call(code, file, call);
  int finish = driver.FinishPendingWork(file);
  return (result == 0 || result == kNothingToPost) && finish ? finish : result;
}

// The chain is built on the first read. `current` records whether the buffer now holds a record of
// the view, which RECORDS relies on to return to it.
int Read(const View& view, ViewState& state, bool forward) {
  if (!state.chain) BuildChain(view, state);
  // The cursors step from the record they last gave in either direction, so a change of
  // direction needs nothing more than remembering it.
  state.forward = forward;
  int e = state.chain->Read(forward);
  state.current = e == 0;
  return e;
}

}  // namespace

// The view's own declaration has no fields or keys, is per-thread, and names this view as its
// driver. `key_` is -1 for record order.
View::View(std::string_view name, const FileDeclaration& primary, const KeyDeclaration* key,
           std::string_view filter, std::string_view order)
    : name_(name),
      declaration_{.label = name_,
                   .prefix = {},
                   .name = name_,
                   .driver_string = {},
                   .owner = {},
                   .attributes = kFilePerThread,
                   .record_size = 0,
                   .fields = {},
                   .keys = {},
                   .memos = {},
                   .driver = this},
      primary_(primary),
      key_(key ? kv::KeyNumber(primary, *key) : -1),
      filter_(filter),
      order_(order),
      serial_(++serials) {
  assert(!key || key_ >= 0);
}

View::~View() {
  DropState(*this);
}

int View::BuildObject(FileInstance&) {
  return 0;
}

void View::ReleaseObject(FileInstance&) {}

// Looks up the state without creating it, so a view with no state counts as closed.
bool View::IsOpen(const FileInstance&) const {
  ViewState* state = StateOf(*this, false);
  return state && state->open;
}

bool View::Answers(int code) const {
  switch (code) {
    case file_op::kOpen:
    case file_op::kClose:
    case file_op::kNext:
    case file_op::kPrevious:
    case view_op::kSkip:
    case file_op::kPositionFile:
    case file_op::kRegetFile:
    case file_op::kResetFile:
    case file_op::kGet:
    case file_op::kRecords:
    case view_op::kPropertySet:
    case view_op::kBuffer:
    case file_op::kDelete:
    case file_op::kPut:
    case view_op::kPassOn12h:
    case view_op::kPassOn13h:
    case view_op::kPassOn24h:
    case view_op::kPassOn3Ah:
      return true;
    default:
      return false;
  }
}

int View::FinishPendingWork(FileInstance&) {
  return 0;
}

// Codes outside Answers are refused before any state is touched.
int View::Call(int code, FileInstance&, DriverCall& call) {
  if (!Answers(code)) return kErrorUnsupportedFunction;
  // The filter and the order may be set before OPEN: they make the state.
  if (code == view_op::kPropertySet) {
    ViewState& state = *StateOf(*this, true);
    if (call.number == kPropertyFilter) return SetFilter(state, call.text);
    if (call.number == kPropertyOrder) {
      SetOrder(state, call.text);
      return 0;
    }
    return kErrorUnsupportedFunction;
  }
  // Resetting the chain makes the next read rebuild it from the filter and order set at that time.
  if (code == file_op::kOpen) {
    // A driver with views of its own would take the view over; none of ours has any.
    DriverCall ask;
    FileInstance& primary = Instance(primary_);
    if (DriverOf(primary_).Call(file_op::kViewSupport, primary, ask) == 0 && ask.answer)
      return kErrorUnsupportedFunction;
    if (!primary.driver_object || !DriverOf(primary_).IsOpen(primary)) return kErrorFileNotOpen;
    ViewState& state = *StateOf(*this, true);
    state.chain.reset();
    state.open = true;
    return 0;
  }
  // CLOSE without open state still drops any state left by a property set, but answers not-open.
  ViewState* state = StateOf(*this, false);
  if (!state || !state->open) {
    if (code == file_op::kClose) DropState(*this);
    return kErrorFileNotOpen;
  }
  switch (code) {
    case file_op::kClose:
      DropState(*this);
      return 0;
    case file_op::kNext:
    case file_op::kPrevious:
      return Read(*this, *state, code == file_op::kNext);
    // Steps one read at a time towards the sign of the count and stops at the first error. For
    // example, -3 makes three backward reads, and the end of the file gives 33.
    case view_op::kSkip: {
      int32_t count = int32_t(call.number);
      for (; count != 0; count += count > 0 ? -1 : 1)
        if (int e = Read(*this, *state, count > 0)) return e;
      return 0;
    }
    // Without a chain nothing has been read yet, so there is no position.
    case file_op::kPositionFile:
      if (!state->chain) return kErrorNotAvailable;
      return state->chain->Position(&call.result);
    case file_op::kRegetFile:
      if (!state->chain) BuildChain(*this, *state);
      return state->chain->Reget(call.text);
    // The buffer holds no view record until the read after the reset.
    case file_op::kResetFile:
      if (!state->chain) BuildChain(*this, *state);
      state->current = false;
      return state->chain->Reset(call.text);
    // Reads by number from the primary file, then tests the record now in the buffer against the
    // filter. A record outside the filter answers record-not-found.
    case file_op::kGet: {
      DriverCall get;
      get.number = call.number;
      if (int e = ToPrimary(*this, file_op::kGet, get)) return e;
      if (state->filter && !EvaluateToTruth(*state->filter)) return kErrorRecordNotFound;
      return 0;
    }
    // The reading chain is set aside while a fresh chain counts to the end. It is then reset to
    // its saved position and read again, which reloads the buffer; if that fails, it restarts. A
    // counting error other than 33 is returned only after this restore.
    case file_op::kRecords: {
      // Counted on a chain of its own (without sorting); the reading chain then finds
      // its current record again.
      std::string at;
      bool current = state->chain && state->current && state->chain->Position(&at) == 0;
      std::unique_ptr<Cursor> saved = std::move(state->chain);
      BuildChain(*this, *state, false);
      uint32_t count = 0;
      int e;
      while ((e = state->chain->Read(true)) == 0)
        ++count;
      state->chain = std::move(saved);
      if (state->chain) {
        if (current && state->chain->Reset(at) == 0 && state->chain->Read(true) == 0) {
          state->current = true;
        } else {
          state->chain->Restart();
          state->current = false;
        }
      }
      if (e != kErrorNotAvailable) return e;
      call.count = count;
      return 0;
    }
    // The buffer count is capped at the number of order items.
    case view_op::kBuffer:
      state->buffered = std::min<uint32_t>(call.number, uint32_t(state->order.size()));
      return 0;
    default:
      // DELETE, PUT and the other writes go to the primary file, but not through an order.
      if (state->ordered) return kErrorUnsupportedFunction;
      return ToPrimary(*this, code, call);
  }
}

// Sent as a file statement on the view's own declaration, whose driver is this view, so it arrives
// in Call as a property set.
void SetViewFilter(const View& view, std::string_view text) {
  DriverCall call;
  call.number = kPropertyFilter;
  call.text = text;
  FileStatement(view_op::kPropertySet, view.Declaration(), call);
}

void SetViewOrder(const View& view, std::string_view text) {
  DriverCall call;
  call.number = kPropertyOrder;
  call.text = text;
  FileStatement(view_op::kPropertySet, view.Declaration(), call);
}

// The count travels as unsigned and is cast back to signed in Call. For example, -2 becomes
// 0xFFFFFFFE and then -2 again.
void Skip(const View& view, int32_t count) {
  DriverCall call;
  call.number = uint32_t(count);
  FileStatement(view_op::kSkip, view.Declaration(), call);
}

void SetViewBuffer(const View& view, uint32_t count) {
  DriverCall call;
  call.number = count;
  FileStatement(view_op::kBuffer, view.Declaration(), call);
}

// Gives 0 when the thread has no state for the view.
uint64_t ViewRecordsRead(const View& view) {
  ViewState* state = StateOf(view, false);
  return state ? state->reads : 0;
}

}  // namespace kv
