// Locks between programs that share a data file, and the lock and commit states of a
// file object.
//
// Lock area: byte-range locks on one open file (open-file-description locks), far past
// any data, so they never cover bytes that are read or written:
//   OFFSET                    SIZE  MEANING
//   0x80000000 + s            1     reader lock of station s (0..1022), held for one
//                                   operation; exclusive when the file is open for
//                                   writing (two readers on one byte: the later one moves
//                                   its station up), shared on a read-only open
//   0x80000000                1023  writer lock: every station byte, exclusive
//   0x800003FF                1     open mark: shared by every open of the file; taken
//                                   exclusive by an open that denies reading (0x10, 0x30)
//   0x80000400                1     write mark: shared by every open for writing; taken
//                                   exclusive by an open that denies writing (0x20)
//   0x80000400 + r + 1        1     hold on record r (not used by this program)
//   0x200000000               1     writer's turn: a writer holds it exclusive from before
//                                   it waits for the writer lock until the end of its
//                                   operation (a transaction's lock lets it go once it
//                                   has the range); a reader that finds it held waits
//                                   for it, so a stream of readers cannot starve a writer
//   0x200000001               1     readers' queue: a reader that waits for a writer's
//                                   turn holds it shared until it has its station byte;
//                                   a writer whose previous operation did not wait for
//                                   the queue waits until it is empty before it takes its
//                                   turn, so queued readers read before a writer's
//                                   operation after next
// A station number is drawn at random when the file object is made and moved up by one
// (wrapping at 1023) whenever its byte is another station's.
//
// States of a file object (one per disk file in the program), with the function that
// makes each transition:
//
//            BeginOperation(read)              BeginOperation(write)
//   kNone ------------------------> kReader --------------------------> kWriter
//     |  \                              |        (escalation: the reader   |  |
//     |   \  BeginOperation(write)      |         lock goes, the writer    |  |
//     |    '----------------------------|-------- lock comes, the header   |  |
//     |                                 |         is read again)           |  |
//     |<------------- EndOperation -----'                                  |  |
//     |<------------- EndOperation (commit unless deferred) ---------------'  |
//     |                                                                       |
//     |  LockTransaction (tries until its time-out, else 32)    deferred and  |
//     '-------------------------------------------------------> kHeld <-------'
//                                                     LockTransaction   |
//   kHeld --UnlockTransaction--> kNone (kWriter when changes are still deferred)
//
// Inside a transaction every lock an operation waits for (reader, writer, the writer's
// turn) is tried only until the transaction lock's time-out has passed; then the
// transaction is lost (its files forget their changes) and the operation answers 32, so
// two transactions that lock files in opposite orders end instead of waiting for each
// other. In kHeld operations take and release no lock. Deferral (BeginTransaction) keeps each
// operation's changes as dirty pages; a deferred kWriter keeps its lock at the end of an
// operation while changes wait, so no other program writes under them.
//
// Scans: a step (NEXT, PREVIOUS) of a table that its program reads straight through
// (ScanTable) may end in kReader instead of kNone, keeping the station byte for the next
// step, which then neither locks nor reads the header (no writer can have committed).
// The next operation releases the kept lock and takes it afresh behind the writers when
// a writer holds the writer's turn byte (looked for every kTurnLooks steps, so a writer
// that arrives waits that many steps at most), after kKeptSteps steps or once a tick of
// the clock has passed since it was taken, or when it writes; an operation on another file object,
// a close, PauseScan and the end of the scan release it at once. A program therefore keeps a lock
// only while it goes on stepping: before it waits for anything else it pauses the scan.
//
// Invariants (CheckInvariants, asserted on entry to the public driver functions):
// changed pages exist only under the writer lock (kWriter or kHeld) or, for a program's
// own file objects used outside operations, in kNone; a reader never holds changes; the
// station number lies in 0..1022.
#pragma once

#include <cstdint>

#include "storage/file_errors.h"

namespace kv::qdb {

constexpr uint64_t kLockBase = 0x80000000u;
constexpr uint16_t kStations = 1023;
constexpr uint64_t kOpenMark = kLockBase + 0x3FF;
constexpr uint64_t kWriteMark = kLockBase + 0x400;
constexpr uint64_t kWriterTurn = 0x200000000u;  // past every record hold
constexpr uint64_t kReaderQueue = kWriterTurn + 1;
// The most steps of a scan that one taking of the reader lock serves, and how often
// (in steps) a kept lock looks for a writer waiting for its turn.
constexpr uint32_t kKeptSteps = 256;
constexpr uint32_t kTurnLooks = 8;

// Sharing bits of an open mode.
constexpr uint8_t kShareCompatibility = 0x00;
constexpr uint8_t kShareDenyAll = 0x10;
constexpr uint8_t kShareDenyWrite = 0x20;
constexpr uint8_t kShareDenyRead = 0x30;
constexpr uint8_t kShareDenyNone = 0x40;

enum class LockState { kNone, kReader, kWriter, kHeld };

// Called between the tries of the transaction lock, so that window events go through
// while a program waits. None by default.
using LockWaitHook = void (*)();
void SetLockWaitHook(LockWaitHook hook);
LockWaitHook GetLockWaitHook();

}  // namespace kv::qdb
