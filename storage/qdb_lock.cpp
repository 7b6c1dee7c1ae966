// Reader, writer and transaction locks of a file object; see qdb_lock.h.
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "storage/qdb_file.h"
#include "storage/qdb_transaction.h"

namespace kv::qdb {
namespace {

LockWaitHook g_lock_wait_hook = nullptr;

// The file object that keeps a reader lock after a step of a scan (one at most): an
// operation on any other file object releases it first, so that this program never
// waits for one file while it keeps another locked.
std::atomic<FileObject*> g_kept{nullptr};

void ReleaseOtherKeptLock(const FileObject* self) {
  FileObject* kept = g_kept.load(std::memory_order_relaxed);
  if (kept && kept != self) kept->ReleaseKeptLock();
}

}  // namespace

void SetLockWaitHook(LockWaitHook hook) {
  g_lock_wait_hook = hook;
}
LockWaitHook GetLockWaitHook() {
  return g_lock_wait_hook;
}

bool FileObject::CheckInvariants() const {
  if (station_ >= kStations) return false;
  if (lock_state_ == LockState::kReader && Dirty()) return false;
  if ((lock_state_ == LockState::kWriter || lock_state_ == LockState::kHeld) && !writable_)
    return false;
  return true;
}

int FileObject::TakeShareLocks() {
  bool deny_read = sharing_ == kShareDenyAll || sharing_ == kShareDenyRead;
  if (int e = os_->Lock(kOpenMark, 1, deny_read, false))
    return e == EAGAIN ? kErrorAccessDenied : FileErrorFromOs(e);
  bool deny_write = sharing_ == kShareDenyWrite;
  if (deny_write || writable_) {
    if (int e = os_->Lock(kWriteMark, 1, deny_write, false))
      return e == EAGAIN ? kErrorAccessDenied : FileErrorFromOs(e);
  }
  return 0;
}

int FileObject::WaitForLock(uint64_t offset, uint64_t length, bool exclusive) {
  std::optional<uint64_t> limit = TransactionLockWait();
  int e = os_->Lock(offset, length, exclusive, !limit);
  if (!limit) return FileErrorFromOs(e);
  // Inside a transaction: tried until the transaction lock's time-out has passed.
  for (uint64_t start = Os().Ticks(); e == EAGAIN;
       e = os_->Lock(offset, length, exclusive, false)) {
    if (Os().Ticks() - start >= *limit) {
      LoseTransaction();
      return kErrorFileLocked;
    }
    if (LockWaitHook hook = g_lock_wait_hook) hook();
    Os().Sleep(1);
  }
  return FileErrorFromOs(e);
}

int FileObject::TakeReaderLock() {
  // Without a writer at work or waiting, the reader only looks at the writer's turn (one
  // call) and takes its station byte without waiting.
  uint64_t at = 0, length = 0;
  if (int e = os_->Conflict(kWriterTurn, 1, false, &at, &length)) return FileErrorFromOs(e);
  if (length == 0) {
    int e = os_->Lock(kLockBase + station_, 1, writable_, false);
    if (e == 0) return 0;
    if (e != EAGAIN) return FileErrorFromOs(e);
  }
  // A writer goes first. The reader queues behind it (so that the writer's next operation
  // waits until this one has its station byte) and waits for its turn to end.
  if (int e = WaitForLock(kReaderQueue, 1, false)) return e;
  int error = WaitForTurn();
  if (error == 0) {
    error = TakeStation();
    if (os_->Unlock(kWriterTurn, 1) != 0) InternalError(kLineUnlockFailed);
  }
  if (os_->Unlock(kReaderQueue, 1) != 0) InternalError(kLineUnlockFailed);
  return error;
}

int FileObject::WaitForTurn() {
  // Looked for every 200 microseconds, for a while, before the reader sleeps on the lock.
  // A reader that the writer's release of its turn wakes is given the writer's processor
  // and runs its reads there while the writer, about to begin its next operation, waits
  // for a processor again; a reader that looks by itself does not stop the writer then.
  // Most writer operations end within the looks; a long one (a transaction) finds the
  // reader asleep.
  constexpr int kLooks = 100;
  constexpr auto kBetweenLooks = std::chrono::microseconds(200);
  if (!TransactionLockWait()) {
    for (int look = 0; look < kLooks; ++look) {
      int e = os_->Lock(kWriterTurn, 1, false, false);
      if (e != EAGAIN) return FileErrorFromOs(e);
      std::this_thread::sleep_for(kBetweenLooks);
    }
  }
  return WaitForLock(kWriterTurn, 1, false);
}

int FileObject::TakeStation() {
  // On a read-only open the station byte can only be locked shared; readers then never
  // collide, and the writer's exclusive range still excludes them.
  bool exclusive = writable_;
  for (int moves = 0;; ++moves) {
    int e = os_->Lock(kLockBase + station_, 1, exclusive, false);
    if (e == 0) return 0;
    if (e != EAGAIN) return FileErrorFromOs(e);
    uint64_t at = 0, length = 0;
    if (int c = os_->Conflict(kLockBase + station_, 1, exclusive, &at, &length))
      return FileErrorFromOs(c);
    if (length == 0) continue;  // released in between
    if (length == 1 && moves < kStations) {
      station_ = uint16_t((station_ + 1) % kStations);  // another station's byte
      continue;
    }
    // A writer (or every station taken): wait for this station's byte.
    return WaitForLock(kLockBase + station_, 1, exclusive);
  }
}

int FileObject::TakeWriterLock(bool wait) {
  if (!wait) {
    int e = os_->Lock(kLockBase, kStations, true, false);
    return e == EAGAIN ? kErrorFileLocked : FileErrorFromOs(e);
  }
  // Readers that queued behind the last writer's operation take their stations first,
  // unless they did so before this program's previous operation: queued readers then
  // wait for two writer operations at most, and a busy writer waits for them (and for
  // their being given a processor again) at every other operation only.
  uint64_t at = 0, length = 0;
  if (int e = os_->Conflict(kReaderQueue, 1, true, &at, &length)) return FileErrorFromOs(e);
  bool let_readers_go = length != 0 && !let_readers_go_;
  let_readers_go_ = let_readers_go;
  if (let_readers_go) {
    if (int e = WaitForLock(kReaderQueue, 1, true)) return e;
    if (os_->Unlock(kReaderQueue, 1) != 0) InternalError(kLineUnlockFailed);
  }
  if (int e = WaitForLock(kWriterTurn, 1, true)) return e;
  // The turn is kept until the operation ends: readers that come meanwhile wait for it,
  // asleep, and are woken once, after the writer lock has gone.
  if (int e = WaitForLock(kLockBase, kStations, true)) {
    if (os_->Unlock(kWriterTurn, 1) != 0) InternalError(kLineUnlockFailed);
    return e;
  }
  holds_turn_ = true;
  return 0;
}

int FileObject::ReleaseLock() {
  header_current_ = false;
  if (kept_) {
    kept_ = false;
    FileObject* self = this;
    g_kept.compare_exchange_strong(self, nullptr, std::memory_order_relaxed);
  }
  uint64_t length = lock_state_ == LockState::kReader ? 1 : kStations;
  uint64_t offset = lock_state_ == LockState::kReader ? kLockBase + station_ : kLockBase;
  lock_state_ = LockState::kNone;
  if (os_->Unlock(offset, length) != 0) InternalError(kLineUnlockFailed);
  if (holds_turn_) {
    holds_turn_ = false;
    if (os_->Unlock(kWriterTurn, 1) != 0) InternalError(kLineUnlockFailed);
  }
  return 0;
}

void FileObject::ReleaseKeptLock() {
  if (kept_ && lock_state_ == LockState::kReader) (void)ReleaseLock();
}

bool FileObject::KeptLockServes() {
  if (++kept_steps_ > kKeptSteps || Os().Ticks() != kept_since_) return false;
  // A writer waiting for its turn goes first (looked for every few steps: a step is
  // much quicker than the look).
  if (kept_steps_ % kTurnLooks != 0) return true;
  uint64_t at = 0, length = 0;
  return os_->Conflict(kWriterTurn, 1, false, &at, &length) == 0 && length == 0;
}

int FileObject::BeginOperation(bool write) {
  assert(CheckInvariants());
  if (write && !writable_) return kErrorAccessDenied;
  ReleaseOtherKeptLock(this);
  if (kept_ && (write || !KeptLockServes())) (void)ReleaseLock();
  switch (lock_state_) {
    case LockState::kNone:
      if (int e = write ? TakeWriterLock(true) : TakeReaderLock()) return e;
      lock_state_ = write ? LockState::kWriter : LockState::kReader;
      break;
    case LockState::kReader:
      if (!write) break;
      // Escalation: the reader access ends, and the writer reads the newest state.
      (void)ReleaseLock();
      if (int e = TakeWriterLock(true)) return e;
      lock_state_ = LockState::kWriter;
      break;
    case LockState::kWriter:
    case LockState::kHeld:
      break;
  }
  // An area that a read abandoned for this program only is still named at offset 0: a
  // writer must not place its own area over it, so it decides it again, on disk.
  if (abandoned_area_ && lock_state_ != LockState::kReader && !Dirty()) {
    header_loaded_ = false;
    header_current_ = false;
  }
  // While this program has held the lock since its last header read (operations inside
  // a transaction, or deferred changes keeping the writer lock), no other program can
  // have committed: the header in memory is the one on disk.
  bool took_over = false;
  if (!header_current_ || !header_loaded_) {
    if (int e = RefreshHeader(&took_over)) {
      (void)EndOperation();
      return e;
    }
    header_current_ = true;
  }
  // Another program's commit area: it may be a commit over several files that stopped
  // between its first phases; decide it. A decided area stays named until the next
  // commit (which takes its pages home first) or a close finishes it.
  if (took_over && CommitAreaPending()) {
    if (int e = ResolveInterruptedTransaction(*this)) {
      (void)EndOperation();
      return e;
    }
  }
  return 0;
}

int FileObject::EndOperation() {
  assert(CheckInvariants());
  ChargeTouched();
  int error = deferred_ ? 0 : Commit();
  bool keep = lock_state_ == LockState::kHeld || lock_state_ == LockState::kNone ||
              (lock_state_ == LockState::kWriter && deferred_ && Dirty());
  if (!keep && keep_reader_ && lock_state_ == LockState::kReader) {
    // A step of a scan: the reader lock stays for the next step (qdb_lock.h).
    keep = true;
    if (!kept_) {
      kept_ = true;
      kept_steps_ = 0;
      kept_since_ = Os().Ticks();
      g_kept.store(this, std::memory_order_relaxed);
    }
  }
  keep_reader_ = false;
  if (!keep) (void)ReleaseLock();
  EvictOverBudget();
  return error;
}

int FileObject::LockTransaction(uint64_t hundredths) {
  assert(CheckInvariants());
  if (!writable_) return kErrorAccessDenied;
  if (lock_state_ == LockState::kHeld) return 0;
  ReleaseOtherKeptLock(this);
  if (lock_state_ == LockState::kWriter) {  // kept by deferred changes
    lock_state_ = LockState::kHeld;
    return 0;
  }
  if (lock_state_ == LockState::kReader) (void)ReleaseLock();
  // Between the tries this program keeps the writer's turn once it has it, so that a
  // stream of readers cannot keep it out.
  uint64_t start = Os().Ticks();
  bool turn = false;
  int error = 0;
  while (true) {
    if (!turn) turn = os_->Lock(kWriterTurn, 1, true, false) == 0;
    if (turn && (error = TakeWriterLock(false)) != kErrorFileLocked) break;
    if (Os().Ticks() - start >= hundredths) {
      error = kErrorFileLocked;
      break;
    }
    if (LockWaitHook hook = g_lock_wait_hook) hook();
    Os().Sleep(1);
  }
  if (turn && os_->Unlock(kWriterTurn, 1) != 0) InternalError(kLineUnlockFailed);
  if (error) return error;
  lock_state_ = LockState::kHeld;
  return 0;
}

int FileObject::UnlockTransaction() {
  assert(CheckInvariants());
  if (lock_state_ != LockState::kHeld) return 0;
  if (deferred_ && Dirty()) {
    lock_state_ = LockState::kWriter;  // the changes keep the lock until commit or rollback
    return 0;
  }
  return ReleaseLock();
}

int FileObject::ReopenWritable() {
  std::unique_ptr<OsFile> os;
  if (int e = Os().Open(path_, OsOpen::kReadWrite, &os)) return FileErrorFromOs(e);
  // The new open takes its sharing marks while the old one still holds its own (both
  // shared: a file object that denies others was opened for writing from the start).
  bool was_writable = writable_;
  os_.swap(os);
  writable_ = true;
  if (int e = TakeShareLocks()) {
    os_.swap(os);
    writable_ = was_writable;
    return e;
  }
  // Locks belong to the open file: the old one's go with it and are taken again (and
  // another program may commit in between).
  os.reset();
  holds_turn_ = false;
  header_current_ = false;
  if (lock_state_ == LockState::kHeld || lock_state_ == LockState::kWriter)
    return TakeWriterLock(true);
  if (lock_state_ == LockState::kReader) return TakeReaderLock();
  return 0;
}

}  // namespace kv::qdb
