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

// Shows standard message `code` (1..37) and returns the button pressed (the runtime's
// button bits). The saved error, if any, is used for E and then cleared. A message that
// ends the program does not return; a code outside 1..37 shows nothing and returns 0.
int32_t StandardMessage(int32_t code, const std::string& info1 = {}, const std::string& info2 = {});

// Saves the current error (code, text, driver code, driver text) for the next standard
// message, then rolls back the open transaction.
void SaveFileError();
// The code SaveFileError saved, 0 when nothing is saved (or the last message took it).
int32_t SavedFileErrorCode();

// Ends the program with `text` through the runtime's halt: the notice, then exit code 2.
[[noreturn]] void EndProgram(const std::string& text);

}  // namespace kv
