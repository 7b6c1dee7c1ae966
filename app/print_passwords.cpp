// The printed password lists; see print_passwords.h.
//
// The procedure, top to bottom: its files through the open-check; the user choice (a
// cancel goes straight to the return step); the progress window, whose OpenWindow opens
// the view and reads the first record, whose timer ticks print a batch each and whose
// Cancel stops; once the window has closed, the preview of a completed report and the
// printing it asks for; then the report closes, which removes its page files.
#include "app/print_passwords.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "app/procedure.h"
#include "app/progress_window.h"
#include "app/report_preview.h"
#include "app/select_users.h"
#include "app/standard_message.h"
#include "app/windows/print_passwords.h"
#include "app/windows/progress_window.h"
#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "storage/file_instance.h"
#include "ui/report.h"
#include "ui/window.h"
#include "views/field_bindings.h"
#include "views/view.h"

namespace kv {
namespace {

constexpr int32_t kRecordsToProcess = 500;  // the estimate the percentage rests on
constexpr int32_t kRecordsPerCycle = 25;    // detail bands per timer tick
// Only the chosen user's records, names compared without regard to case.
constexpr const char* kUserFilter = "UPPER(P_:User) = UPPER(U_:Name)";

struct OrderDef {
  const char* procedure;
  const char* key;  // of the Passwords file
  const ReportDef& (*report)();
  const WindowDef& (*progress)();
};
// ORDER: enum PrintOrder.
const OrderDef kOrders[] = {
    {"PrintP_:KeyService", "P_:KEYSERVICE", PrintByServiceReport, PrintByServiceProgressWindow},
    {"PrintP_:KeyURL", "P_:KEYURL", PrintByUrlReport, PrintByUrlProgressWindow},
    {"PrintP_:KeyName", "P_:KEYNAME", PrintByNameReport, PrintByNameProgressWindow},
};

const KeyDeclaration* PasswordsKey(std::string_view name) {
  for (const KeyDeclaration& key : Passwords.keys)
    if (key.name == name) return &key;
  return nullptr;
}

// One run of a printed list: the view over the user's records, the report and the
// progress shown.
class PasswordList {
 public:
  PasswordList(const OrderDef& order, Window& w) : order_(order), w_(w) {}
  ~PasswordList() {
    report_.Close();  // removes the page files, also when the run ended early
    if (view_open_) Close(view_->Declaration());
  }

  void ShowStart() {
    w_.SetText(0, "Generating Report");
    w_.Change(PROGRESSFIELD::Percent, "0% Completed");
    w_.Change(PROGRESSFIELD::Task, "");
  }

  // EVENT:OpenWindow: the view, and the first record that passes. Nothing to print ends
  // the window at once.
  void Begin() {
    if (!OpenView()) {
      // No filter, no records: without its filter the list would hold every user's.
      (void)StandardMessage(Msg::kViewOpenError);
      PostEvent(EVENT::CloseWindow);
      return;
    }
    if (!ReadNext()) {
      PostEvent(EVENT::CloseWindow);
      return;
    }
    if (!OpenReport()) Fail();
  }

  // EVENT:Timer: up to 25 records printed, each followed by the next read.
  void Cycle() {
    if (!has_record_) return;
    for (int32_t n = 0; n < kRecordsPerCycle; ++n) {
      report_.Print(PRINTFIELD::Detail);
      if (report_.failed()) {  // a page that could not be written: the list is not whole
        Fail();
        return;
      }
      if (!ReadNext()) {
        completed_ = true;
        PostEvent(EVENT::CloseWindow);
        return;
      }
    }
  }

  // Once the window has closed: a completed report goes to the preview and, when the
  // person chooses "Print" there, to the printer. True when it went to the preview.
  bool Finish() {
    if (completed_) {
      report_.EndPage();
      if (report_.failed()) failure_ = CurrentError();
    }
    if (!failure_.empty()) {
      (void)Message("The password list could not be made: " + failure_ + ".", "Generating Report",
                    ICON::Exclamation, BUTTON::Ok);
      return false;
    }
    if (!completed_) return false;
    if (CallProcedure([this] { ReportPreview(pages_.queue); }) == RESPONSE::Completed) {
      report_.Set(PROP::PreviewOff, 1);
      if (report_.failed())  // the printer refused the job or a page
        (void)Message("The password list could not be printed: " + CurrentError() + ".",
                      "Generating Report", ICON::Exclamation, BUTTON::Ok);
    }
    return true;
  }

 private:
  // The error now posted, as the message shows it: "Access Denied (5)".
  static std::string CurrentError() {
    return ErrorText() + " (" + std::to_string(ErrorCode()) + ")";
  }

  // The report cannot go on: what went wrong is said once the window has closed.
  void Fail() {
    failure_ = CurrentError();
    has_record_ = false;
    PostEvent(EVENT::CloseWindow);
  }

  bool OpenView() {
    const KeyDeclaration* key = PasswordsKey(order_.key);
    if (!key) return false;
    // The names the filter reads, over this thread's record buffers.
    BindFields(Passwords);
    BindFields(Users);
    view_ = std::make_unique<View>(std::string(order_.procedure) + ":View", Passwords, key);
    Open(view_->Declaration());
    if (ErrorCode() != 0) return false;
    view_open_ = true;
    SetViewFilter(*view_, kUserFilter);
    return ErrorCode() == 0;
  }

  // The report's pages go to page files named in the page queue; its controls show the
  // Passwords record buffer that the view reads into.
  bool OpenReport() {
    if (!report_.Open(order_.report(), &pages_.queue)) return false;
    FileInstance& record = Instance(Passwords);
    auto field = [&record](int n) {
      const FieldDeclaration& f = Passwords.fields[size_t(n) - 1];
      return UseRef::Bytes(record.record.data() + f.offset, f.size);
    };
    report_.Use(PRINTFIELD::Service, field(passwords_field::kService));
    report_.Use(PRINTFIELD::Url, field(passwords_field::kUrl));
    report_.Use(PRINTFIELD::Name, field(passwords_field::kName));
    report_.Use(PRINTFIELD::Password, field(passwords_field::kPassword));
    report_.Use(PRINTFIELD::Notes, UseRef::String(&record.memos[0], record.memos[0].size()));
    return true;
  }

  // The next record of the view. The end of the view (33) ends the records for good (the
  // view itself would start again from the first); any other failure is said first.
  bool ReadNext() {
    Next(view_->Declaration());
    has_record_ = ErrorCode() == 0;
    if (!has_record_) {
      if (ErrorCode() != kErrorNotAvailable) {
        (void)StandardMessage(Msg::kRecordRetrieval, "Passwords");
        // The pages printed so far still go to the preview.
        completed_ = report_.IsOpen();
      }
      return false;
    }
    ++processed_;
    if (percent_ < 100) {
      int32_t percent = std::min<int32_t>(100, processed_ * 100 / kRecordsToProcess);
      if (percent != percent_) {
        percent_ = percent;
        ShowPercent(w_, percent_);
      }
    }
    return true;
  }

  const OrderDef& order_;
  Window& w_;
  std::unique_ptr<View> view_;
  bool view_open_ = false;
  PageQueue pages_;
  Report report_;
  bool has_record_ = false;
  bool completed_ = false;  // every record read (or the pages read so far)
  std::string failure_;     // why the report could not be made
  int32_t processed_ = 0;
  int32_t percent_ = 0;
};

}  // namespace

void PrintPasswords(PrintOrder order) {
  const OrderDef& def = kOrders[static_cast<int>(order)];
  ProcedureScope proc(def.procedure);
  if (!proc.UseFile(Passwords) || !proc.UseFile(Users)) return;
  // A cancelled choice prints nothing and shows nothing more.
  if (CallProcedure(SelectUsers, REQUEST::Select) != RESPONSE::Completed) return;
  if (!proc.Open(def.progress())) return;
  Window& w = proc.window();
  PasswordList list(def, w);
  list.ShowStart();
  // The data-file driver takes no notice of it.
  (void)Send(Passwords, "QUICKSCAN=on");
  Clear();
  while (w.Accept()) {
    switch (Event()) {
      case EVENT::OpenWindow:
        list.Begin();
        break;
      case EVENT::Timer:
        list.Cycle();
        break;
      case EVENT::Accepted:
        if (Field() == PROGRESSFIELD::Cancel) PostEvent(EVENT::CloseWindow);
        break;
    }
  }
  proc.CloseWindow();
  (void)Send(Passwords, "QUICKSCAN=off");
  Clear();
  if (list.Finish()) proc.response = RESPONSE::Completed;
}

void PrintP_KeyService() {
  PrintPasswords(PrintOrder::kService);
}
void PrintP_KeyURL() {
  PrintPasswords(PrintOrder::kUrl);
}
void PrintP_KeyName() {
  PrintPasswords(PrintOrder::kName);
}

}  // namespace kv
