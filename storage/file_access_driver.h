// File drivers and operation codes.
//
// Every file statement is one operation code passed, with the file's instance and the
// statement's arguments, to the driver that serves the file (the declaration's `driver`,
// the QDB driver when none is named). A driver answers 0, -1 (done, nothing to post) or
// an error code, and 80 for every code it does not answer; it never posts. A record view
// carries a driver of its own and forwards codes to its file's driver, so the codes are
// the interface between the two.
//
//   CODE  STATEMENT            ARGUMENTS               RESULT
//   01    ADD(file)
//   03    BUILD(file)
//   07    CLOSE(file)
//   08    commit               (transactions)
//   0A    CREATE(file)
//   0B    DELETE(file)
//   10    GET(file, n)         number
//   15    lock                 number: seconds        (transactions)
//   16    begin                                        (transactions)
//   17    NAME(file)                                   text
//   18    NEXT(file)
//   19    OPEN(file, mode)     mode
//   1E    PUT(file)
//   1F    PREVIOUS(file)
//   20    RECORDS(file)                                count
//   25    REMOVE(file)
//   26    RENAME(file, name)   text: the new name
//   27    RENAME, replacing    text: the new name      (a file of that name is replaced)
//   28    roll back                                    (transactions)
//   29    SET(file)
//   2C    SET(key)             key
//   2D    SET(key, key)        key
//   30    OPEN, second entry   mode
//   32    unlock                                       (transactions)
//   34    BYTES(file)                                  count
//   39    DUPLICATE(key)       key                     answer
//   3C    SEND(file, option)   text: the option        text
//   3D    POSITION(file)                               text
//   3E    POSITION(key)        key                     text
//   3F    RESET(file, pos)     text: the position
//   40    RESET(key, pos)      key, text
//   42    REGET(file, pos)     text
//   43    REGET(key, pos)      key, text
//   4A    view support?                                answer (false: none of its own)
//   4C    OPEN creating        mode                    (the file and table made when missing)
#pragma once

#include <cstdint>
#include <string>

#include "storage/file_errors.h"
#include "storage/file_instance.h"

namespace kv {

namespace file_op {
constexpr int kAdd = 0x01;
constexpr int kBuild = 0x03;
constexpr int kClose = 0x07;
constexpr int kCommit = 0x08;
constexpr int kCreate = 0x0A;
constexpr int kDelete = 0x0B;
constexpr int kGet = 0x10;
constexpr int kLock = 0x15;
constexpr int kBegin = 0x16;
constexpr int kName = 0x17;
constexpr int kNext = 0x18;
constexpr int kOpen = 0x19;
constexpr int kPut = 0x1E;
constexpr int kPrevious = 0x1F;
constexpr int kRecords = 0x20;
constexpr int kRemove = 0x25;
constexpr int kRename = 0x26;
constexpr int kRenameReplacing = 0x27;
constexpr int kRollback = 0x28;
constexpr int kSetFile = 0x29;
constexpr int kSetKey = 0x2C;
constexpr int kSetKeyFromRecord = 0x2D;
constexpr int kOpenSecond = 0x30;
constexpr int kUnlock = 0x32;
constexpr int kBytes = 0x34;
constexpr int kDuplicate = 0x39;
constexpr int kSend = 0x3C;
constexpr int kPositionFile = 0x3D;
constexpr int kPositionKey = 0x3E;
constexpr int kResetFile = 0x3F;
constexpr int kResetKey = 0x40;
constexpr int kRegetFile = 0x42;
constexpr int kRegetKey = 0x43;
constexpr int kViewSupport = 0x4A;
// Our own: OPEN that makes the disk file and the table when they are still missing,
// decided under the file's writer lock, so that programs starting together on a new
// folder make it once and never empty each other's records (CREATE empties the table).
constexpr int kOpenCreating = 0x4C;
}  // namespace file_op

constexpr int kNothingToPost = -1;

// True for the codes that take a text argument from the value stack, and for those that
// leave a text result on it.
bool TakesText(int code);
bool GivesText(int code);

// One operation's arguments and results.
struct DriverCall {
  int key = -1;         // key statements: the key's number (0-based); -1 for the file
  uint8_t mode = 0;     // OPEN
  uint32_t number = 0;  // GET: record number; lock: seconds
  std::string text;     // the text argument
  std::string result;   // the text result
  uint32_t count = 0;   // RECORDS, BYTES
  bool answer = false;  // DUPLICATE, view support
};

class FileDriver {
 public:
  virtual ~FileDriver() = default;
  // Builds the driver's object for a declaration on its first statement (0 or 47, 75,
  // 79); ReleaseObject drops it again (closing the table when it is open).
  [[nodiscard]] virtual int BuildObject(FileInstance& file) = 0;
  virtual void ReleaseObject(FileInstance& file) = 0;
  virtual bool IsOpen(const FileInstance& file) const = 0;
  // Runs operation `code`; 80 when the driver does not answer it.
  [[nodiscard]] virtual int Call(int code, FileInstance& file, DriverCall& call) = 0;
  // Whether the driver answers `code` (the transaction statements ask before sending).
  virtual bool Answers(int code) const = 0;
  // Work the driver left for the end of the operation (a commit, releasing locks).
  [[nodiscard]] virtual int FinishPendingWork(FileInstance& file) = 0;
};

// The driver of the data files.
FileDriver& QdbDriver();
// The driver that serves `file`.
FileDriver& DriverOf(const FileDeclaration& file);
// The name an error posted for `file` carries (ERRORFILE): as NAME names the file.
std::string ErrorFileName(FileInstance& file);

}  // namespace kv
