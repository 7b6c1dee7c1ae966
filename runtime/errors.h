// The runtime's error state: one per program, shared by every program thread (only the
// token holder runs program code, so no lock guards it).
//
//   code        signed 32-bit, 0 = success
//   text        the code's message, leading blanks removed, at most 79 characters
//   system      the operating-system error number saved when the code was posted
//   file        the declaration name of the file an operation failed on (ERRORFILE)
//   driver      the file driver's own error code text and message text (80 chars each)
//
// Codes: 2-89 file and driver errors, 300 + n operating-system errors (n is the
// Windows-style number that errno is translated to), 401-410 program errors, 500 + n
// internal errors, 522-543 window and report errors, 601-605 DDE, 800-802 evaluator.
// Failures are posted, never thrown. Fatal() shows the "Runtime error" box and halts
// with exit code 2; Halt() ends the program the same way with a notice of the program's
// own (the application's "Invalid Key!" and the like).
#pragma once

#include <string>
#include <string_view>

namespace kv {

// Sets the error state for `code`. Code 0 stands for the last operating-system error
// (errno): the code becomes 300 + its Windows-style number.
void Post(int code);
// Posts `code` and names `file` as the file the error concerns.
void PostForFile(int code, std::string_view file);
// Code 0, texts blank; done at the start of every file, view and queue operation.
void Clear();

int ErrorCode();          // ERRORCODE()
std::string ErrorText();  // ERROR(): the current text as posted (blank when none)
std::string ErrorFile();  // ERRORFILE()
int SavedSystemError();   // the OS error number saved by the last Post
// The file driver's own error code and message (each cut to kDriverErrorTextMax), shown
// for error 90.
constexpr size_t kDriverErrorTextMax = 80;
void SetDriverError(std::string_view code_text, std::string_view message);
std::string DriverErrorCode();
std::string DriverErrorText();

// The text for `code`: the override table first, then the message table, else
// "Unknown Error Posted : <code>".
std::string MessageText(int code);
// Message override table (filled from ZPHMSG lines of the environment file).
void SetMessageOverride(int code, std::string_view text);
void ClearMessageOverrides();

// Translates an errno value to the Windows-style system error number (ENOENT -> 2 ...).
int SystemErrorNumber(int errno_value);

// Pushes / pops the whole error state, to keep an outer operation's error while an
// inner one runs.
void SaveState();
void RestoreState();  // with nothing saved, leaves the state as it is

// The fatal path: posts `code` (when not 0), shows "Runtime error" with the error text
// (plus " : extra" when extra is given), then halts with exit code 2.
[[noreturn]] void Fatal(int code, std::string_view extra = {});
// Fatal internal error n: Fatal(500 + n, text).
[[noreturn]] void FatalInternal(int n, std::string_view text = {});
// The fatal path with a ready-made text (the storage engine's "Internal error : qdbbt
// line N"): shows it under "Runtime error" and halts with exit code 2.
[[noreturn]] void FatalMessage(std::string_view text);

// Ends the program: shows `text` under `caption` through the same box as the fatal path,
// then halts with exit code 2 (halt handler once, then the process ends).
[[noreturn]] void Halt(std::string_view caption, std::string_view text);

// How the "Runtime error" box reaches the person. The window runtime installs a handler
// that shows a modal box (stop icon, OK); without one the text goes to stderr.
using FatalBoxHandler = void (*)(std::string_view caption, std::string_view text);
void SetFatalBoxHandler(FatalBoxHandler handler);
// Runs once when the program halts through Fatal or Halt (after the box, before
// exit(2)). A handler may throw instead of returning (tests do, to unwind the halted
// program thread and go on in the same process); the program then no longer counts as
// ending, and the process does not end.
using HaltHandler = void (*)();
void SetHaltHandler(HaltHandler handler);
bool ProgramEnding();
// Work that must be done before the process ends on a halt (temporary files removed):
// each cleanup runs at every halt, before the halt handler. Adding one twice adds it once.
using HaltCleanup = void (*)();
void AddHaltCleanup(HaltCleanup cleanup);

}  // namespace kv
