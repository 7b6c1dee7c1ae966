// Transactions over several files, and the transaction control file.
//
// Begin puts a file object on the program's transaction list and defers its commits;
// the first Commit of the list then commits every file of it that holds changes: one
// file as usual, two or more through the transaction control file:
//   1. an entry for the transaction goes into the control file, committed;
//   2. each file gets a marker record and runs the first phase of its commit;
//      when one fails, the first phases already done are undone;
//   3. the entry is removed, committed; only when it is gone is the transaction done
//      (its removal is checked by reading the control file again);
//   4. each file runs its second phase.
// Rollback forgets the changes of every file on the list.
//
// Control file: a data file of its own (default "fleetway.tcf" in the working directory),
// one table "UNNAMED", record of 4 bytes:
//   OFFSET  SIZE  MEANING
//   0       4     the transaction number (ULONG), unique key, encoded big-endian
// The number is the local time in seconds since 1970, raised by one while an entry with
// that number exists.
//
// Marker record in each file of the transaction (a tree record):
//   KEY     FF, transaction number (4, big-endian), the control file's full path, 00
//   DATA    the record number of the transaction's entry in the control file (4,
//           big-endian): record numbers are never issued twice, transaction numbers
//           are, once the entry is gone (two transactions within one second)
// Before a file's marker is added, markers of earlier transactions are removed.
//
// Recovery. When an operation finds that another program's commit of a file stopped
// after its first phase (commit start != commit end at offset 0) and the state in the
// commit area holds a marker whose entry is still in the control file it names, that
// transaction never finished its first phases: the commit area is abandoned, so the file
// reads as before the transaction (on disk too when the operation holds the writer lock).
// Without the entry (or without the control file) the transaction was decided and the
// state in the commit area stands; so it does when the entry of that number has another
// record number than the marker names (a later transaction's). Commit areas stay named
// between commits, so a decided transaction's area may still be named then. Either way every file
// of one transaction reads the same side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <vector>

#include "storage/declarations.h"
#include "storage/qdb_file.h"

namespace kv {
struct FileInstance;
}

namespace kv::qdb {

// The declaration of the control file at `path`.
FileDeclaration ControlDeclaration(std::string_view path);
// The transaction numbers that the control file at `path` holds: transactions whose
// first phases had not all finished when their program stopped. 0; 2 when the file does
// not exist; the driver's error 90, naming the file, when it is damaged.
[[nodiscard]] int ControlFileEntries(std::string_view path, std::vector<uint32_t>* numbers);

// The control file's name for this program (SEND "TCF=").
void SetControlFileName(std::string name);
const std::string& ControlFileName();

// Puts `file` on the transaction list (once) and defers its commits.
void JoinTransaction(FileObject& file);
// Commits every file of the list (see above); the list is emptied, deferral ends.
[[nodiscard]] int CommitTransactionList();
// Forgets the changes of every file of the list; the list is emptied, deferral ends.
void RollbackTransactionList();
// Takes a file object off the list (its last user closed it; its changes are lost).
void LeaveTransaction(FileObject& file);

// Inside a transaction (the list is not empty) a lock that an operation waits for is
// waited for no longer than the transaction lock would wait: the time-out of the
// program's last LOCK, in hundredths. Outside one: nullopt, no time-out (each lock is
// held for one operation only).
std::optional<uint64_t> TransactionLockWait();
// A lock wait inside the transaction ran out: every file of the list forgets its changes
// (as at ROLLBACK), so that two transactions that lock files in opposite orders end
// instead of waiting for each other; the transaction's COMMIT then answers 32.
void LoseTransaction();

// The recovery check above, for an operation that just read a header with an unfinished
// commit area.
[[nodiscard]] int ResolveInterruptedTransaction(FileObject& file);

// Access to an open table's file object and options (qdb_table.cpp).
FileObject* TableFile(FileInstance& f);
bool* TableFullBuild(FileInstance& f);
// The stored name of table `name` in the open file of `f`, empty when there is none.
[[nodiscard]] int LookupTable(FileInstance& f, std::string_view name, std::string* stored);

}  // namespace kv::qdb
