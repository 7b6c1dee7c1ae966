// The application's standard messages: one numbered message box per file or
// record-maintenance situation, and the saved error the messages report.
//
// Every message text is built from fixed pieces and three inserts: E, the error
// description (the saved error when one was saved, else the current error; the
// storage driver's own code and text when the code is 90), and the caller's two info
// texts, all without trailing blanks. Messages that end the program never return: they
// go through the runtime's halt with their end-of-program text.
#pragma once

#include <cstdint>
#include <string>

#include "storage/file_errors.h"

namespace kv {

// The caption of the notice the program ends with ("Invalid Key!" ...).
constexpr const char* kEndOfProgramCaption = "Keyvora";

// The standard messages by number. ORDER: kMessages in standard_message.cpp lists them in
// this order (messages with two forms have a row for each).
enum class Msg : int32_t {
  kInvalidFile = 1,           // I1 the file; the program ends
  kInvalidKey = 2,            // I1 the file; No ends the program
  kKeyRebuildError = 3,       // I1 the file; the program ends
  kFileCreationError = 4,     // I1 the file; the program ends
  kCreatedFileOpenError = 5,  // I1 the file; the program ends
  kProcedureNotDefined = 6,   // I1 the procedure
  kKeyedReadError = 7,
  kRangeLower = 8,  // I1 the field, I2 the limit
  kRangeHigher = 9,
  kRangeBetween = 10,
  kNotInFile = 11,           // I1 the field, I2 the file
  kReferencedOnUpdate = 12,  // I1 the referencing file
  kReferencedOnDelete = 13,  // I1 the referencing file
  kInsertError = 14,
  kUpdateError = 15,  // I1 the probable cause
  kRetryUpdate = 16,  // Yes: try again; No: close cancelled; Cancel: stay
  kDeleteError = 17,  // I1 the file
  kRetryDelete = 18,  // Yes: try again
  kInsertNotAllowed = 19,
  kChangeNotAllowed = 20,
  kDeleteNotAllowed = 21,
  kCreationNotAllowed = 22,  // I1 the file; the program ends
  kConfirmCancel = 23,
  kDuplicateKey = 24,  // I1 the key or field
  kAutoIncrementError = 25,
  kFileLoadError = 26,       // I1 the file
  kConfirmStopLoading = 27,  // I1 the file
  kFileHasNoText = 28,       // I1 the file
  kEndOfView = 29,           // I1 "Down" or "Up"
  kFileAccessError = 30,     // I1 the file
  kProcessError = 31,        // I1 "Put" or "Delete", I2 the file
  kConfirmDelete = 32,
  kSaveChanges = 33,
  kTransactionFraming = 34,  // I1 "Update" or "Delete", I2 the file
  kRecordRetrieval = 35,     // I1 the file
  kViewOpenError = 36,
  kRecordAdded = 37,
};

// Shows standard message `message` and returns the button pressed (the runtime's button
// bits). The saved error, if any, is used for E and then cleared. A message that ends
// the program does not return; a number that names no message shows nothing and
// returns 0.
int32_t StandardMessage(Msg message, const std::string& info1 = {}, const std::string& info2 = {});

// Saves the current error (code, text, driver code, driver text) for the next standard
// message, then rolls back the open transaction.
void SaveFileError();
// The code SaveFileError saved, 0 when nothing is saved (or the last message took it).
int32_t SavedFileErrorCode();

// Ends the program with `text` through the runtime's halt: the notice, then exit code 2.
[[noreturn]] void EndProgram(const std::string& text);

}  // namespace kv
