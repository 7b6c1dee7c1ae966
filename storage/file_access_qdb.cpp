// The data-file driver behind the file statements: one switch from operation code to
// the table operations of qdb_table.h. Its driver object is the checked declaration
// (the table object itself exists while the table is open); codes it does not answer
// give 80.
#include <cstdint>
#include <string>

#include "storage/file_access_disk.h"
#include "storage/file_access_driver.h"
#include "storage/qdb_names.h"
#include "storage/qdb_table.h"

namespace kv {
namespace {

class Qdb final : public FileDriver {
 public:
  int BuildObject(FileInstance& f) override { return qdb::CheckDeclaration(f.declaration); }

  void ReleaseObject(FileInstance& f) override {
    if (qdb::IsOpen(f)) (void)qdb::Close(f);
  }

  bool IsOpen(const FileInstance& f) const override { return qdb::IsOpen(f); }

  bool Answers(int code) const override {
    for (int answered : kAnswered)
      if (answered == code) return true;
    return false;
  }

  int Call(int code, FileInstance& f, DriverCall& call) override {
    return Answers(code) ? Run(code, f, call) : kErrorUnsupportedFunction;
  }

  int FinishPendingWork(FileInstance& f) override { return qdb::FinishPendingWork(f); }

 private:
  // ORDER: the cases of Run().
  static constexpr int kAnswered[] = {
      file_op::kOpen,        file_op::kOpenSecond,   file_op::kClose,
      file_op::kCreate,      file_op::kBuild,        file_op::kName,
      file_op::kRemove,      file_op::kRename,       file_op::kRenameReplacing,
      file_op::kRecords,     file_op::kBytes,        file_op::kGet,
      file_op::kSetFile,     file_op::kSetKey,       file_op::kSetKeyFromRecord,
      file_op::kNext,        file_op::kPrevious,     file_op::kPositionFile,
      file_op::kPositionKey, file_op::kResetFile,    file_op::kResetKey,
      file_op::kRegetFile,   file_op::kRegetKey,     file_op::kAdd,
      file_op::kPut,         file_op::kDelete,       file_op::kDuplicate,
      file_op::kViewSupport, file_op::kSend,         file_op::kLock,
      file_op::kBegin,       file_op::kCommit,       file_op::kRollback,
      file_op::kUnlock,      file_op::kOpenCreating,
  };

  static int Run(int code, FileInstance& f, DriverCall& call) {
    using namespace file_op;
    int key = call.key;
    switch (code) {
      case kOpen:
      case kOpenSecond:
        return qdb::Open(f, call.mode);
      case kClose:
        return qdb::Close(f);
      case kCreate:
        return qdb::IsOpen(f) ? kErrorAlreadyOpen : qdb::Create(f);
      case kBuild:
        return BuildTable(f);
      case kName:
        call.result = qdb::Name(f);
        return 0;
      case kRemove:
        return RemoveDiskFile(f);
      case kRename:
        return RenameDiskFile(f, call.text);
      case kRenameReplacing:
        return RenameDiskFile(f, call.text, /*replace=*/true);
      case kRecords:
        return qdb::Records(f, &call.count);
      case kBytes:
        return qdb::Bytes(f, &call.count);
      case kGet:
        return qdb::Get(f, call.number);
      case kSetFile:
        return qdb::Set(f, qdb::kRecordOrder);
      case kSetKey:
        return qdb::Set(f, key);
      case kSetKeyFromRecord:
        return qdb::SetFromRecord(f, key);
      case kNext:
        return qdb::Next(f);
      case kPrevious:
        return qdb::Previous(f);
      case kPositionFile:
        return qdb::Position(f, qdb::kRecordOrder, &call.result);
      case kPositionKey:
        return qdb::Position(f, key, &call.result);
      case kResetFile:
        return qdb::Reset(f, qdb::kRecordOrder, call.text);
      case kResetKey:
        return qdb::Reset(f, key, call.text);
      case kRegetFile:
        return qdb::Reget(f, qdb::kRecordOrder, call.text);
      case kRegetKey:
        return qdb::Reget(f, key, call.text);
      case kAdd:
        return qdb::Add(f);
      case kPut:
        return qdb::Put(f);
      case kDelete:
        return qdb::Delete(f);
      case kDuplicate:
        return qdb::Duplicate(f, key, &call.answer);
      case kViewSupport:
        call.answer = false;  // no views of its own: the view driver does the work
        return 0;
      case kSend:
        return Send(f, call);
      case kLock:
        return qdb::LockFile(f, int(call.number));
      case kBegin:
        return qdb::BeginTransaction(f);
      case kCommit:
        return qdb::CommitTransaction(f);
      case kRollback:
        return qdb::RollbackTransaction(f);
      case kUnlock:
        return qdb::UnlockFile(f);
      case kOpenCreating:
        return qdb::OpenCreating(f, call.mode);
    }
    return kErrorUnsupportedFunction;
  }

  // "REGISTER" is the driver's own: its answer is a reference to the driver's name, in
  // decimal. Every other option goes to the table.
  static int Send(FileInstance& f, DriverCall& call) {
    static const char kDriverName[] = "FLEETWAY";
    if (qdb::UpperCase(call.text) == "REGISTER") {
      call.result = std::to_string(reinterpret_cast<uintptr_t>(kDriverName));
      return 0;
    }
    return qdb::Send(f, call.text, &call.result);
  }

  // BUILD works on an open table, or opens the table on its own for the rebuild (the
  // usual case: the open failed with 46).
  static int BuildTable(FileInstance& f) {
    if (qdb::IsOpen(f)) return qdb::Build(f);
    if (int e = qdb::Open(f, 0x12)) return e;
    int error = qdb::Build(f);
    int closed = qdb::Close(f);
    return error ? error : closed;
  }
};

}  // namespace

FileDriver& QdbDriver() {
  static Qdb driver;
  return driver;
}

}  // namespace kv
