// LOGOUT, COMMIT and ROLLBACK: the statement side of transactions over several files.
//
// The program has one transaction at a time: one active flag, and the thread that began
// it. That thread keeps the list of its instances that take part (per-thread
// declarations give every thread its own instances); COMMIT and ROLLBACK on another
// thread leave the transaction alone. The operations go to each file's driver only when the driver
// answers them: lock 0x15 (an answer of 80 counts as done), begin 0x16, commit 0x08,
// roll back 0x28, unlock 0x32.
#include <thread>
#include <vector>

#include "runtime/errors.h"
#include "storage/file_access.h"

namespace kv {
namespace {

struct Transaction {
  std::vector<FileInstance*> entries;  // in the order LOGOUT listed them
};

thread_local Transaction t_transaction;
bool g_active = false;
std::thread::id g_owner;

bool OwnsTransaction() {
  return g_active && g_owner == std::this_thread::get_id();
}

// Sends `code` when the driver answers it; 0 when it does not.
int SendIfAnswered(FileInstance& f, int code, DriverCall call = {}) {
  FileDriver& driver = DriverOf(f.declaration);
  if (!driver.Answers(code)) return 0;
  return driver.Call(code, f, call);
}

// Ends the transaction on every entry with `code` (commit or roll back), then unlocks;
// the first error is posted for its file.
void End(int code) {
  int first_error = 0;
  std::string error_file;
  for (FileInstance* f : t_transaction.entries) {
    if (!f->in_transaction) continue;  // closed since
    int error = SendIfAnswered(*f, code);
    int unlocked = SendIfAnswered(*f, file_op::kUnlock);
    if (!error) error = unlocked;
    if (error > 0 && !first_error) {
      first_error = error;
      error_file = ErrorFileName(*f);
    }
    f->in_transaction = false;
  }
  t_transaction = Transaction{};
  g_active = false;
  if (first_error) PostForFile(first_error, error_file);
}

// Locks and begins one file; false when it cannot take part.
bool Begin(FileInstance& f, int seconds) {
  if (!DriverOf(f.declaration).IsOpen(f)) return false;
  DriverCall lock;
  lock.number = uint32_t(seconds < 0 ? 0 : seconds);
  int locked = SendIfAnswered(f, file_op::kLock, lock);
  if (locked != 0 && locked != kErrorUnsupportedFunction && locked != kNothingToPost) return false;
  int begun = SendIfAnswered(f, file_op::kBegin);
  if (begun != 0 && begun != kNothingToPost) {
    (void)SendIfAnswered(f, file_op::kUnlock);
    return false;
  }
  f.in_transaction = true;
  t_transaction.entries.push_back(&f);
  return true;
}

}  // namespace

void Logout(int seconds, std::initializer_list<const FileDeclaration*> files) {
  Clear();
  if (g_active) {
    Post(kErrorLogoutActive);
    return;
  }
  t_transaction = Transaction{};
  for (const FileDeclaration* file : files) {
    FileInstance& f = Instance(*file);
    if (!f.driver_object) continue;  // never opened: passed over
    if (!Begin(f, seconds)) {
      std::string name = ErrorFileName(f);
      End(file_op::kRollback);
      Clear();
      PostForFile(kErrorCannotLog, name);
      return;
    }
  }
  g_active = true;
  g_owner = std::this_thread::get_id();
}

void Commit() {
  Clear();
  if (OwnsTransaction()) End(file_op::kCommit);
}

void Rollback() {
  Clear();
  if (OwnsTransaction()) End(file_op::kRollback);
}

bool TransactionActive() {
  return g_active;
}

}  // namespace kv
