// The error state and its posting rules.
//
// One state per program. Post() looks the text up (override table, then the message
// table, then "Unknown Error Posted : <code>"), strips leading blanks and cuts it to 79
// characters; Post(0) turns the last errno into 300 + its Windows-style number. The
// save stack keeps an outer operation's error while an inner one runs. Fatal() and Halt() are the
// single way out for unrecoverable errors: box, halt handler once, exit code 2.
#include "runtime/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "runtime/message_table.h"
#include "runtime/text_trim.h"

namespace kv {
namespace {

// Keeps a single error state that Post fills from the code's text, that Clear resets, and that
// SaveState and RestoreState stack around an inner operation. Text lookup tries the override map
// before the message table. Halt, FatalMessage, Fatal and FatalInternal all end in EndProcess. On
// the first halt, EndProcess runs a copy of the registered cleanups and calls the halt handler at
// most once. It then flushes every stream and exits with code 2.
constexpr size_t kErrorTextMax = 79;
constexpr size_t kOverrideTextMax = 256;
// This message-table code supplies the text for unlisted codes: code 9999 with no entry gives that
// text plus " : 9999".
constexpr int kUnknownErrorPosted = 81;

struct ErrorState {
  int code = 0;
  int system_error = 0;
  std::string text;
  std::string file;
  std::string driver_code;
  std::string driver_text;
};

// Only the code, the system number and the text are saved, so RestoreState leaves the file and
// driver texts as the inner operation set them.
struct SavedState {
  int code;
  int system_error;
  std::string text;
};

ErrorState g_state;
std::vector<SavedState> g_saved;
std::map<int, std::string> g_overrides;
FatalBoxHandler g_fatal_box = nullptr;
HaltHandler g_halt = nullptr;
std::once_flag g_halt_once;
bool g_ending = false;
std::mutex g_cleanups_mu;
std::vector<HaltCleanup> g_cleanups;

std::string Cut(std::string_view text, size_t max) {
  return std::string(text.substr(0, max));
}

std::string TrimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  return std::string(text.substr(i));
}

void DefaultFatalBox(std::string_view caption, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
}

[[noreturn]] void EndProcess() {
  // A nested halt, such as Fatal called from a cleanup, finds g_ending already set. It skips the
  // cleanups and the handler and goes straight to exit.
  bool first = !g_ending;
  g_ending = true;
  if (first) {
    std::vector<HaltCleanup> cleanups;
    {
      std::lock_guard lock(g_cleanups_mu);
      // The cleanups run from a copy taken under the lock, so a cleanup that calls AddHaltCleanup
      // cannot deadlock on the mutex or disturb the loop.
      cleanups = g_cleanups;
    }
    for (HaltCleanup cleanup : cleanups)
      cleanup();
  }
  if (first && g_halt) {
    try {
      std::call_once(g_halt_once, g_halt);  // a handler that throws leaves the flag unset
    } catch (...) {
      // Resetting g_ending before rethrowing lets a later halt show its box and run the cleanups
      // again.
      g_ending = false;
      throw;
    }
  }
  std::fflush(nullptr);
  // Other program threads may still be inside runtime code: end the process without
  // running static destructors under their feet.
  std::_Exit(2);
}

}  // namespace

int SystemErrorNumber(int errno_value) {
  switch (errno_value) {
    case 0:
      return 0;
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
      return 5;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case ENOEXEC:
      return 11;
    case EFAULT:
      return 13;
    case ENODEV:
    case ENXIO:
      return 15;
    case EXDEV:
      return 17;
    case EROFS:
      return 19;
    case EIO:
      return 31;
    case EBUSY:
    case ETXTBSY:
      return 32;
    case EAGAIN:
    case EDEADLK:
      return 33;
    case EFBIG:
      return 39;
    case ENOSYS:
    case EOPNOTSUPP:
      return 50;
    case EEXIST:
      return 80;
    case EINVAL:
      return 87;
    case ENOSPC:
      return 112;
    default:
      // Any errno not listed maps to 91, so Post(0) then posts 391.
      return 91;  // "Unknown Error"
  }
}

std::string MessageText(int code) {
  if (auto it = g_overrides.find(code); it != g_overrides.end()) {
    return Cut(it->second, kOverrideTextMax);
  }
  if (const char* text = LookupMessage(code)) return text;
  return std::string(LookupMessage(kUnknownErrorPosted)) + " : " + std::to_string(code);
}

void SetMessageOverride(int code, std::string_view text) {
  g_overrides[code] = std::string(text);
}

void ClearMessageOverrides() {
  g_overrides.clear();
}

void Post(int code) {
  // errno is captured before any lookup or allocation can change it. For example, ENOENT with code
  // 0 posts 302.
  int saved_errno = errno;
  if (code == 0) code = 300 + SystemErrorNumber(saved_errno);
  g_state.code = code;
  g_state.system_error = saved_errno;
  // Leading blanks are removed before the 79-character cut, so only the visible text counts toward
  // the limit.
  g_state.text = Cut(TrimLeft(MessageText(code)), kErrorTextMax);
}

void PostForFile(int code, std::string_view file) {
  Post(code);
  // Post leaves the file name as it was, so a plain Post keeps the previous file name until Clear.
  g_state.file = std::string(file);
}

void Clear() {
  g_state = ErrorState{};
}

int ErrorCode() {
  return g_state.code;
}
std::string ErrorText() {
  return g_state.text;
}
std::string ErrorFile() {
  return g_state.file;
}
int SavedSystemError() {
  return g_state.system_error;
}

void SetDriverError(std::string_view code_text, std::string_view message) {
  g_state.driver_code = Cut(code_text, kDriverErrorTextMax);
  g_state.driver_text = Cut(message, kDriverErrorTextMax);
}
std::string DriverErrorCode() {
  return g_state.driver_code;
}
std::string DriverErrorText() {
  return g_state.driver_text;
}

void SaveState() {
  g_saved.push_back({g_state.code, g_state.system_error, g_state.text});
}

void RestoreState() {
  if (g_saved.empty()) return;
  g_state.code = g_saved.back().code;
  g_state.system_error = g_saved.back().system_error;
  g_state.text = std::move(g_saved.back().text);
  g_saved.pop_back();
}

void SetFatalBoxHandler(FatalBoxHandler handler) {
  g_fatal_box = handler;
}
void SetHaltHandler(HaltHandler handler) {
  g_halt = handler;
}
bool ProgramEnding() {
  return g_ending;
}
void AddHaltCleanup(HaltCleanup cleanup) {
  std::lock_guard lock(g_cleanups_mu);
  // Cleanups are compared by function pointer, so adding one that is already registered does
  // nothing.
  for (HaltCleanup known : g_cleanups)
    if (known == cleanup) return;
  g_cleanups.push_back(cleanup);
}

void Halt(std::string_view caption, std::string_view text) {
  // While a halt is already under way, no second box is shown.
  if (!g_ending) (g_fatal_box ? g_fatal_box : DefaultFatalBox)(caption, text);
  EndProcess();
}

void FatalMessage(std::string_view text) {
  Halt("Runtime error", text);
}

void Fatal(int code, std::string_view extra) {
  if (code != 0) Post(code);
  // With code 0 the text already posted is reused. Its trailing blanks go so that " : extra"
  // follows it directly.
  std::string text = TrimRight(g_state.text);
  if (!extra.empty()) text += " : " + std::string(extra);
  FatalMessage(text);
}

void FatalInternal(int n, std::string_view text) {
  // For example, n = 3 posts 503 and shows its message text.
  Fatal(500 + n, text);
}

}  // namespace kv
