// The data-file driver: the operations that file statements pass on, on a FileInstance
// (declaration, record buffer, memo buffers, open state). Each returns 0 or a file error
// code (2, 5, 32, 33, 35, 36, 37, 40, 45, 47, 52, 54, 75, 79, 89, or 300 + n for an
// operating-system failure); it never posts: the statement layer records the result as
// the file's last error and posts it. Keys are numbered from 0 in declaration order.
//
// Every operation that reads or writes the file takes the reader or writer lock for its
// own duration (waiting as long as another program's operation runs), reads the header
// again (so another program's commit is seen at once; not while this program has held
// the lock since its last read, as inside a transaction), and at its end commits its
// changes and releases the lock; within a transaction (BeginTransaction) its changes
// wait for CommitTransaction instead. See qdb_lock.h and qdb_transaction.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/file_errors.h"
#include "storage/file_instance.h"

namespace kv::qdb {

constexpr int kRecordOrder = -1;  // `key` argument meaning "the file" (record order)

// Checks a declaration before first use: record size above 15104 or more than 240 keys
// 47, an array key component 75, a field type that cannot be stored 79.
[[nodiscard]] int CheckDeclaration(const FileDeclaration& file);

// OPEN: access mode bits 0-1 (0 read, 1 write, 2 read/write), sharing bits 4-6.
[[nodiscard]] int Open(FileInstance& file, uint8_t mode);
// CREATE: creates the disk file when missing and the table (an existing table of that
// name loses its records and takes the new definition), then closes it.
[[nodiscard]] int Create(FileInstance& file);
// OPEN that creates the disk file and the table when they are missing (an existing table
// keeps its records).
[[nodiscard]] int OpenCreating(FileInstance& file, uint8_t mode);
[[nodiscard]] int Close(FileInstance& file);
bool IsOpen(const FileInstance& file);

[[nodiscard]] int Add(FileInstance& file);
// PUT: 89 and nothing written when the stored record (data or memos) is no longer the
// one this buffer last read or wrote; 35 when it is gone.
[[nodiscard]] int Put(FileInstance& file);
[[nodiscard]] int Delete(FileInstance& file);
// BUILD: every key and the count records made again from the data records; 40 (and
// nothing changed) when two records collide on a unique key.
[[nodiscard]] int Build(FileInstance& file);

// SET(file) (key = kRecordOrder) and SET(key): from the first (NEXT) or last (PREVIOUS).
[[nodiscard]] int Set(FileInstance& file, int key);
// SET(key, key): from the key value now in the record buffer.
[[nodiscard]] int SetFromRecord(FileInstance& file, int key);
[[nodiscard]] int Next(FileInstance& file);
[[nodiscard]] int Previous(FileInstance& file);
[[nodiscard]] int Get(FileInstance& file, uint32_t record_number);

// A scan: the program reads this table straight through, so NEXT and PREVIOUS may keep
// the file's reader lock from one step to the next (for a bounded number of steps and
// time, and never once a writer waits: qdb_lock.h). While it scans, the program must go
// on stepping; before it waits for anything else (output that may block, input, a
// timer), it calls PauseScan. Off: the lock kept now goes.
void ScanTable(FileInstance& file, bool on);
// Releases the reader lock a scan's step kept; the next step takes it again.
void PauseScan(FileInstance& file);

// POSITION(file) / POSITION(key): the record number (4 bytes, big-endian), followed for
// a key by the key's encoded value built from the record as last read.
[[nodiscard]] int Position(FileInstance& file, int key, std::string* position);
// RESET: sequential processing starts at that position (the next NEXT reads it).
[[nodiscard]] int Reset(FileInstance& file, int key, std::string_view position);
// REGET: reads the record at a position again; 35 when it is gone.
[[nodiscard]] int Reget(FileInstance& file, int key, std::string_view position);
// DUPLICATE(key): whether the key value in the record buffer belongs to another record.
[[nodiscard]] int Duplicate(FileInstance& file, int key, bool* duplicate);
[[nodiscard]] int Records(FileInstance& file, uint32_t* count);
[[nodiscard]] int Bytes(FileInstance& file, uint32_t* bytes);
// NAME: the full path as opened, plus "\!" and the table name unless it is "UNNAMED";
// the declared name when the file is not open.
std::string Name(const FileInstance& file);
// The memory that the page cache of the file holds: clean pages up to the cache's budget,
// and every page changed and not yet committed (a transaction's grow with it). 0 when
// the file is not open.
size_t CachedBytes(const FileInstance& file);

// Transactions (operation codes in brackets).
// LOCK (0x15): takes the file's writer lock for a transaction, trying until `seconds`
// × 100 hundredths have passed (then 32), calling the lock-wait hook (qdb_lock.h,
// SetLockWaitHook) between tries; 0 seconds: one try.
[[nodiscard]] int LockFile(FileInstance& file, int seconds);
// BEGIN (0x16): puts the file on the program's transaction list; its changes wait.
[[nodiscard]] int BeginTransaction(FileInstance& file);
// COMMIT (0x08): commits every file of the list as one unit (qdb_transaction.h); later
// calls for the other files of the same list find it empty and answer 0.
[[nodiscard]] int CommitTransaction(FileInstance& file);
// ROLLBACK (0x28): every file of the list returns to its state on disk.
[[nodiscard]] int RollbackTransaction(FileInstance& file);
// UNLOCK (0x32): releases the lock of LockFile.
[[nodiscard]] int UnlockFile(FileInstance& file);
// SEND (0x3C): "TCF=name" sets the transaction control file (result empty);
// "FULLBUILD" answers the table's full-build switch ("ON"/"OFF"), "FULLBUILD=value"
// sets it (on when the value starts with "ON") and answers the switch as it was;
// "PNM=name" answers the stored name of that table in the open file, or empty; every
// other text ("QUICKSCAN=on", "QUICKSCAN=off", "Recover=10" ...) answers empty. Option
// names are matched without regard to case. Never an error.
[[nodiscard]] int Send(FileInstance& file, std::string_view option, std::string* result);
// After every operation: commits and releases what an operation left pending (the
// driver's operations finish their own work, so this is normally nothing).
[[nodiscard]] int FinishPendingWork(FileInstance& file);

}  // namespace kv::qdb
