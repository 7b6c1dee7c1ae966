// The file object: one per disk file in the process, shared by every table and every
// declaration (and per-thread copy) that opens the path; it counts its users and closes
// with the last. It holds the cipher key, the header copy, the page cache and the pages
// changed since the last commit.
//
// Every transfer covers whole 64-byte cipher blocks at offsets that are multiples of 64:
// reads are deciphered in place when the whole length came back; writes are enciphered
// in place, written, and deciphered again so the caller's buffer holds plain bytes.
//
// The page cache is a hash table keyed by block number whose pages keep their addresses
// while they change block number (qdb_cache.cpp). Its memory has one budget in bytes,
// for readers and writers alike: after every operation, clean pages beyond it are
// dropped, least recently used first and leaves before inner pages; changed pages stay
// until they are committed or forgotten. Pages made in memory get provisional negative
// block numbers, counting down from -1, until a commit places them (qdb_commit.cpp).
// Seeing the one commit after the state it holds, a file object drops only the pages
// that commit's area lists; pages that commit freed may stay cached under blocks that are
// free now, so placing a page in a block replaces whatever is cached there.
//
// Locking between programs and the lock states are drawn in qdb_lock.h; the commit
// area's states on disk in qdb_commit.cpp.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/cipher.h"
#include "storage/file_errors.h"
#include "storage/os_file.h"
#include "storage/qdb_format.h"
#include "storage/qdb_lock.h"
#include "storage/qdb_names.h"
#include "storage/qdb_page.h"

namespace kv::qdb {

// errno to a file error code: 2 for a missing file, 5 for a refusal, else 300 + the
// Windows-style number.
int FileErrorFromOs(int errno_value);

class FileObject {
 public:
  enum class Access { kRead, kWrite, kCreate };

  // Opens (or shares) the file object for `name`. `owner` empty: not enciphered.
  // `sharing`: the sharing bits of the open mode (0x00, 0x40 shared; 0x10 deny all, 0x20
  // deny write, 0x30 deny read); a conflict with another program's open is error 5.
  [[nodiscard]] static int Acquire(const ResolvedName& name, Access access, std::string_view owner,
                                   FileObject** out, uint8_t sharing = kShareDenyNone);
  // Drops one user; the last one closes the disk file.
  void Release();
  // Whether this program has the disk file of `name` open.
  static bool InUse(const ResolvedName& name);
  int Users() const { return users_; }
  const std::string& path() const { return path_; }
  bool writable() const { return writable_; }

  // Whole-block transfers through the cipher.
  [[nodiscard]] int ReadBlocks(uint64_t offset, uint8_t* buffer, size_t length, size_t* got);
  [[nodiscard]] int WriteBlocks(uint64_t offset, uint8_t* buffer, size_t length);
  // Writes bytes already in their stored (enciphered) form.
  [[nodiscard]] int WriteStored(uint64_t offset, const uint8_t* buffer, size_t length);

  // Reads the header at offset 0 and takes it over when its change counter grew
  // (then pages of an unfinished commit are found in the commit area). The cached pages
  // go with the old header, except after exactly one commit whose area is named: then
  // only the pages that area lists. 36 when the header is short or lacks the magic.
  // `*took_over`: whether the header was taken over.
  [[nodiscard]] int RefreshHeader(bool* took_over = nullptr);
  Header& header() { return header_; }
  void MarkHeaderDirty() { header_dirty_ = true; }

  // The root page; an empty file (Header::Empty) gets a new, empty root page, and its
  // change counter set to 1 when it was 0.
  Page& Root();
  Page& Load(int32_t block);
  // Where the page of `block` is read from: its home, or its copy in an unfinished
  // commit area.
  uint64_t StoredOffset(int32_t block) const;
  Page& NewPage(uint8_t level);
  void MarkDirty(Page& page);
  void FreePage(Page& page);
  bool Dirty() const { return header_dirty_ || !dirty_.empty(); }

  // Writes every changed page and the header (two phases; qdb_commit.cpp). A commit whose
  // first phase fails forgets the changes (Rollback) and answers the error; once the
  // first phase is done the change stands and the commit answers 0, even when its second
  // phase fails. The header at offset 0 keeps naming the commit area after the second
  // phase (its pages at home are not flushed yet): the next commit's first flush or
  // CloseCommitArea makes them durable.
  [[nodiscard]] int Commit();
  // The two phases on their own, for commits over several files. After the first phase
  // the new state is the file's (every program reads it from the commit area); until
  // the second, UndoFirstPhase can still return the file to the old one. A first phase
  // that fails once it has begun to write offset 0 must be undone too (its header may
  // have reached the disk); one that fails earlier has already forgotten the changes.
  // A failed second phase leaves the new state read from the commit area.
  [[nodiscard]] int CommitFirstPhase();
  [[nodiscard]] int CommitSecondPhase();
  [[nodiscard]] int UndoFirstPhase();
  // Forgets every change since the last commit and re-reads the header.
  void Rollback();
  // State held outside the pages that follows this program's uncommitted changes (a
  // table's record last read): `undo` runs when the changes are forgotten (rollback, a
  // failed commit) and is dropped once they are committed. An owner's first `undo`
  // counts until then.
  void OnForget(const void* owner, std::function<void()> undo);
  void DropOnForget(const void* owner);
  // The header at offset 0 names an unfinished commit area (commit start != end).
  bool CommitAreaPending() const { return disk_header_.commit_start != disk_header_.commit_end; }
  // Returns to the state before the unfinished commit of the area: for this program
  // only, or, with `persist` (writer lock held), on disk for every program.
  [[nodiscard]] int AbandonCommitArea(bool persist);
  // Closes the commit area named at offset 0 (writer lock held, no changes): its pages
  // at home (copied there unless this program's second phase wrote them) and flushed,
  // then the header with commit end = commit start, flushed, and the file cut at its
  // used end (also when no area is named). An open for writing and the last close of a
  // writable file do this, so a file at rest has no commit area.
  [[nodiscard]] int CloseCommitArea();

  // Locking (qdb_lock.cpp). An operation takes the reader or writer lock (waiting, no
  // time-out outside a transaction; inside one, bounded as the transaction lock), reads
  // the header and, when it grew, drops the cached pages that may have changed;
  // EndOperation commits (unless deferred) and releases the lock (unless held for a
  // transaction).
  [[nodiscard]] int BeginOperation(bool write);
  [[nodiscard]] int EndOperation();
  // The transaction lock: the writer lock, tried until `hundredths` have passed (32),
  // calling the lock-wait hook between tries; kept until UnlockTransaction.
  [[nodiscard]] int LockTransaction(uint64_t hundredths);
  [[nodiscard]] int UnlockTransaction();
  // Scans (qdb_lock.h): the operation under way is a step of a scan and may keep the
  // reader lock when it ends.
  void KeepReaderLock() { keep_reader_ = true; }
  // Releases a reader lock kept after a step of a scan; nothing when none is kept.
  void ReleaseKeptLock();
  bool KeepsLock() const { return kept_; }
  LockState lock_state() const { return lock_state_; }
  bool deferred() const { return deferred_; }
  void SetDeferred(bool deferred) { deferred_ = deferred; }
  uint16_t station() const { return station_; }
  bool CheckInvariants() const;

  // Leaves that recent tree searches ended in (qdb_tree.cpp), most recent first, so that
  // a search for a key among a leaf's records looks there without descending from the
  // root. A finger holds while the tree version it was noted under lasts: a page changed
  // or renumbered, a page leaving the cache and another program's commit each make a
  // new version.
  struct Finger {
    Page* leaf = nullptr;
    uint64_t version = 0;
  };
  static constexpr size_t kFingers = 4;
  std::array<Finger, kFingers>& fingers() { return fingers_; }
  uint64_t tree_version() const { return tree_version_; }
  void TreeChanged() { ++tree_version_; }
  // Counts a use of a cached page for the eviction order.
  void Touch(Page& page) { page.used = ++use_clock_; }

  size_t CachedPages() const { return cache_.size(); }
  // The memory the page cache counts for its pages (decoded records and slots).
  size_t CachedBytes() const { return cached_bytes_; }
  // The page cache budget of every file object, in bytes.
  static void SetPageCacheBudget(size_t bytes);
  static size_t PageCacheBudget();

  // Count records (qdb_counts.h): changes wait here, summed per count record key, until
  // FlushCounts writes them into the tree at the start of a commit's first phase.
  void ChangeCount(const std::string& key, int32_t delta) { count_changes_[key] += delta; }
  int32_t PendingCountChange(const std::string& key) const {
    auto it = count_changes_.find(key);
    return it == count_changes_.end() ? 0 : it->second;
  }
  void ForgetCountChange(const std::string& key) { count_changes_.erase(key); }
  void FlushCounts();

  // Damage found inside the tree (a step that does not move on, a child that is not one
  // level down, a memo longer than declared): the tree functions note it and answer as
  // if nothing were there, so every loop over them ends; the operation then forgets its
  // changes and answers 36. Cleared when an operation begins.
  void NoteDamage() { damaged_ = true; }
  bool damaged() const { return damaged_; }
  void ClearDamage() { damaged_ = false; }

 private:
  FileObject() = default;
  ~FileObject() = default;

  // The block reads as zeros (or lies past the end): it was never written.
  bool NeverWrittenBlock(int32_t block);
  // Takes `header` as the file's state on disk: drops every pending page, and every
  // cached one unless `keep_pages` (the caller drops the ones that changed).
  void AdoptHeader(const Header& header, bool keep_pages = false);
  // Walks the commit area that `disk` (the header at offset 0) names: notes where each
  // listed page now lives (`moved_`) and takes the area's header copy as the current
  // header. `*whole`: the walk reached the area's end and the copy carries the counter at
  // offset 0 (the area is the one its commit wrote, not an older one named again).
  [[nodiscard]] int ReadCommitArea(const Header& disk, uint64_t file_size, bool* whole);
  // The end of the uncommitted changes: forgotten (every `undo` runs) or kept.
  void ChangesForgotten();
  void ChangesKept() { on_forget_.clear(); }

  // Page cache.
  Page* Find(int32_t block);
  void ForgetRecent(int32_t block);
  Page& Insert(int32_t block);
  void Erase(int32_t block);
  void Rekey(Page& page, int32_t block);
  void DropCache();
  // Counts the memory of `page` again (after it was read or changed).
  void Charge(Page& page);
  // Counts the pages changed since the last count again (they may have grown): the ones
  // an operation touched at its end, every changed page when a commit begins.
  void ChargeTouched();
  void ChargeChanged();
  // Drops clean pages, least recently used first, while the cache is over its budget.
  void EvictOverBudget();

  // Commit helpers (qdb_commit.cpp).
  // The pages of the commit area named at offset 0 are at home (written, maybe not yet
  // flushed), so the next flush makes the area's state readable without it.
  bool AreaAtHome() const {
    return CommitAreaPending() && home_written_counter_ == disk_header_.change_counter;
  }
  // No commit area is named at offset 0, and the file ends at its used end.
  bool AtRest();
  // Copies the pages of the named commit area home, unless they are there already.
  [[nodiscard]] int TakeAreaHome();
  // The last close of a writable file closes its commit area, when no other program is
  // at work on the file (it then does so itself).
  void CloseAtRelease();
  void EnsureOccupancy();
  int32_t Allocate(int size_class);
  // Where a page's parent names it (no parent: the root). A commit changes child numbers
  // only, never which records a parent holds, so a place found once stays right until the
  // commit ends.
  struct ParentSlot {
    bool known = false;
    Page* parent = nullptr;
    size_t slot = 0;
  };
  // Gives `page` the block number `block`; `place`, when given, is where its parent names
  // it: found (and kept there) when not known yet.
  void Relocate(Page& page, int32_t block, ParentSlot* place = nullptr);
  void CloseRegionGaps();

  // Lock helpers (qdb_lock.cpp).
  [[nodiscard]] int TakeReaderLock();
  [[nodiscard]] int TakeStation();
  // A reader's wait for the writer's turn (shared), after it has queued.
  [[nodiscard]] int WaitForTurn();
  [[nodiscard]] int TakeWriterLock(bool wait);
  [[nodiscard]] int ReleaseLock();
  [[nodiscard]] int TakeShareLocks();
  // Locks with waiting: no time-out outside a transaction; inside one, tries until the
  // transaction lock's time-out has passed, then loses the transaction and answers 32.
  [[nodiscard]] int WaitForLock(uint64_t offset, uint64_t length, bool exclusive);
  [[nodiscard]] int ReopenWritable();
  // Whether a reader lock kept after a step still serves this step (qdb_lock.h).
  bool KeptLockServes();

  std::string identity_;
  std::string path_;
  uint8_t sharing_ = kShareDenyNone;
  LockState lock_state_ = LockState::kNone;
  bool deferred_ = false;
  uint16_t station_ = 0;
  // A scan's step may keep the reader lock (keep_reader_); kept_ while it does, since
  // the tick kept_since_, for kept_steps_ more steps.
  bool keep_reader_ = false;
  bool kept_ = false;
  uint32_t kept_steps_ = 0;
  uint64_t kept_since_ = 0;
  // The writer's turn is held until the writer lock goes (TakeWriterLock with waiting).
  bool holds_turn_ = false;
  // This program's last writer operation waited for the readers' queue (qdb_lock.cpp).
  bool let_readers_go_ = false;

  // A commit between its phases.
  struct Staged {
    Header old_header, next;
    std::vector<uint8_t> pages;                      // every page image, then the header
    std::vector<std::pair<int32_t, size_t>> placed;  // block, offset in `pages`
    size_t header_at = 0;
    bool first_done = false;
  } staged_;
  std::unique_ptr<OsFile> os_;
  std::optional<CipherKey> key_;
  bool writable_ = false;
  int users_ = 0;

  bool header_loaded_ = false;
  // The header bytes at offset 0 (as stored) that the last read found sound.
  std::array<uint8_t, kHeaderSize> checked_header_{};
  bool checked_header_valid_ = false;
  // The header was read under the lock this program still holds (qdb_lock.cpp).
  bool header_current_ = false;
  bool header_dirty_ = false;
  Header header_;
  Header disk_header_;  // as at offset 0 after the last read or commit
  // The header of the state that stands: the commit area's copy when offset 0 names an
  // area (whose own copy there holds the state before it), with commit start, commit end
  // and change counter as at offset 0. The next commit writes it, with its own area, at
  // offset 0: the state to fall back on when that commit is undone.
  Header committed_header_;
  // The change counter of the commit area whose pages this program has written home
  // (without a flush) while offset 0 names it; 0 when none.
  uint32_t home_written_counter_ = 0;
  // A read abandoned the area named at offset 0 for this program only (it held no writer
  // lock): the header there still names it.
  bool abandoned_area_ = false;
  std::map<int32_t, uint32_t> moved_;  // home block -> file offset in the commit area

  std::unordered_map<int32_t, Page> cache_;
  // The pages found last, one per slot of block number modulo kRecentPages, so that the
  // upper levels of the tree, which every search passes, are found without the hash
  // table. A page leaves its slot when it leaves the cache or changes block number.
  static constexpr size_t kRecentPages = 256;
  struct RecentPage {
    int32_t block = 0;
    Page* page = nullptr;
  };
  std::array<RecentPage, kRecentPages> recent_{};
  uint64_t tree_version_ = 1;
  std::array<Finger, kFingers> fingers_{};
  size_t cached_bytes_ = 0;
  size_t next_eviction_ = 0;      // while changed pages hold the cache over its budget
  std::vector<int32_t> touched_;  // pages marked changed since they were last counted
  uint64_t use_clock_ = 0;
  std::set<int32_t> dirty_;
  int32_t next_provisional_ = -1;

  // The page images a commit codes, back to back, and the buffer each is coded in; both
  // kept for the next commit unless large.
  std::vector<uint8_t> images_, image_;

  bool occupancy_known_ = false;
  std::array<std::set<int32_t>, kRegionCount> free_;

  std::map<std::string, int32_t> count_changes_;
  std::vector<std::pair<const void*, std::function<void()>>> on_forget_;
  bool damaged_ = false;
};

}  // namespace kv::qdb
