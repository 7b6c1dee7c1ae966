// The standard messages: every message's box for given error states, the error
// description, and the notice the program ends with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/standard_message.h"
#include "runtime/errors.h"
#include "tests/app/halt_catcher.h"
#include "ui/headless/driver.h"
#include "ui/window.h"

namespace kv {
namespace {

// These are short names for the icon and button values that each expected box in kRows is compared
// against.
constexpr int kInfo = ICON::Asterisk, kWarn = ICON::Exclamation;
constexpr int kOk = BUTTON::Ok, kYes = BUTTON::Yes, kNo = BUTTON::No, kCancel = BUTTON::Cancel;

// The error state a row starts from.
enum class State {
  kNotFound,      // current error 35 "Record Not Found"
  kNone,          // no error
  kChanged,       // current error 89
  kSavedChanged,  // 89 saved by SaveFileError, then current error 33
  kAsLeft,        // as the row before left it (a saved error is gone once shown)
  kDriver,        // current error 90 with the driver's own code and text
  kSavedDriver,   // the same, saved, then current error 33
  kLongDriver,    // 90 with an 80-character text and an 80-character code
};

// A Row is one call of StandardMessage with its two inserts, made after the given error state is
// set up and answered with a scripted button. The rest of the row is the box that call must show.
// When ends_with is set, the message ends the program and a fatal notice with that text must
// follow the box.
struct Row {
  int message;
  std::string i1, i2;
  State state;
  int answer;
  std::string caption;
  std::string text;
  int icon;
  int buttons;
  int default_button;
  std::string ends_with;  // "" when the message returns
};

// These values are longer than the error description allows, and are used to check where message
// 36 cuts it.
const std::string kLongText(80, 't');
const std::string kLongCode(80, '7');

// The error state is set before each row. kAsLeft leaves it untouched, so that row sees whatever
// the row before left, including a saved error cleared by being shown.
void SetState(State state) {
  switch (state) {
    case State::kNotFound:
      Post(35);
      break;
    case State::kNone:
      Clear();
      break;
    case State::kChanged:
      Post(89);
      break;
    case State::kSavedChanged:
      Post(89);
      SaveFileError();
      Post(33);
      break;
    case State::kAsLeft:
      break;
    case State::kDriver:
      Post(90);
      // The code and text carry trailing blanks, yet row 25 expects "Deadlock on the server
      // (1205)", so the blanks are dropped when the message builds its description.
      SetDriverError("1205  ", "Deadlock on the server   ");
      break;
    case State::kSavedDriver:
      Post(90);
      // SaveFileError keeps this driver error, and Post(33) then replaces only the current one.
      // Row 17 still shows the saved driver text rather than 33.
      SetDriverError("1205", "Deadlock on the server");
      SaveFileError();
      Post(33);
      break;
    case State::kLongDriver:
      Post(90);
      SetDriverError(kLongCode, kLongText);
      break;
  }
}

// This is the description of error 35 in the form "text (code)", used wherever a row's message
// includes the current error.
const std::string E = "Record Not Found (35)";
// This tail follows every message that ends the program, and kReturn follows the three Invalid
// Request messages. Both are joined to the row text exactly as the box must show it.
const std::string kEnd = ".  Press OK to end this application.";
const std::string kReturn = "  Press OK to return to the calling procedure";

// Row order matters twice over. The scripted answers are used up in this order, and each kAsLeft
// row depends on the state the row before it left.
const std::vector<Row> kRows = {
    {1, "Kvora_U  ", "", State::kNotFound, kOk, "Invalid File",
     "Error: (" + E + ") accessing Kvora_U" + kEnd, kInfo, kOk, kOk, "Invalid File!"},
    {2, "Kvora_P", "", State::kNotFound, kYes, "Invalid Key",
     "Kvora_P key file is invalid.  Do you want to rebuild the key?", kWarn, kYes | kNo, kYes, ""},
    {2, "Kvora_P", "", State::kNotFound, kNo, "Invalid Key",
     "Kvora_P key file is invalid.  Do you want to rebuild the key?", kWarn, kYes | kNo, kYes,
     "Invalid Key!"},
    {3, "Kvora_P", "", State::kNotFound, kOk, "Key Rebuild Error",
     "Error: (" + E + ") repairing key for Kvora_P" + kEnd, kInfo, kOk, kOk,
     "Error Rebuilding Key!"},
    {4, "KVORA_T", "", State::kNotFound, kOk, "File Creation Error",
     "Error: (" + E + ") creating KVORA_T" + kEnd, kInfo, kOk, kOk, "File Creation Error!"},
    {5, "KVORA_T", "", State::kNotFound, kOk, "File Creation Error",
     "Error: (" + E + ") opening created file:KVORA_T" + kEnd, kInfo, kOk, kOk,
     "File Creation Error!"},
    {6, "Elsewhere", "", State::kNone, kOk, "Procedure not defined",
     "The Procedure Elsewhere has not been defined.", kInfo, kOk, kOk, ""},
    {7, "", "", State::kNotFound, kOk, "1",
     "Unable to read keyed record.  Error: " + E + ".  Insert Aborted", kInfo, kOk, kOk, ""},
    {8, "Length", "21", State::kNone, kOk, "Range Error",
     "The value of Length must be lower than 21.", kInfo, kOk, kOk, ""},
    {9, "Length", "0", State::kNone, kOk, "Range Error",
     "The value of Length must be higher than 0.", kInfo, kOk, kOk, ""},
    {10, "Length", "1 and 20", State::kNone, kOk, "Range Error",
     "The value of Length must be between 1 and 20.", kInfo, kOk, kOk, ""},
    {11, "User", "Users", State::kNone, kOk, "Field Contents Error",
     "The value for User must be found in the Users file.", kInfo, kOk, kOk, ""},
    {12, "Passwords", "", State::kNone, kOk, "Referential Integrity Update Error",
     "This record is referenced from the file Passwords.  Linking field(s) have been restricted "
     "from change and have been reset to original values.",
     kInfo, kOk, kOk, ""},
    {13, "Passwords", "", State::kNone, kOk, "Referential Integrity Delete Error",
     "This record is referenced from the file Passwords.  This record cannot be deleted while "
     "these references exist.",
     kInfo, kOk, kOk, ""},
    {14, "", "", State::kNotFound, kOk, "Record Insert Error",
     "An error was experienced during the update of record.  Error: " + E + ".", kInfo, kOk, kOk,
     ""},
    // Message 15 chooses its text by the error code: saved first, else current.
    {15, "Passwords", "", State::kNotFound, kOk, "Update Operation Error",
     "An error (" + E +
         ") was experienced when attempting to update a record from the file.  Probable Cause: "
         "Passwords.",
     kInfo, kOk, kOk, ""},
    {15, "Record Changed by Another Station", "", State::kChanged, kOk, "Update Operation Error",
     "This record was changed by another station.", kInfo, kOk, kOk, ""},
    {15, "Users", "", State::kNone, kOk, "Update Operation Error",
     "This record was changed by another station.", kInfo, kOk, kOk, ""},
    {15, "Users", "", State::kSavedChanged, kOk, "Update Operation Error",
     "This record was changed by another station.", kInfo, kOk, kOk, ""},
    // The saved error was cleared by the message before: the current one is shown.
    {15, "Users", "", State::kAsLeft, kOk, "Update Operation Error",
     "An error (Record Not Available (33)) was experienced when attempting to update a record "
     "from the file.  Probable Cause: Users.",
     kInfo, kOk, kOk, ""},
    {16, "", "", State::kNone, kNo, "Record Update Error",
     "An error was experienced changing this record.  Do you want to try to save again?", kInfo,
     kYes | kNo | kCancel, kCancel, ""},
    {17, "Users", "", State::kSavedDriver, kOk, "Delete Operation Error",
     "An error (Deadlock on the server (1205)) was experienced when attempting to delete a record "
     "from the file Users.",
     kInfo, kOk, kOk, ""},
    {18, "", "", State::kNone, kYes, "Record Update Error",
     "An error was experienced deleting this record.  Do you want to try to save again?", kInfo,
     kYes | kNo | kCancel, kCancel, ""},
    {19, "", "", State::kNone, kOk, "Invalid Request",
     "This procedure was called to insert a record, however inserts are not allowed for this "
     "procedure." +
         kReturn,
     kInfo, kOk, kOk, ""},
    {20, "", "", State::kNone, kOk, "Invalid Request",
     "This procedure was called to change a record, however changes are not allowed for this "
     "procedure." +
         kReturn,
     kInfo, kOk, kOk, ""},
    {21, "", "", State::kNone, kOk, "Invalid Request",
     "This procedure was called to delete a record, however deletions are not allowed for this "
     "procedure." +
         kReturn,
     kInfo, kOk, kOk, ""},
    {22, "Kvora_U", "", State::kNone, kOk, "File Creation Not Allowed",
     "The File Kvora_Uwas not found, and creation of the file is not allowed" + kEnd, kInfo, kOk,
     kOk, "File Creation Error!"},
    {23, "", "", State::kNone, kYes, "Update Cancelled", "Are you sure you want to cancel?", kWarn,
     kYes | kNo, kNo, ""},
    {24, "U_:KeyName", "", State::kNone, kOk, "Duplicate Key Error",
     "Adding this record creates a duplicate entry for the key:U_:KeyName", kInfo, kOk, kOk, ""},
    {25, "", "", State::kDriver, BUTTON::Retry, "Auto Increment Error",
     "Attempts to automatically number this record have failed.  Error: Deadlock on the server "
     "(1205).",
     kInfo, BUTTON::Retry | kCancel, kCancel, ""},
    {26, "Tips", "", State::kNotFound, kOk, "File Load Error",
     "Tips File Load Error.  Error: " + E + ".", kInfo, kOk, kOk, ""},
    {27, "Tips", "", State::kNone, kCancel, "Cancel Request",
     "Are you certain you want to stop loading Tips?", kWarn, kOk | kCancel, kCancel, ""},
    {28, "Tips", "", State::kNone, kOk, "File Load Error",
     "Tips File Load Error.  The file you've requested contains no text.", kInfo, kOk, kOk, ""},
    {29, "Down", "", State::kNone, kYes, "End of File Error",
     "The end of the viewed file was encountered.  Do you want to start again from the beginning?",
     kWarn, kYes | kNo, kYes, ""},
    {29, "Up", "", State::kNone, kNo, "Beginning of File Error",
     "The beginning of the viewed file was encountered.  Do you want to start again from the end "
     "of the file?",
     kWarn, kYes | kNo, kYes, ""},
    {30, "Kvora_P", "", State::kNotFound, kOk, "File Access Error",
     "File (Kvora_P) could not be opened.  Error: " + E + ".", kInfo, kOk, kOk, ""},
    {31, "Put", "Passwords", State::kNotFound, kOk, "Process PUT Error",
     "An error was experienced when making changes to the Passwords file.  Error: " + E, kInfo, kOk,
     kOk, ""},
    {31, "Delete", "Passwords", State::kNotFound, kOk, "Process DELETE Error",
     "An error was experienced when deleting a record from the Passwords file.  Error: " + E, kInfo,
     kOk, kOk, ""},
    {32, "", "", State::kNone, kOk, "Confirm Delete",
     "You've selected to delete the highlighted record.  Press OK to confirm deletion of this "
     "record.",
     kWarn, kOk | kCancel, kCancel, ""},
    {33, "", "", State::kNone, kCancel, "Update Cancelled",
     "Do you want to save the changes to this record?", kWarn, kYes | kNo | kCancel, kNo, ""},
    {34, "Update", "Users", State::kNotFound, kOk, "Transaction Framing Error",
     "Error: (" + E +
         ") attempting to frame the update transaction on Users.  Update transaction "
         "cancelled.",
     kInfo, kOk, kOk, ""},
    {35, "Passwords", "", State::kNotFound, kOk, "Record Retrieval Error",
     "Error: (" + E +
         ") attempting to access a record from the Passwords file.  Returning to "
         "previous window.",
     kInfo, kOk, kOk, ""},
    // E is cut to 150 characters: 80 of text, " (", and 68 of the driver's code.
    {36, "", "", State::kLongDriver, kOk, "View Open Error",
     "Error: (" + kLongText + " (" + kLongCode.substr(0, 68) +
         ") attempting to open the current VIEW. Filter and Range Limits ignored.",
     kInfo, kOk, kOk, ""},
    {37, "", "", State::kNone, kNo, "Record Added",
     "This record has been added to the file. Do you want to add another record?", kWarn,
     kYes | kNo, kYes, ""},
};

// The program runs to its end with no stepping, so every answer is scripted up front. A halting
// row gets an extra OK to dismiss the end-of-program notice after its own answer.
TEST(StandardMessageTest, EveryMessageReadsAsWrittenForItsErrorState) {
  HaltCatcher halts;
  Driver d;
  for (const Row& row : kRows) {
    d.ScriptMessage(row.answer);
    if (!row.ends_with.empty()) d.ScriptMessage(BUTTON::Ok);  // the end-of-program notice
  }
  std::vector<int> answers;
  std::vector<bool> ended;
  d.Start([&] {
    for (const Row& row : kRows) {
      SetState(row.state);
      // Run is true when the message ended the program. A 0 then stands in for the answer, so
      // answers stays aligned with kRows by index.
      bool halted = HaltCatcher::Run([&] {
        answers.push_back(StandardMessage(static_cast<Msg>(row.message), row.i1, row.i2));
      });
      if (halted) answers.push_back(0);
      ended.push_back(halted);
    }
    // Message 38 is past the table. It must return 0 and add no box, which the final count check
    // confirms.
    answers.push_back(StandardMessage(static_cast<Msg>(38)));  // no such message: nothing shown
  });
  ASSERT_TRUE(d.WaitEnd());
  std::vector<Request> shown = d.Shown();
  // next walks the shown boxes separately from the rows, because a halting row takes two entries:
  // its box, then the fatal notice.
  size_t next = 0;
  for (size_t i = 0; i < kRows.size(); ++i) {
    const Row& row = kRows[i];
    SCOPED_TRACE("message " + std::to_string(row.message) + " row " + std::to_string(i));
    ASSERT_LT(next, shown.size());
    const Request& box = shown[next++];
    EXPECT_EQ(box.caption, row.caption);
    EXPECT_EQ(box.lines, std::vector<std::string>{row.text});
    EXPECT_EQ(box.icon, row.icon);
    EXPECT_EQ(box.buttons, row.buttons);
    EXPECT_EQ(box.default_button, row.default_button);
    EXPECT_FALSE(box.fatal);
    // Only the rows with an ends_with text may halt, and each of them must.
    EXPECT_EQ(ended[i], !row.ends_with.empty());
    if (row.ends_with.empty()) {
      EXPECT_EQ(answers[i], row.answer);
    } else {
      ASSERT_LT(next, shown.size());
      const Request& notice = shown[next++];
      EXPECT_TRUE(notice.fatal);
      EXPECT_EQ(notice.caption, kEndOfProgramCaption);
      EXPECT_EQ(notice.lines, std::vector<std::string>{row.ends_with});
    }
  }
  // Every shown box must be matched to a row, so no extra box came from message 38 or from
  // anywhere else.
  EXPECT_EQ(next, shown.size());
  // The last answer belongs to message 38, the one past the table.
  EXPECT_EQ(answers.back(), 0);
}

}  // namespace
}  // namespace kv
