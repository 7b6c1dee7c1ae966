// Dispatch of one file statement and the named statements; see file_access.h.
//
// The order of one operation: take the text argument off the value stack (before
// anything can fail, so the stack stays balanced whatever happens), build the driver
// object when there is none, run the operation, let the driver finish its pending work
// (except for the view-support question), push the text result (empty when the
// operation failed), record the result and post it.
#include "storage/file_access.h"

#include <cassert>

#include "runtime/errors.h"
#include "runtime/value_stack.h"

namespace kv {
namespace {

// kNothingToPost becomes 0 before it is stored. So last_error reads 0 afterwards, and only a
// nonzero result is posted, with the driver's name for the file.
int Record(FileInstance& f, int result) {
  if (result == kNothingToPost) result = 0;
  f.last_error = result;
  if (result != 0) PostForFile(result, ErrorFileName(f));
  return result;
}

// With driver_object false, the next FileStatement builds a fresh object. in_transaction is
// cleared along with it.
void ReleaseDriverObject(FileInstance& f, FileDriver& driver) {
  driver.ReleaseObject(f);
  f.driver_object = false;
  f.in_transaction = false;
}

// The assert works only in debug builds. Without it, a key from another file passes -1 to the
// driver.
DriverCall KeyCall(const FileDeclaration& file, const KeyDeclaration& key) {
  DriverCall call;
  call.key = KeyNumber(file, key);
  assert(call.key >= 0 && "the key belongs to another file");
  return call;
}

// The result is discarded because callers read failures from the error state.
void Run(int code, const FileDeclaration& file, DriverCall call = {}) {
  (void)FileStatement(code, file, call);
}

// Only codes in GivesText are passed here. FileStatement pushes exactly one text for them, so this
// pop keeps the stack balanced.
std::string RunForText(int code, const FileDeclaration& file, DriverCall call = {}) {
  (void)FileStatement(code, file, call);
  return PopString();
}

// The push must come before FileStatement, which pops it for every code in TakesText.
void RunWithText(int code, const FileDeclaration& file, std::string_view text,
                 DriverCall call = {}) {
  PushString(text);
  (void)FileStatement(code, file, call);
}

}  // namespace

// These codes must match the wrappers that push text first. SEND both takes and gives text.
bool TakesText(int code) {
  switch (code) {
    case file_op::kRename:
    case file_op::kRenameReplacing:
    case file_op::kSend:
    case file_op::kResetFile:
    case file_op::kResetKey:
    case file_op::kRegetFile:
    case file_op::kRegetKey:
      return true;
    default:
      return false;
  }
}

bool GivesText(int code) {
  switch (code) {
    case file_op::kName:
    case file_op::kSend:
    case file_op::kPositionFile:
    case file_op::kPositionKey:
      return true;
    default:
      return false;
  }
}

// This calls the driver directly rather than through FileStatement, so the error being posted is
// neither cleared nor replaced. It falls back to the declaration's disk name when the driver does
// not answer kName, fails, or gives empty text.
std::string ErrorFileName(FileInstance& f) {
  FileDriver& driver = DriverOf(f.declaration);
  DriverCall name;
  if (!driver.Answers(file_op::kName) || driver.Call(file_op::kName, f, name) != 0 ||
      name.result.empty())
    name.result = f.declaration.name;
  return name.result;
}

FileDriver& DriverOf(const FileDeclaration& file) {
  return file.driver ? *file.driver : QdbDriver();
}

// Comparison is by address, so an equal-looking key from another file's array gives -1. For
// example, PasswordsNew's KEYNAME asked of Passwords gives -1.
int KeyNumber(const FileDeclaration& file, const KeyDeclaration& key) {
  for (size_t k = 0; k < file.keys.size(); ++k)
    if (&file.keys[k] == &key) return int(k);
  return -1;
}

int FileStatement(int code, const FileDeclaration& file, DriverCall& call) {
  Clear();
  // A per-thread declaration is the calling thread's own copy from its first statement.
  FileInstance& f = Instance(file);
  FileDriver& driver = DriverOf(file);
  // The text is popped before the object is built, so the stack stays balanced even when building
  // fails.
  if (TakesText(code)) call.text = PopString();

  int result = 0;
  // The object is built lazily. If building fails, the operation is skipped and the build error is
  // what gets recorded.
  if (!f.driver_object) {
    result = driver.BuildObject(f);
    if (result == 0) f.driver_object = true;
  }
  if (result == 0) {
    result = driver.Call(code, f, call);
    if (code != file_op::kViewSupport) {
      int finish = driver.FinishPendingWork(f);
      // A finishing error replaces only 0 or kNothingToPost. For example, result 0 with finish 5
      // gives 5; result 35 with finish 5 stays 35; kNothingToPost with finish 0 stays
      // kNothingToPost until Record maps it to 0.
      if (result == 0 || result == kNothingToPost) result = finish ? finish : result;
    }
  }
  // A result above 0 pushes empty text. A zero or negative result pushes what the driver left in
  // call.result.
  if (GivesText(code)) PushString(result > 0 ? std::string() : call.result);
  result = Record(f, result);

  bool open =
      code == file_op::kOpen || code == file_op::kOpenSecond || code == file_op::kOpenCreating;
  // open_mode changes only on a successful OPEN, so a failed reopen keeps the earlier mode.
  if (open && result == 0) f.open_mode = call.mode;
  // A second OPEN of an open table (52) leaves the table open: the object is the first's.
  bool release = (open && result != 0 && result != kErrorAlreadyOpen) || code == file_op::kClose ||
                 (code == file_op::kSend && !driver.IsOpen(f));
  // A SEND releases the object when the table is not open after it. A SEND to an open table keeps
  // the object.
  if (f.driver_object && release) ReleaseDriverObject(f, driver);
  return result;
}

int FileLastError(const FileDeclaration& file) {
  return Instance(file).last_error;
}

bool HasDriverObject(const FileDeclaration& file) {
  return Instance(file).driver_object;
}

void Open(const FileDeclaration& file, uint8_t mode) {
  DriverCall call;
  call.mode = mode;
  Run(file_op::kOpen, file, call);
}
void OpenCreating(const FileDeclaration& file, uint8_t mode) {
  DriverCall call;
  call.mode = mode;
  Run(file_op::kOpenCreating, file, call);
}
void Close(const FileDeclaration& file) {
  Run(file_op::kClose, file);
}
void Create(const FileDeclaration& file) {
  Run(file_op::kCreate, file);
}
void Build(const FileDeclaration& file) {
  Run(file_op::kBuild, file);
}
std::string Name(const FileDeclaration& file) {
  return RunForText(file_op::kName, file);
}
void Remove(const FileDeclaration& file) {
  Run(file_op::kRemove, file);
}
void Rename(const FileDeclaration& file, std::string_view new_name) {
  RunWithText(file_op::kRename, file, new_name);
}

void RenameReplacing(const FileDeclaration& file, std::string_view new_name) {
  RunWithText(file_op::kRenameReplacing, file, new_name);
}

// The 0 returned on failure looks like an empty file. Only FileLastError tells the two apart.
uint32_t Records(const FileDeclaration& file) {
  DriverCall call;
  return FileStatement(file_op::kRecords, file, call) == 0 ? call.count : 0;
}

uint32_t Bytes(const FileDeclaration& file) {
  DriverCall call;
  return FileStatement(file_op::kBytes, file, call) == 0 ? call.count : 0;
}

// The record number travels in call.number, not on the value stack.
void Get(const FileDeclaration& file, uint32_t record_number) {
  DriverCall call;
  call.number = record_number;
  Run(file_op::kGet, file, call);
}
void Set(const FileDeclaration& file) {
  Run(file_op::kSetFile, file);
}
void Set(const FileDeclaration& file, const KeyDeclaration& key) {
  Run(file_op::kSetKey, file, KeyCall(file, key));
}
void SetFromRecord(const FileDeclaration& file, const KeyDeclaration& key) {
  Run(file_op::kSetKeyFromRecord, file, KeyCall(file, key));
}
void Next(const FileDeclaration& file) {
  Run(file_op::kNext, file);
}
void Previous(const FileDeclaration& file) {
  Run(file_op::kPrevious, file);
}
std::string Position(const FileDeclaration& file) {
  return RunForText(file_op::kPositionFile, file);
}
std::string Position(const FileDeclaration& file, const KeyDeclaration& key) {
  return RunForText(file_op::kPositionKey, file, KeyCall(file, key));
}
void Reset(const FileDeclaration& file, std::string_view position) {
  RunWithText(file_op::kResetFile, file, position);
}
void Reset(const FileDeclaration& file, const KeyDeclaration& key, std::string_view position) {
  RunWithText(file_op::kResetKey, file, position, KeyCall(file, key));
}
void Reget(const FileDeclaration& file, std::string_view position) {
  RunWithText(file_op::kRegetFile, file, position);
}
void Reget(const FileDeclaration& file, const KeyDeclaration& key, std::string_view position) {
  RunWithText(file_op::kRegetKey, file, position, KeyCall(file, key));
}

void Add(const FileDeclaration& file) {
  Run(file_op::kAdd, file);
}
void Put(const FileDeclaration& file) {
  Run(file_op::kPut, file);
}
void Delete(const FileDeclaration& file) {
  Run(file_op::kDelete, file);
}
// The pushed option is popped by FileStatement, which pushes the answer in its place, so the
// closing pop leaves the stack as it was.
std::string Send(const FileDeclaration& file, std::string_view option) {
  PushString(option);
  DriverCall call;
  (void)FileStatement(file_op::kSend, file, call);
  return PopString();
}

// True only when the statement succeeded and the driver set call.answer. A failure gives false,
// like no duplicate.
bool Duplicate(const FileDeclaration& file, const KeyDeclaration& key) {
  DriverCall call = KeyCall(file, key);
  return FileStatement(file_op::kDuplicate, file, call) == 0 && call.answer;
}

}  // namespace kv
