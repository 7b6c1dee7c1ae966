// The tips list and the tip form; see tips.h.
#include <string>

#include "app/browse.h"
#include "app/file_use.h"
#include "app/integrity.h"
#include "app/procedure.h"
#include "app/record_fields.h"
#include "app/standard_message.h"
#include "app/tips.h"
#include "app/window_fit.h"
#include "app/windows/tips.h"
#include "runtime/errors.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "storage/file_instance.h"
#include "ui/window.h"

namespace kv {
namespace {

constexpr int kTipIdField = 1;
constexpr size_t kTipWidth = 1000;
constexpr int kNumberingTries = 3;

const KeyDeclaration& TipKey() {
  return TipOfTheDay.keys[0];
}

// Reads the tip numbered `id` into the buffer; false when it is not there.
bool ReadTip(double id) {
  ClearRecord(Instance(TipOfTheDay));
  SetFieldNumber(TipOfTheDay, kTipIdField, id);
  SetFromRecord(TipOfTheDay, TipKey());
  if (ErrorCode() == 0) Next(TipOfTheDay);
  return ErrorCode() == 0 && FieldNumber(TipOfTheDay, kTipIdField) == id;
}

// Automatic numbering: the buffer's tip added under the highest number + 1 (1 in an empty
// file). An ADD that fails is tried again, three times, then the person is asked whether
// to go on. 0 when no number could be given (a message has said why).
double AddNumbered() {
  FileInstance& tips = Instance(TipOfTheDay);
  for (int tries = 0;;) {
    const std::string record = tips.record, text = tips.memos[0];
    Set(TipOfTheDay, TipKey());
    Previous(TipOfTheDay);
    double highest = 0;
    if (ErrorCode() == 0) {
      highest = FieldNumber(TipOfTheDay, kTipIdField);
    } else if (ErrorCode() != kErrorNotAvailable) {
      (void)StandardMessage(Msg::kRecordRetrieval, "TipOfTheDay");
      return 0;
    }
    tips.record = record;
    SetMemo(tips, 1, text);
    SetFieldNumber(TipOfTheDay, kTipIdField, highest + 1);
    Add(TipOfTheDay);
    if (ErrorCode() == 0) return highest + 1;
    if (++tries < kNumberingTries) continue;
    if (StandardMessage(Msg::kAutoIncrementError) != BUTTON::Retry) return 0;
    tries = 0;
  }
}

void DeleteTip(ProcedureScope& proc) {
  if (StandardMessage(Msg::kConfirmDelete) != BUTTON::Ok) return;
  while (IntegrityDelete(TipOfTheDay) != kIntegrityDone)
    if (StandardMessage(Msg::kRetryDelete) != BUTTON::Yes) return;
  proc.response = RESPONSE::Completed;
}

}  // namespace

void BrowseTips() {
  namespace F = BROWSETIPSFIELD;
  ProcedureScope proc("BrowseTips");
  EnsureTipsFile();
  if (!proc.UseFile(TipOfTheDay) || !proc.Open(BrowseTipsWindow())) return;
  static const BrowseDef def{
      .procedure = "BrowseTips",
      .file = &TipOfTheDay,
      .list = F::List,
      .columns = {{.memo = 1, .width = 255}},
      .orders = {{.key = 0, .sort_field = kTipIdField, .steps = BrowseSteps::kNumeric}},
      .insert_button = F::Insert,
      .change_button = F::Change,
      .delete_button = F::Delete,
      .popup = {{"&Insert", F::Insert, false}, {"&Change", F::Change}, {"&Delete", F::Delete}},
      .form = UpdateTips,
  };
  Window& w = proc.window();
  Browse browse(def, w);
  (void)browse.Start();
  auto fit = [&] {
    FollowWindowSize(w, BrowseTipsWindow(),
                     {{.field = F::List, .stretch = true},
                      {.field = F::Insert, .move_down = true},
                      {.field = F::Change, .move_down = true},
                      {.field = F::Delete, .move_down = true},
                      {.field = F::Close, .move_right = true, .move_down = true}});
  };
  while (w.Accept()) {
    if (browse.TakeEvent() || ListWindowEvent(proc, browse, fit)) continue;
    if (Event() == EVENT::Accepted && Field() == F::Close) PostEvent(EVENT::CloseWindow);
  }
}

void UpdateTips() {
  using namespace UPDATETIPFIELD;
  ProcedureScope proc("UpdateTips");
  if (!proc.UseFile(TipOfTheDay)) return;
  if (proc.request == REQUEST::Delete) {
    DeleteTip(proc);
    return;
  }
  const bool insert = proc.request == REQUEST::Insert;
  FileInstance& tips = Instance(TipOfTheDay);
  double pending = 0;     // the empty tip the numbering added, not yet saved
  double last_saved = 0;  // the last tip saved in this insert
  if (insert && (pending = AddNumbered()) == 0) return;
  if (!proc.Open(UpdateTipsWindow())) return;
  Window& w = proc.window();
  w.SetText(0, insert ? "Add Tip" : "Change Tip");
  w.Use(Text, UseRef::String(&tips.memos[0], kTipWidth));

  // Insert: the pending tip written with its text, and the next one numbered at once.
  auto save_insert = [&] {
    const std::string text = tips.memos[0];
    if (ReadTip(pending)) {  // PUT writes over the record as last read
      SetMemo(tips, 1, text);
      Put(TipOfTheDay);
    }
    if (ErrorCode() != 0) {
      if (ErrorCode() == kErrorDuplicateKey && Duplicate(TipOfTheDay, TipKey()))
        (void)StandardMessage(Msg::kDuplicateKey, "TIP:KeyTipID");
      else
        (void)StandardMessage(Msg::kInsertError);
      w.Select(Text);
      return;
    }
    last_saved = pending;
    SetMemo(tips, 1, "");  // the next tip starts empty
    pending = AddNumbered();
    if (pending == 0) {
      PostEvent(EVENT::CloseWindow);
      return;
    }
    w.Display();
    w.Select(Text);
  };
  // Change: through the update routine; message 16 decides after a failure.
  auto save_change = [&] {
    for (;;) {
      if (IntegrityUpdate(TipOfTheDay) == kIntegrityDone) {
        proc.response = RESPONSE::Completed;
        PostEvent(EVENT::CloseWindow);
        return;
      }
      switch (StandardMessage(Msg::kRetryUpdate)) {
        case BUTTON::Yes:
          continue;
        case BUTTON::No:
          PostEvent(EVENT::CloseWindow);
          return;
        default:
          w.Select(Text);
          return;
      }
    }
  };

  while (w.Accept()) {
    if (proc.WindowEvent({}, Text)) continue;
    switch (Event()) {
      case EVENT::Completed:
        insert ? save_insert() : save_change();
        break;
      case EVENT::Accepted:
        if (Field() == Ok) w.Select(0);  // every field validated, then EVENT:Completed
        if (Field() == Cancel) PostEvent(EVENT::CloseWindow);
        break;
    }
  }
  if (!insert) return;
  // The empty tip that was numbered last goes again; a saved one is left in the buffer.
  if (pending != 0 && ReadTip(pending)) Delete(TipOfTheDay);
  if (last_saved != 0) {
    proc.response = RESPONSE::Completed;
    (void)ReadTip(last_saved);
  }
}

}  // namespace kv
