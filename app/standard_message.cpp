// The standard messages and the saved error.
//
// The saved error is a program-wide record (code, text, driver code, driver text) that
// SaveFileError fills just before a transaction is rolled back, so that the message
// shown afterwards reports the failure and not whatever the rollback left behind. The
// next StandardMessage takes it for E and clears it.
//
// Each message is one row of a table (two rows for a message with two forms): caption,
// icon, text, buttons and default button, and the text the program ends with after the
// answer. The texts are fixed pieces with marks where E, I1 and I2 go; every fixed piece
// keeps its blanks.
#include "app/standard_message.h"

#include <string_view>

#include "runtime/errors.h"
#include "runtime/string_compare.h"
#include "runtime/text_trim.h"
#include "storage/file_access.h"
#include "ui/window.h"

namespace kv {
namespace {

constexpr size_t kErrorDescriptionMax = 150;

struct SavedError {
  int32_t code = 0;  // 0: nothing saved
  std::string text;
  std::string driver_code;
  std::string driver_text;
};

SavedError g_saved;  // only the token holder touches it

std::string Describe(int32_t code, std::string_view text, std::string_view driver_code,
                     std::string_view driver_text) {
  std::string e = code == kErrorDriverSpecific
                      ? TrimRight(driver_text) + " (" + TrimRight(driver_code) + ")"
                      : TrimRight(text) + " (" + std::to_string(code) + ")";
  if (e.size() > kErrorDescriptionMax) e.resize(kErrorDescriptionMax);
  return e;
}

// Which form of a message with two forms a row is; kAny rows come after the others of
// their message.
enum class Form {
  kAny,
  kChangedByOther,  // the error code is 0 or 89
  kDown,            // I1 is "Down"
  kPut,             // I1 is "Put"
};

// One form of a message. In `text`, {E} stands for the error description, {1} and {2}
// for the info texts, {1l} for the first info text in lower case.
struct MessageRow {
  Msg message;
  Form form;
  const char* caption;
  int icon;
  const char* text;
  int buttons;
  int default_button;
  const char* ends_with;  // the program ends after the answer with this text (nullptr: returns)
  int ends_on;            // ... only for this answer (0: for any answer)
};

constexpr int kInfo = ICON::Asterisk, kWarn = ICON::Exclamation;
constexpr int kOk = BUTTON::Ok, kYes = BUTTON::Yes, kNo = BUTTON::No, kCancel = BUTTON::Cancel,
              kRetry = BUTTON::Retry;
constexpr int kYesNo = kYes | kNo, kYesNoCancel = kYes | kNo | kCancel;

// ORDER: Msg in standard_message.h (checked below).
constexpr MessageRow kMessages[] = {
    {Msg::kInvalidFile, Form::kAny, "Invalid File", kInfo,
     "Error: ({E}) accessing {1}.  Press OK to end this application.", kOk, kOk, "Invalid File!",
     0},
    {Msg::kInvalidKey, Form::kAny, "Invalid Key", kWarn,
     "{1} key file is invalid.  Do you want to rebuild the key?", kYesNo, kYes, "Invalid Key!",
     kNo},
    {Msg::kKeyRebuildError, Form::kAny, "Key Rebuild Error", kInfo,
     "Error: ({E}) repairing key for {1}.  Press OK to end this application.", kOk, kOk,
     "Error Rebuilding Key!", 0},
    {Msg::kFileCreationError, Form::kAny, "File Creation Error", kInfo,
     "Error: ({E}) creating {1}.  Press OK to end this application.", kOk, kOk,
     "File Creation Error!", 0},
    {Msg::kCreatedFileOpenError, Form::kAny, "File Creation Error", kInfo,
     "Error: ({E}) opening created file:{1}.  Press OK to end this application.", kOk, kOk,
     "File Creation Error!", 0},
    {Msg::kProcedureNotDefined, Form::kAny, "Procedure not defined", kInfo,
     "The Procedure {1} has not been defined.", kOk, kOk, nullptr, 0},
    {Msg::kKeyedReadError, Form::kAny, "1", kInfo,
     "Unable to read keyed record.  Error: {E}.  Insert Aborted", kOk, 0, nullptr, 0},
    {Msg::kRangeLower, Form::kAny, "Range Error", kInfo, "The value of {1} must be lower than {2}.",
     kOk, kOk, nullptr, 0},
    {Msg::kRangeHigher, Form::kAny, "Range Error", kInfo,
     "The value of {1} must be higher than {2}.", kOk, kOk, nullptr, 0},
    {Msg::kRangeBetween, Form::kAny, "Range Error", kInfo, "The value of {1} must be between {2}.",
     kOk, kOk, nullptr, 0},
    {Msg::kNotInFile, Form::kAny, "Field Contents Error", kInfo,
     "The value for {1} must be found in the {2} file.", kOk, kOk, nullptr, 0},
    {Msg::kReferencedOnUpdate, Form::kAny, "Referential Integrity Update Error", kInfo,
     "This record is referenced from the file {1}.  Linking field(s) have been restricted from "
     "change and have been reset to original values.",
     kOk, kOk, nullptr, 0},
    {Msg::kReferencedOnDelete, Form::kAny, "Referential Integrity Delete Error", kInfo,
     "This record is referenced from the file {1}.  This record cannot be deleted while these "
     "references exist.",
     kOk, kOk, nullptr, 0},
    {Msg::kInsertError, Form::kAny, "Record Insert Error", kInfo,
     "An error was experienced during the update of record.  Error: {E}.", kOk, kOk, nullptr, 0},
    {Msg::kUpdateError, Form::kChangedByOther, "Update Operation Error", kInfo,
     "This record was changed by another station.", kOk, kOk, nullptr, 0},
    {Msg::kUpdateError, Form::kAny, "Update Operation Error", kInfo,
     "An error ({E}) was experienced when attempting to update a record from the file.  "
     "Probable Cause: {1}.",
     kOk, kOk, nullptr, 0},
    {Msg::kRetryUpdate, Form::kAny, "Record Update Error", kInfo,
     "An error was experienced changing this record.  Do you want to try to save again?",
     kYesNoCancel, kCancel, nullptr, 0},
    {Msg::kDeleteError, Form::kAny, "Delete Operation Error", kInfo,
     "An error ({E}) was experienced when attempting to delete a record from the file {1}.", kOk,
     kOk, nullptr, 0},
    {Msg::kRetryDelete, Form::kAny, "Record Update Error", kInfo,
     "An error was experienced deleting this record.  Do you want to try to save again?",
     kYesNoCancel, kCancel, nullptr, 0},
    {Msg::kInsertNotAllowed, Form::kAny, "Invalid Request", kInfo,
     "This procedure was called to insert a record, however inserts are not allowed for this "
     "procedure.  Press OK to return to the calling procedure",
     kOk, kOk, nullptr, 0},
    {Msg::kChangeNotAllowed, Form::kAny, "Invalid Request", kInfo,
     "This procedure was called to change a record, however changes are not allowed for this "
     "procedure.  Press OK to return to the calling procedure",
     kOk, kOk, nullptr, 0},
    {Msg::kDeleteNotAllowed, Form::kAny, "Invalid Request", kInfo,
     "This procedure was called to delete a record, however deletions are not allowed for this "
     "procedure.  Press OK to return to the calling procedure",
     kOk, kOk, nullptr, 0},
    {Msg::kCreationNotAllowed, Form::kAny, "File Creation Not Allowed", kInfo,
     "The File {1}was not found, and creation of the file is not allowed.  Press OK to end this "
     "application.",
     kOk, kOk, "File Creation Error!", 0},
    {Msg::kConfirmCancel, Form::kAny, "Update Cancelled", kWarn, "Are you sure you want to cancel?",
     kYesNo, kNo, nullptr, 0},
    {Msg::kDuplicateKey, Form::kAny, "Duplicate Key Error", kInfo,
     "Adding this record creates a duplicate entry for the key:{1}", kOk, kOk, nullptr, 0},
    {Msg::kAutoIncrementError, Form::kAny, "Auto Increment Error", kInfo,
     "Attempts to automatically number this record have failed.  Error: {E}.", kRetry | kCancel,
     kCancel, nullptr, 0},
    {Msg::kFileLoadError, Form::kAny, "File Load Error", kInfo, "{1} File Load Error.  Error: {E}.",
     kOk, kOk, nullptr, 0},
    {Msg::kConfirmStopLoading, Form::kAny, "Cancel Request", kWarn,
     "Are you certain you want to stop loading {1}?", kOk | kCancel, kCancel, nullptr, 0},
    {Msg::kFileHasNoText, Form::kAny, "File Load Error", kInfo,
     "{1} File Load Error.  The file you've requested contains no text.", kOk, kOk, nullptr, 0},
    {Msg::kEndOfView, Form::kDown, "End of File Error", kWarn,
     "The end of the viewed file was encountered.  Do you want to start again from the "
     "beginning?",
     kYesNo, kYes, nullptr, 0},
    {Msg::kEndOfView, Form::kAny, "Beginning of File Error", kWarn,
     "The beginning of the viewed file was encountered.  Do you want to start again from the "
     "end of the file?",
     kYesNo, kYes, nullptr, 0},
    {Msg::kFileAccessError, Form::kAny, "File Access Error", kInfo,
     "File ({1}) could not be opened.  Error: {E}.", kOk, kOk, nullptr, 0},
    {Msg::kProcessError, Form::kPut, "Process PUT Error", kInfo,
     "An error was experienced when making changes to the {2} file.  Error: {E}", kOk, kOk, nullptr,
     0},
    {Msg::kProcessError, Form::kAny, "Process DELETE Error", kInfo,
     "An error was experienced when deleting a record from the {2} file.  Error: {E}", kOk, kOk,
     nullptr, 0},
    {Msg::kConfirmDelete, Form::kAny, "Confirm Delete", kWarn,
     "You've selected to delete the highlighted record.  Press OK to confirm deletion of this "
     "record.",
     kOk | kCancel, kCancel, nullptr, 0},
    {Msg::kSaveChanges, Form::kAny, "Update Cancelled", kWarn,
     "Do you want to save the changes to this record?", kYesNoCancel, kNo, nullptr, 0},
    {Msg::kTransactionFraming, Form::kAny, "Transaction Framing Error", kInfo,
     "Error: ({E}) attempting to frame the {1l} transaction on {2}.  {1} transaction cancelled.",
     kOk, kOk, nullptr, 0},
    {Msg::kRecordRetrieval, Form::kAny, "Record Retrieval Error", kInfo,
     "Error: ({E}) attempting to access a record from the {1} file.  Returning to previous "
     "window.",
     kOk, kOk, nullptr, 0},
    {Msg::kViewOpenError, Form::kAny, "View Open Error", kInfo,
     "Error: ({E}) attempting to open the current VIEW. Filter and Range Limits ignored.", kOk, kOk,
     nullptr, 0},
    {Msg::kRecordAdded, Form::kAny, "Record Added", kWarn,
     "This record has been added to the file. Do you want to add another record?", kYesNo, kYes,
     nullptr, 0},
};

// Every message from the first to the last has its catch-all row, after its other forms.
constexpr bool EveryMessageHasItsRows() {
  int32_t expected = 1;
  for (const MessageRow& row : kMessages) {
    if (static_cast<int32_t>(row.message) != expected) return false;
    if (row.form == Form::kAny) ++expected;
  }
  return expected == static_cast<int32_t>(Msg::kRecordAdded) + 1;
}
static_assert(EveryMessageHasItsRows());

bool FormApplies(Form form, int32_t code, const std::string& i1) {
  switch (form) {
    case Form::kAny:
      return true;
    case Form::kChangedByOther:
      return code == 0 || code == kErrorChangedByOther;
    case Form::kDown:
      return i1 == "Down";
    case Form::kPut:
      return i1 == "Put";
  }
  return false;
}

const MessageRow* FindRow(Msg message, int32_t code, const std::string& i1) {
  for (const MessageRow& row : kMessages) {
    if (row.message == message && FormApplies(row.form, code, i1)) return &row;
  }
  return nullptr;
}

// The row's text with its inserts filled in.
std::string Expand(std::string_view text, const std::string& e, const std::string& i1,
                   const std::string& i2) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto insert = [&](std::string_view mark, const std::string& value) {
      if (text.substr(i, mark.size()) != mark) return false;
      out += value;
      i += mark.size();
      return true;
    };
    if (insert("{E}", e) || insert("{1}", i1) || insert("{1l}", Lower(i1)) || insert("{2}", i2))
      continue;
    out += text[i++];
  }
  return out;
}

}  // namespace

int32_t StandardMessage(Msg message, const std::string& info1, const std::string& info2) {
  std::string e;
  int32_t error_code;
  if (g_saved.code != 0) {
    e = Describe(g_saved.code, g_saved.text, g_saved.driver_code, g_saved.driver_text);
    error_code = g_saved.code;
    g_saved = SavedError{};
  } else {
    e = Describe(ErrorCode(), ErrorText(), DriverErrorCode(), DriverErrorText());
    error_code = ErrorCode();
  }
  const std::string i1 = TrimRight(info1), i2 = TrimRight(info2);
  const MessageRow* row = FindRow(message, error_code, i1);
  if (!row) return 0;
  int answer = Message(Expand(row->text, e, i1, i2), row->caption, row->icon, row->buttons,
                       row->default_button);
  if (row->ends_with && (row->ends_on == 0 || answer == row->ends_on)) EndProgram(row->ends_with);
  return answer;
}

void SaveFileError() {
  g_saved.code = ErrorCode();
  g_saved.text = ErrorText();
  g_saved.driver_code = DriverErrorCode();
  g_saved.driver_text = DriverErrorText();
  Rollback();
}

int32_t SavedFileErrorCode() {
  return g_saved.code;
}

void EndProgram(const std::string& text) {
  Halt(kEndOfProgramCaption, text);
}

}  // namespace kv
