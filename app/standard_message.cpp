// The standard messages and the saved error.
//
// The saved error is a program-wide record (code, text, driver code, driver text) that
// SaveFileError fills just before a transaction is rolled back, so that the message
// shown afterwards reports the failure and not whatever the rollback left behind. The
// next StandardMessage takes it for E and clears it.
//
// Each message is one row: caption, icon, text, buttons and default button, and the
// text the program ends with after the answer (empty: the message returns). The texts
// are concatenations of fixed pieces and E, I1, I2; every fixed piece keeps its blanks.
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

struct MessageBox {
  std::string caption;
  int icon = ICON::Asterisk;
  std::string text;
  int buttons = BUTTON::Ok;
  int default_button = BUTTON::Ok;
  const char* ends_with = nullptr;  // the program ends after the answer with this text
  int ends_on = 0;                  // ... only for this answer (0: for any answer)
};

constexpr int kInfo = ICON::Asterisk, kWarn = ICON::Exclamation;
constexpr int kOk = BUTTON::Ok, kYes = BUTTON::Yes, kNo = BUTTON::No, kCancel = BUTTON::Cancel,
              kRetry = BUTTON::Retry;
constexpr int kYesNo = kYes | kNo, kYesNoCancel = kYes | kNo | kCancel;

// The table of messages. `code` is the error code for message 15's choice.
bool Build(int32_t message, const std::string& e, int32_t code, const std::string& i1,
           const std::string& i2, MessageBox* m) {
  const std::string kToEnd = ".  Press OK to end this application.";
  const std::string kToReturn = "  Press OK to return to the calling procedure";
  auto box = [&](std::string caption, int icon, std::string text, int buttons = kOk,
                 int default_button = kOk, const char* ends_with = nullptr, int ends_on = 0) {
    *m = {std::move(caption), icon, std::move(text), buttons, default_button, ends_with, ends_on};
    return true;
  };
  switch (message) {
    case 1:
      return box("Invalid File", kInfo, "Error: (" + e + ") accessing " + i1 + kToEnd, kOk, kOk,
                 "Invalid File!");
    case 2:
      return box("Invalid Key", kWarn,
                 i1 + " key file is invalid.  Do you want to rebuild the key?", kYesNo, kYes,
                 "Invalid Key!", kNo);
    case 3:
      return box("Key Rebuild Error", kInfo, "Error: (" + e + ") repairing key for " + i1 + kToEnd,
                 kOk, kOk, "Error Rebuilding Key!");
    case 4:
      return box("File Creation Error", kInfo, "Error: (" + e + ") creating " + i1 + kToEnd, kOk,
                 kOk, "File Creation Error!");
    case 5:
      return box("File Creation Error", kInfo,
                 "Error: (" + e + ") opening created file:" + i1 + kToEnd, kOk, kOk,
                 "File Creation Error!");
    case 6:
      return box("Procedure not defined", kInfo, "The Procedure " + i1 + " has not been defined.");
    case 7:
      return box("1", kInfo, "Unable to read keyed record.  Error: " + e + ".  Insert Aborted", kOk,
                 0);
    case 8:
      return box("Range Error", kInfo, "The value of " + i1 + " must be lower than " + i2 + ".");
    case 9:
      return box("Range Error", kInfo, "The value of " + i1 + " must be higher than " + i2 + ".");
    case 10:
      return box("Range Error", kInfo, "The value of " + i1 + " must be between " + i2 + ".");
    case 11:
      return box("Field Contents Error", kInfo,
                 "The value for " + i1 + " must be found in the " + i2 + " file.");
    case 12:
      return box("Referential Integrity Update Error", kInfo,
                 "This record is referenced from the file " + i1 +
                     ".  Linking field(s) have been restricted from change and have been reset "
                     "to original values.");
    case 13:
      return box("Referential Integrity Delete Error", kInfo,
                 "This record is referenced from the file " + i1 +
                     ".  This record cannot be deleted while these references exist.");
    case 14:
      return box("Record Insert Error", kInfo,
                 "An error was experienced during the update of record.  Error: " + e + ".");
    case 15:
      if (code == 0 || code == kErrorChangedByOther) {
        return box("Update Operation Error", kInfo, "This record was changed by another station.");
      }
      return box("Update Operation Error", kInfo,
                 "An error (" + e +
                     ") was experienced when attempting to update a record from the file.  "
                     "Probable Cause: " +
                     i1 + ".");
    case 16:
      return box("Record Update Error", kInfo,
                 "An error was experienced changing this record.  Do you want to try to save "
                 "again?",
                 kYesNoCancel, kCancel);
    case 17:
      return box("Delete Operation Error", kInfo,
                 "An error (" + e +
                     ") was experienced when attempting to delete a record from the file " + i1 +
                     ".");
    case 18:
      return box("Record Update Error", kInfo,
                 "An error was experienced deleting this record.  Do you want to try to save "
                 "again?",
                 kYesNoCancel, kCancel);
    case 19:
      return box("Invalid Request", kInfo,
                 "This procedure was called to insert a record, however inserts are not allowed "
                 "for this procedure." +
                     kToReturn);
    case 20:
      return box("Invalid Request", kInfo,
                 "This procedure was called to change a record, however changes are not allowed "
                 "for this procedure." +
                     kToReturn);
    case 21:
      return box("Invalid Request", kInfo,
                 "This procedure was called to delete a record, however deletions are not "
                 "allowed for this procedure." +
                     kToReturn);
    case 22:
      return box("File Creation Not Allowed", kInfo,
                 "The File " + i1 +
                     "was not found, and creation of the file is not allowed.  Press OK to end "
                     "this application.",
                 kOk, kOk, "File Creation Error!");
    case 23:
      return box("Update Cancelled", kWarn, "Are you sure you want to cancel?", kYesNo, kNo);
    case 24:
      return box("Duplicate Key Error", kInfo,
                 "Adding this record creates a duplicate entry for the key:" + i1);
    case 25:
      return box("Auto Increment Error", kInfo,
                 "Attempts to automatically number this record have failed.  Error: " + e + ".",
                 kRetry | kCancel, kCancel);
    case 26:
      return box("File Load Error", kInfo, i1 + " File Load Error.  Error: " + e + ".");
    case 27:
      return box("Cancel Request", kWarn, "Are you certain you want to stop loading " + i1 + "?",
                 kOk | kCancel, kCancel);
    case 28:
      return box("File Load Error", kInfo,
                 i1 + " File Load Error.  The file you've requested contains no text.");
    case 29:
      if (i1 == "Down") {
        return box("End of File Error", kWarn,
                   "The end of the viewed file was encountered.  Do you want to start again "
                   "from the beginning?",
                   kYesNo, kYes);
      }
      return box("Beginning of File Error", kWarn,
                 "The beginning of the viewed file was encountered.  Do you want to start again "
                 "from the end of the file?",
                 kYesNo, kYes);
    case 30:
      return box("File Access Error", kInfo,
                 "File (" + i1 + ") could not be opened.  Error: " + e + ".");
    case 31:
      if (i1 == "Put") {
        return box(
            "Process PUT Error", kInfo,
            "An error was experienced when making changes to the " + i2 + " file.  Error: " + e);
      }
      return box(
          "Process DELETE Error", kInfo,
          "An error was experienced when deleting a record from the " + i2 + " file.  Error: " + e);
    case 32:
      return box("Confirm Delete", kWarn,
                 "You've selected to delete the highlighted record.  Press OK to confirm "
                 "deletion of this record.",
                 kOk | kCancel, kCancel);
    case 33:
      return box("Update Cancelled", kWarn, "Do you want to save the changes to this record?",
                 kYesNoCancel, kNo);
    case 34:
      return box("Transaction Framing Error", kInfo,
                 "Error: (" + e + ") attempting to frame the " + Lower(i1) + " transaction on " +
                     i2 + ".  " + i1 + " transaction cancelled.");
    case 35:
      return box("Record Retrieval Error", kInfo,
                 "Error: (" + e + ") attempting to access a record from the " + i1 +
                     " file.  Returning to previous window.");
    case 36:
      return box("View Open Error", kInfo,
                 "Error: (" + e +
                     ") attempting to open the current VIEW. Filter and Range Limits ignored.");
    case 37:
      return box("Record Added", kWarn,
                 "This record has been added to the file. Do you want to add another record?",
                 kYesNo, kYes);
  }
  return false;
}

}  // namespace

int32_t StandardMessage(int32_t code, const std::string& info1, const std::string& info2) {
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
  MessageBox m;
  if (!Build(code, e, error_code, TrimRight(info1), TrimRight(info2), &m)) return 0;
  int answer = Message(m.text, m.caption, m.icon, m.buttons, m.default_button);
  if (m.ends_with && (m.ends_on == 0 || answer == m.ends_on)) EndProgram(m.ends_with);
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
