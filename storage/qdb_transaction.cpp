// Transactions over several files and their recovery; see qdb_transaction.h.
#include "storage/qdb_transaction.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/errors.h"
#include "storage/file_errors.h"
#include "storage/file_instance.h"
#include "storage/qdb_keys.h"
#include "storage/qdb_table.h"
#include "storage/qdb_tree.h"

namespace kv::qdb {
namespace {

constexpr FieldDeclaration kControlFields[] = {{"TCF:NUMBER", FieldType::kULong, 0, 4}};
constexpr int32_t kControlKeyComponents[] = {1};
constexpr KeyDeclaration kControlKeys[] = {{"TCF:KEYNUMBER", 0, kControlKeyComponents}};

}  // namespace

FileDeclaration ControlDeclaration(std::string_view path) {
  return {"TransactionControl", "TCF", path,           "",           "",
          kFileCreate,          4,     kControlFields, kControlKeys, {}};
}

namespace {

// A control file that cannot be read as one (damaged, or another kind of file) answers
// the driver's own error, whose text names it and the way out: the data file's own error
// would point at the wrong file, and no multi-file commit can go on until it is mended.
int ControlFileError(std::string_view path, int error) {
  if (error != kErrorInvalidDataFile && error != kErrorInvalidDeclaration) return error;
  ResolvedName name;
  std::string shown = ResolveName(path, &name) == 0 ? name.path : std::string(path);
  auto text = [](std::string_view file) {
    return "Damaged control file " + std::string(file) + "; kvtool tcf --clear";
  };
  if (text(shown).size() > kDriverErrorTextMax) shown = shown.substr(shown.find_last_of('/') + 1);
  SetDriverError(std::to_string(error), text(shown));
  return kErrorDriverSpecific;
}

std::string& ControlName() {
  static std::string name = "fleetway.tcf";
  return name;
}

std::vector<FileObject*>& List() {
  static std::vector<FileObject*> list;
  return list;
}

// The longest a lock waits inside a transaction: the time-out of the program's last
// transaction lock (LOCK), or this when it took none.
constexpr uint64_t kDefaultTransactionWait = 1000;  // hundredths
uint64_t g_transaction_wait = kDefaultTransactionWait;
// A lock wait inside the transaction ran out and rolled it back: its COMMIT answers 32.
bool g_transaction_lost = false;

void SetNumber(FileInstance& control, uint32_t number) {
  for (int i = 0; i < 4; ++i)
    control.record[size_t(i)] = char(number >> (8 * i));
}

// Whether the control file holds the entry `number` (the instance is open). Read by key,
// so that the record this instance read last (say, one whose deletion failed) counts too.
// `*record`: the entry's record number in the control file, when there is one.
[[nodiscard]] int HasEntry(FileInstance& control, uint32_t number, bool* present,
                           uint32_t* record = nullptr) {
  ClearRecord(control);
  SetNumber(control, number);
  if (int e = SetFromRecord(control, 0)) return e;
  int e = Next(control);
  *present = e == 0 && GetLe32(reinterpret_cast<const uint8_t*>(control.record.data())) == number;
  std::string position;
  if (*present && record && Position(control, kRecordOrder, &position) == 0)
    *record = GetBe32(position);
  return e == kErrorNotAvailable ? 0 : e;
}

std::string MarkerPrefix() {
  return std::string(1, char(kKindTransaction));
}

void EraseMarkers(FileObject& file) {
  std::string key = MarkerPrefix();
  while (TreeSeek(file, key, Seek::kAtOrAfter, &key, nullptr) &&
         uint8_t(key[0]) == kKindTransaction)
    TreeErase(file, key);
}

// Adds the entry for a new transaction; its number in `*number`, its record number in the
// control file (never issued twice) in `*record`.
[[nodiscard]] int AddEntry(FileInstance& control, uint32_t* number, uint32_t* record) {
  *number = uint32_t(Os().Now());
  while (true) {
    bool taken = false;
    if (int e = HasEntry(control, *number, &taken)) return e;
    if (!taken) {
      int e = Add(control);
      if (e == 0) {
        std::string position;
        if ((e = Position(control, kRecordOrder, &position)) == 0) *record = GetBe32(position);
        return e;
      }
      if (e != kErrorDuplicateKey) return e;  // another program took it meanwhile
    }
    ++*number;
  }
}

[[nodiscard]] int RemoveEntry(FileInstance& control, uint32_t number) {
  ClearRecord(control);
  SetNumber(control, number);
  if (int e = SetFromRecord(control, 0)) return e;
  if (int e = Next(control)) return e;
  if (GetLe32(reinterpret_cast<const uint8_t*>(control.record.data())) != number)
    return kErrorRecordNotFound;
  return Delete(control);
}

// Commits two or more files through the control file.
int CommitSeveral(const std::vector<FileObject*>& files) {
  auto rollback_all = [&] {
    for (FileObject* file : files)
      file->Rollback();
  };
  const std::string control_name = ControlName();
  FileInstance control(ControlDeclaration(control_name));
  if (int e = OpenCreating(control, 0x42)) {
    rollback_all();
    return ControlFileError(control_name, e);
  }
  uint32_t number = 0, record = 0;
  if (int e = AddEntry(control, &number, &record)) {
    rollback_all();
    return ControlFileError(control_name, e);
  }
  std::string marker = MarkerPrefix();
  AppendBe32(marker, number);
  marker += Name(control);
  marker.push_back('\0');

  int error = 0;
  size_t done = 0;
  for (; done < files.size(); ++done) {
    FileObject& file = *files[done];
    EraseMarkers(file);
    std::string entry;
    AppendBe32(entry, record);
    TreePut(file, marker, entry);
    if ((error = file.CommitFirstPhase()) != 0) break;  // that file is rolled back
  }
  bool committed = false;
  if (error == 0) {
    int removed = RemoveEntry(control, number);
    // The control file decides: the transaction is done exactly when the entry is gone.
    // When its removal answered an error, the entry may be gone in this program's view
    // without being on disk: the transaction goes on, but its success is not reported.
    bool present = true;
    if (HasEntry(control, number, &present) == 0 && !present) committed = true;
    error = removed ? removed : committed ? 0 : kErrorAccessDenied;
  }
  if (!committed) {
    bool undone = true;
    for (size_t i = 0; i < files.size(); ++i) {
      if (i <= done) {
        if (files[i]->UndoFirstPhase() != 0) undone = false;
      } else {
        files[i]->Rollback();
      }
    }
    // With every first phase undone the entry is no longer needed; otherwise it stays, so
    // that the next program undoes what is left.
    if (undone) (void)RemoveEntry(control, number);
    (void)Close(control);
    return error;
  }
  (void)Close(control);
  // The transaction is decided and stands: a file whose second phase fails keeps its
  // commit area, which the next operation under the writer lock finishes.
  for (FileObject* file : files)
    (void)file->CommitSecondPhase();
  return error;
}

}  // namespace

int ControlFileEntries(std::string_view path, std::vector<uint32_t>* numbers) {
  numbers->clear();
  FileInstance control(ControlDeclaration(path));
  int e = Open(control, 0x40);
  if (e == 0) e = Set(control, kRecordOrder);
  while (e == 0 && (e = Next(control)) == 0)
    numbers->push_back(GetLe32(reinterpret_cast<const uint8_t*>(control.record.data())));
  if (IsOpen(control)) (void)Close(control);
  if (e == kErrorNotAvailable) e = 0;
  return ControlFileError(path, e);
}

void SetControlFileName(std::string name) {
  ControlName() = std::move(name);
}
const std::string& ControlFileName() {
  return ControlName();
}

void JoinTransaction(FileObject& file) {
  auto& list = List();
  if (list.empty()) g_transaction_lost = false;  // a new transaction
  if (std::find(list.begin(), list.end(), &file) == list.end()) list.push_back(&file);
  file.SetDeferred(true);
}

int CommitTransactionList() {
  if (std::exchange(g_transaction_lost, false)) return kErrorFileLocked;
  std::vector<FileObject*> files;
  files.swap(List());
  std::vector<FileObject*> changed;
  for (FileObject* file : files) {
    file->SetDeferred(false);
    if (file->Dirty()) changed.push_back(file);
  }
  int error = 0;
  if (changed.size() == 1) {
    error = changed[0]->Commit();
  } else if (changed.size() > 1) {
    error = CommitSeveral(changed);
  }
  // Writer locks kept for the deferred changes go now (the transaction lock stays).
  for (FileObject* file : files) {
    int e = file->EndOperation();
    if (error == 0) error = e;
  }
  return error;
}

std::optional<uint64_t> TransactionLockWait() {
  if (List().empty()) return std::nullopt;
  return g_transaction_wait;
}

void LoseTransaction() {
  if (List().empty()) return;
  RollbackTransactionList();
  g_transaction_lost = true;
}

void RollbackTransactionList() {
  g_transaction_lost = false;
  std::vector<FileObject*> files;
  files.swap(List());
  for (FileObject* file : files) {
    file->SetDeferred(false);
    if (file->Dirty()) file->Rollback();
    (void)file->EndOperation();
  }
}

void LeaveTransaction(FileObject& file) {
  std::erase(List(), &file);
}

int ResolveInterruptedTransaction(FileObject& file) {
  std::string key = MarkerPrefix();
  std::string data;
  while (TreeSeek(file, key, Seek::kAfter, &key, &data) && uint8_t(key[0]) == kKindTransaction) {
    if (key.size() < 6 || key.back() != '\0') continue;
    uint32_t number = GetBe32(key, 1);
    std::string control_name = key.substr(5, key.size() - 6);
    FileInstance control(ControlDeclaration(control_name));
    int e = Open(control, 0x40);
    if (e == kErrorFileNotFound) continue;  // no control file: nothing is pending there
    if (e) return ControlFileError(control_name, e);
    bool present = false;
    uint32_t record = 0;
    e = HasEntry(control, number, &present, &record);
    (void)Close(control);
    if (e) return ControlFileError(control_name, e);
    // An entry of the same number made later (the marker's transaction was decided within
    // the same second) is another transaction's: the marker names its entry's record.
    if (present && data.size() == 4 && GetBe32(data) != record) present = false;
    if (present) {
      bool writer =
          file.lock_state() == LockState::kWriter || file.lock_state() == LockState::kHeld;
      return file.AbandonCommitArea(writer);
    }
  }
  return 0;
}

// The driver's transaction operations (qdb_table.h).

int LockFile(FileInstance& f, int seconds) {
  FileObject* file = TableFile(f);
  if (!file) return kErrorFileNotOpen;
  g_transaction_wait = uint64_t(std::max(seconds, 0)) * 100;
  return file->LockTransaction(g_transaction_wait);
}

int BeginTransaction(FileInstance& f) {
  FileObject* file = TableFile(f);
  if (!file) return kErrorFileNotOpen;
  assert(file->CheckInvariants());
  JoinTransaction(*file);
  return 0;
}

int CommitTransaction(FileInstance& f) {
  if (!TableFile(f)) return kErrorFileNotOpen;
  return CommitTransactionList();
}

int RollbackTransaction(FileInstance& f) {
  if (!TableFile(f)) return kErrorFileNotOpen;
  RollbackTransactionList();
  return 0;
}

int UnlockFile(FileInstance& f) {
  FileObject* file = TableFile(f);
  if (!file) return kErrorFileNotOpen;
  return file->UnlockTransaction();
}

int FinishPendingWork(FileInstance& f) {
  FileObject* file = TableFile(f);
  if (!file) return 0;
  assert(file->CheckInvariants());
  LockState state = file->lock_state();
  if (state == LockState::kReader && file->KeepsLock()) return 0;  // a scan's, for its next step
  if (state == LockState::kReader || state == LockState::kWriter) return file->EndOperation();
  return 0;
}

}  // namespace kv::qdb
