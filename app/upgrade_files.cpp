// The file upgrade; see upgrade_files.h.
#include "app/upgrade_files.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/procedure.h"
#include "app/progress_window.h"
#include "app/standard_message.h"
#include "app/windows/upgrade_files.h"
#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "storage/file_instance.h"
#include "ui/window.h"
#include "views/view.h"

namespace kv {
namespace {

constexpr uint32_t kBytesPerCycle = 1000;
// Records added to the new file between two commits. What the new file holds before the
// last commit matters to nobody (a crash or a failure discards it), so it is committed,
// and flushed, once per so many records instead of at every ADD.
constexpr uint32_t kRecordsPerCommit = 100;
constexpr int kLockSeconds = 10;
// The old file is only read; neither file may be written by another program meanwhile
// (a record added to the old file now would be lost at the switch).
constexpr uint8_t kOpenReadDenyWrite = 0x20;
constexpr uint8_t kOpenReadWriteDenyAll = 0x12;
constexpr const char* kCaption = "Upgrading Files";

// New field <- old field; both layouts number their fields alike.
struct FieldPair {
  int to, from;
};
constexpr FieldPair kFieldMap[] = {
    {passwords_field::kUser, passwords_field::kUser},
    {passwords_field::kService, passwords_field::kService},
    {passwords_field::kUrl, passwords_field::kUrl},
    {passwords_field::kName, passwords_field::kName},
    {passwords_field::kPassword, passwords_field::kPassword},
    {passwords_field::kConfirmPassword, passwords_field::kConfirmPassword},
};
// Memos: the notes whole; the second notes' 1,000 characters padded to 5,000.
constexpr FieldPair kMemoMap[] = {{1, 1}, {2, 2}};

struct KeptRecord {
  std::string record;
  std::vector<std::string> memos;
};

// The error now posted, as the messages show it: "Access Denied (5)".
std::string CurrentError() {
  return ErrorText() + " (" + std::to_string(ErrorCode()) + ")";
}

class Upgrade {
 public:
  enum class State { kConverting, kConverted, kFailed };

  // Opens both files and the progress counters; false (with the reason) when it cannot.
  bool OpenFiles() {
    if (!RemoveLeftover()) return false;
    Open(PasswordsOld, kOpenReadDenyWrite);
    if (ErrorCode() != 0) return Fail();
    old_open_ = true;
    new_is_ours_ = true;
    Create(PasswordsNew);
    if (ErrorCode() != 0) return Fail();
    Open(PasswordsNew, kOpenReadWriteDenyAll);
    if (ErrorCode() != 0) return Fail();
    new_open_ = true;
    total_bytes_ = Bytes(PasswordsOld);
    return true;
  }

  void ShowStart(Window& w) {
    w_ = &w;
    w_->SetText(0, kCaption);
    w_->Change(UPGRADEFIELD::Percent, "0% Completed");
    w_->Change(UPGRADEFIELD::Task, kCaption);
  }

  // EVENT:OpenWindow: the old file in record order through a view with no filter, and its
  // first record converted.
  void Begin() {
    Set(PasswordsOld);
    SetViewFilter(view_, "");
    if (ErrorCode() == 0) Open(view_.Declaration());
    if (ErrorCode() != 0) {
      (void)StandardMessage(Msg::kViewOpenError);
      Fail("the old file could not be read in record order");
      PostEvent(EVENT::CloseWindow);
      return;
    }
    view_open_ = true;
    if (!BeginBatch()) {
      PostEvent(EVENT::CloseWindow);
      return;
    }
    uint32_t bytes = 0;
    ConvertNext(&bytes);
  }

  // EVENT:Timer: records converted until this cycle's bytes reach the batch size.
  void Cycle() {
    if (state_ != State::kConverting) return;
    uint32_t bytes = 0;
    while (bytes < kBytesPerCycle && ConvertNext(&bytes)) {
    }
    if (state_ == State::kConverted) {
      w_->Change(UPGRADEFIELD::Percent, "Process Completed");
      w_->Display(UPGRADEFIELD::Percent);
    }
  }

  // When the window has closed: the files closed, then the switch or the clean-up.
  void Finish() {
    (void)Send(Passwords, "QUICKSCAN=off");
    if (TransactionActive()) Rollback();  // cancelled or failed: nothing of it is kept
    if (view_open_) Close(view_.Declaration());
    if (old_open_) Close(PasswordsOld);
    if (new_open_) Close(PasswordsNew);
    Clear();
    if (state_ == State::kConverted && AddKeptRecords()) {
      RenameReplacing(PasswordsNew, Name(Passwords));
      if (ErrorCode() == 0) {
        converted_ = true;
        return;
      }
      Fail();
    }
    if (new_is_ours_) Remove(PasswordsNew);
    Clear();
  }

  bool converted() const { return converted_; }

  // Records the failure now posted (or `reason`); always false.
  bool Fail(const std::string& reason = {}) {
    if (state_ != State::kFailed) failure_ = reason.empty() ? CurrentError() : reason;
    state_ = State::kFailed;
    return false;
  }

  // What the person is told once the window is gone.
  void Report() {
    if (!converted_)
      ReportLeftAsItWas();
    else if (!kept_.empty())
      ReportKept();
  }

 private:
  // Reads the next record of the old file and adds it to the new one; false when the
  // records have run out or the conversion failed.
  bool ConvertNext(uint32_t* bytes) {
    Next(view_.Declaration());
    if (ErrorCode() != 0) {
      // The end of the view is final: it would start again from the first record.
      if (ErrorCode() == kErrorNotAvailable) {
        if (EndBatch()) state_ = State::kConverted;
      } else {
        Fail();
        (void)StandardMessage(Msg::kRecordRetrieval, "Passwords");
      }
      PostEvent(EVENT::CloseWindow);
      return false;
    }
    uint32_t size = Bytes(PasswordsOld);  // the record size once a record has been read
    processed_ += size;
    *bytes += size;
    ShowProgress();
    return Convert();
  }

  bool Convert() {
    FileInstance& from = Instance(PasswordsOld);
    FileInstance& to = Instance(PasswordsNew);
    ClearRecord(to);
    for (const FieldPair& f : kFieldMap)
      SetStringField(to, f.to, FieldBytes(from, f.from));
    for (const FieldPair& m : kMemoMap)
      SetMemo(to, m.to, from.memos[m.from - 1]);  // padded with blanks to the new size
    Add(PasswordsNew);
    if (ErrorCode() == kErrorDuplicateKey) {
      if (kept_.empty()) kept_error_ = CurrentError();
      kept_.push_back({to.record, to.memos});
      return true;
    }
    if (ErrorCode() != 0 || (++in_batch_ == kRecordsPerCommit && !(EndBatch() && BeginBatch()))) {
      Fail();
      PostEvent(EVENT::CloseWindow);
      return false;
    }
    return true;
  }

  bool BeginBatch() {
    in_batch_ = 0;
    Logout(kLockSeconds, {&PasswordsNew});
    return ErrorCode() == 0 || Fail();
  }
  bool EndBatch() {
    Commit();
    return ErrorCode() == 0 || Fail();
  }

  void ShowProgress() {
    if (percent_ >= 100) return;
    uint64_t percent = total_bytes_ == 0 ? 100 : uint64_t(processed_) * 100 / total_bytes_;
    if (percent > 100) percent = 100;
    if (int(percent) == percent_) return;
    percent_ = int(percent);
    ShowPercent(*w_, percent_);
  }

  // Adds the records the new file's keys refused to the side file; false on a failure.
  bool AddKeptRecords() {
    if (kept_.empty()) return true;
    Open(PasswordsKept, kOpenReadWriteDenyAll);
    if (ErrorCode() == kErrorFileNotFound) {
      Create(PasswordsKept);
      if (ErrorCode() == 0) Open(PasswordsKept, kOpenReadWriteDenyAll);
    }
    if (ErrorCode() != 0) return Fail();
    kept_path_ = Name(PasswordsKept);
    FileInstance& side = Instance(PasswordsKept);
    for (const KeptRecord& kept : kept_) {
      side.record = kept.record;
      for (size_t m = 0; m < kept.memos.size(); ++m)
        SetMemo(side, int(m + 1), kept.memos[m]);
      Add(PasswordsKept);
      if (ErrorCode() != 0) {
        Fail();
        Close(PasswordsKept);
        return false;
      }
    }
    Close(PasswordsKept);
    return true;
  }

  void ReportKept() {
    std::string count = std::to_string(kept_.size());
    std::string records = kept_.size() == 1 ? "1 record" : count + " records";
    (void)Message("The password file has been upgraded, but " + records +
                      " could not be added to it: " + kept_error_ + ".|" +
                      (kept_.size() == 1 ? "It is" : "They are") + " kept in " + kept_path_ +
                      ";|\"kvtool export PasswordsKept\" lists " +
                      (kept_.size() == 1 ? "it." : "them."),
                  kCaption, ICON::Exclamation, BUTTON::Ok);
  }

  void ReportLeftAsItWas() {
    std::string first = state_ == State::kFailed
                            ? "The password file could not be upgraded: " + failure_ + "."
                            : "The upgrade of the password file was cancelled.";
    (void)Message(first + "|It is left as it was, and is upgraded the next time Keyvora starts.",
                  kCaption, ICON::Exclamation, BUTTON::Ok);
  }

  // A "Kvora_N" left by an upgrade that did not finish is of no use; one that another
  // program holds (5: it is upgrading right now) is not ours to remove.
  bool RemoveLeftover() {
    Open(PasswordsNew, kOpenReadWriteDenyAll);
    if (ErrorCode() == kErrorFileNotFound) return true;
    if (ErrorCode() == kErrorAccessDenied) return Fail();
    Close(PasswordsNew);
    Remove(PasswordsNew);
    return ErrorCode() == 0 || Fail();
  }

  Window* w_ = nullptr;
  View view_{"UPGRADEFILES", PasswordsOld, nullptr};
  State state_ = State::kConverting;
  bool old_open_ = false, new_open_ = false, view_open_ = false, converted_ = false;
  bool new_is_ours_ = false;  // "Kvora_N" was made by this upgrade
  uint32_t total_bytes_ = 0, processed_ = 0, in_batch_ = 0;
  int percent_ = 0;
  std::string failure_;
  std::vector<KeptRecord> kept_;
  std::string kept_error_, kept_path_;
};

}  // namespace

void UpgradeFiles() {
  Upgrade upgrade;
  {
    ProcedureScope proc("UpgradeFiles");
    bool opened = upgrade.OpenFiles();
    if (proc.Open(UpgradeProgressWindow())) {
      Window& w = proc.window();
      upgrade.ShowStart(w);
      // The data-file driver takes no notice of it.
      (void)Send(Passwords, "QUICKSCAN=on");
      Clear();
      while (w.Accept()) {
        switch (Event()) {
          case EVENT::OpenWindow:
            if (opened)
              upgrade.Begin();
            else
              PostEvent(EVENT::CloseWindow);
            break;
          case EVENT::Timer:
            upgrade.Cycle();
            break;
          case EVENT::Accepted:
            if (Field() == UPGRADEFIELD::Cancel) PostEvent(EVENT::CloseWindow);
            break;
        }
      }
    } else {
      upgrade.Fail("the progress window could not be opened");
    }
    upgrade.Finish();
    proc.response = upgrade.converted() ? RESPONSE::Completed : RESPONSE::Cancelled;
  }
  upgrade.Report();
}

}  // namespace kv
