// Commit: placing pages in their size-class regions, closing the gaps between regions,
// and writing in two phases.
//
// Placement. A changed page whose stored size now needs another number of blocks leaves
// its slot (which becomes free) and, like every new page, is placed: in a free slot of
// its region, else at the region's end; when the next non-empty region starts there,
// that region's first page moves to a slot of its own region (recursively making room)
// and the region starts one page later. Moving a page rewrites its parent's child
// number (the parent is found by descending with the page's lowest key) and the header's
// root when it is the root. Free slots are learnt once per header by walking the inner
// pages, then kept up to date.
//
// Region upkeep, in class order: free slots at either end of a region are dropped; an
// empty region moves to the end of the one before; a region of one page moves down as a
// whole; a longer one moves its last page down into the gap while the gap holds a page.
//
// Writing. Every changed page is coded and enciphered once, into one buffer with the new
// header after it; both phases write from that buffer.
//   Phase 1: the pages of the area that offset 0 still names go home first (unless this
//   program's own phase 2 put them there); the buffer goes to the commit area at S, past
//   the used ends of the states before and after the commit and clear of the named area;
//   flush (which also makes the previous commit's phase 2 durable); the header of the
//   state before, with the new commit start, commit end and change counter, goes to
//   offset 0; flush. From here the commit stands and every program reads its pages from
//   the area. A phase 1 that fails before offset 0 (a full disk, say) cuts the file back.
//   Phase 2: the pages go to their home blocks, adjacent pages in one write, and nothing
//   is flushed: offset 0 keeps naming the area until the next commit's first flush.
// The area thus takes turns at two places, just past the used end or just past the last
// area, and the file is not cut after each commit. CloseCommitArea (the last close of a
// writable file, an open for writing) ends the state: pages at home, flush, the header
// with commit end = commit start at offset 0, flush, the file cut at its used end.
//
// States of the file on disk, and who moves it on:
//   at rest ----Commit----> area named (pages home, maybe unflushed) ----Commit---> ...
//      ^                         |
//      '----CloseCommitArea------'
// A kill anywhere leaves offset 0 naming either the old area or the new one, and the
// named area's pages are whole; the next open for writing closes it.
//
// Between the phases a commit over several files can still undo the first: the header
// that offset 0 held before goes back there with a counter above the first phase's (so
// every program reads the old state again); flush. The old state is whole, since the
// first phase wrote nothing over it.
#include <algorithm>
#include <cassert>

#include "storage/qdb_file.h"
#include "storage/qdb_table.h"
#include "storage/qdb_transaction.h"
#include "storage/qdb_tree.h"

namespace kv::qdb {
namespace {

void CollectBlocks(FileObject& file, Page& page, std::vector<int32_t>* blocks) {
  if (page.block >= 0) blocks->push_back(page.block);
  if (page.IsLeaf()) return;
  for (size_t i = 0; i < page.Count(); ++i) {
    int32_t child = page.slots[i].child;
    if (page.level > 1)
      CollectBlocks(file, file.Load(child), blocks);
    else if (child >= 0)
      blocks->push_back(child);
  }
}

}  // namespace

void FileObject::EnsureOccupancy() {
  if (occupancy_known_) return;
  std::vector<int32_t> used;
  if (!header_.Empty()) CollectBlocks(*this, Load(header_.root), &used);
  std::sort(used.begin(), used.end());
  for (int i = 1; i < kRegionCount; ++i) {
    free_[i].clear();
    for (uint32_t b = header_.region_start[i]; b + i <= header_.region_end[i]; b += i) {
      if (!std::binary_search(used.begin(), used.end(), int32_t(b))) free_[i].insert(int32_t(b));
    }
  }
  occupancy_known_ = true;
}

void FileObject::Relocate(Page& page, int32_t block, ParentSlot* place) {
  ParentSlot found;
  if (!place) place = &found;
  if (!place->known) {
    place->parent = TreeParentOf(*this, page, &place->slot);
    place->known = true;
  }
  if (Page* parent = place->parent) {
    parent->slots[place->slot].child = block;
    MarkDirty(*parent);
  } else {
    header_.root = block;
  }
  Rekey(page, block);
  MarkDirty(page);
}

int32_t FileObject::Allocate(int size_class) {
  auto& free = free_[size_class];
  if (!free.empty()) {
    int32_t block = *free.begin();
    free.erase(free.begin());
    return block;
  }
  auto& start = header_.region_start;
  auto& end = header_.region_end;
  while (true) {
    int next = size_class + 1;
    while (next < kRegionCount && start[next] == end[next])
      ++next;
    if (next == kRegionCount || start[next] - end[size_class] >= uint32_t(size_class)) break;
    // Make room: the next region gives up its first slot.
    int32_t first = int32_t(start[next]);
    if (!free_[next].erase(first)) {
      Page& page = Load(first);
      Relocate(page, Allocate(next));
    }
    start[next] += next;
  }
  int32_t block = int32_t(end[size_class]);
  end[size_class] += size_class;
  for (int i = size_class + 1; i < kRegionCount && start[i] == end[i]; ++i) {
    if (start[i] < end[size_class]) start[i] = end[i] = end[size_class];
  }
  return block;
}

void FileObject::CloseRegionGaps() {
  auto& start = header_.region_start;
  auto& end = header_.region_end;
  uint32_t previous_end = end[0];
  for (int i = 1; i < kRegionCount; ++i) {
    auto trim = [&] {
      while (start[i] < end[i] && free_[i].erase(int32_t(end[i] - i)))
        end[i] -= i;
      while (start[i] < end[i] && free_[i].erase(int32_t(start[i])))
        start[i] += i;
    };
    trim();
    if (start[i] == end[i]) {
      start[i] = end[i] = previous_end;
    } else if (end[i] - start[i] <= uint32_t(i)) {
      if (start[i] != previous_end) Relocate(Load(int32_t(start[i])), int32_t(previous_end));
      start[i] = previous_end;
      end[i] = previous_end + i;
    } else {
      while (start[i] - previous_end >= uint32_t(i)) {
        Relocate(Load(int32_t(end[i] - i)), int32_t(start[i] - i));
        start[i] -= i;
        end[i] -= i;
        trim();
      }
    }
    previous_end = end[i];
  }
}

int FileObject::Commit() {
  if (!Dirty()) {
    ChangesKept();
    return 0;
  }
  // A file object used outside an operation (its program's own tools) still writes
  // under the writer lock.
  bool own_lock = lock_state_ == LockState::kNone;
  if (own_lock) {
    if (int e = TakeWriterLock(true)) return e;
    lock_state_ = LockState::kWriter;
    // Changes made on a state that another program has replaced since cannot be
    // written: taking over the newer header forgets them.
    bool took_over = false;
    int e = RefreshHeader(&took_over);
    if (e || took_over) {
      (void)ReleaseLock();
      return e ? e : kErrorChangedByOther;
    }
  }
  int error = CommitFirstPhase();
  if (error == 0) {
    // The change stands once the first phase is done: a failing second phase is finished
    // by the next operation that holds the writer lock, here or in another program.
    (void)CommitSecondPhase();
  } else {
    (void)UndoFirstPhase();
  }
  if (own_lock) (void)ReleaseLock();
  return error;
}

int FileObject::CommitFirstPhase() {
  assert(writable_ && !staged_.first_done);
  FlushCounts();
  ChargeChanged();
  if (!Dirty()) return 0;
  // The state that this commit's header at offset 0 falls back on must be readable from
  // home once the first flush is done: the pages of an area still named there go home.
  if (int e = TakeAreaHome()) {
    Rollback();
    return e;
  }
  Root();
  EnsureOccupancy();

  // Sizes decide the region of every changed page. Placing pages changes only home
  // offsets and child numbers, so each image is coded once and patched afterwards.
  // The images lie back to back in one buffer (`images_`): a page's image takes its
  // stored size there, not the room its coding needed.
  struct Coded {
    const Page* page;
    size_t at, size;  // in `images_`
    bool operator<(const Coded& other) const { return page < other.page; }
  };
  std::vector<Coded> coded;
  images_.clear();
  struct ToPlace {
    int32_t block;  // provisional
    int size_class;
    ParentSlot place;  // found when the page gave up its block, used again to place it
  };
  std::vector<ToPlace> to_place;
  for (int32_t block : std::vector<int32_t>(dirty_.begin(), dirty_.end())) {
    Page& page = *Find(block);
    EncodePage(page, 0, &image_);
    coded.push_back({&page, images_.size(), image_.size()});
    images_.insert(images_.end(), image_.begin(), image_.end());
    int size_class = int(image_.size() / kBlockSize);
    if (block >= 0 && header_.ClassOf(block) == size_class) continue;
    ParentSlot place;
    if (block >= 0) {
      free_[header_.ClassOf(block)].insert(block);
      Relocate(page, next_provisional_--, &place);
    }
    to_place.push_back({page.block, size_class, place});
  }
  std::sort(to_place.begin(), to_place.end(),
            [](auto& a, auto& b) { return a.block > b.block; });  // -1, -2, ...
  for (ToPlace& p : to_place)
    Relocate(*Find(p.block), Allocate(p.size_class), &p.place);
  CloseRegionGaps();

  // The images in block order (the order of `dirty_`), then the header copy: one buffer,
  // enciphered once, from which both phases write.
  Staged& st = staged_;
  st.old_header = committed_header_;
  st.next = header_;
  st.next.change_counter = header_.change_counter + 1;
  st.pages.clear();
  st.placed.clear();
  st.pages.reserve(images_.size() + kHeaderSize);
  std::sort(coded.begin(), coded.end());
  for (int32_t block : dirty_) {
    assert(block >= 0);
    Page& page = *Find(block);
    for (size_t i = 0; i < page.Count(); ++i)
      assert(page.IsLeaf() || page.slots[i].child >= 0);
    auto found = std::lower_bound(coded.begin(), coded.end(), Coded{&page, 0, 0});
    const uint8_t* image;
    size_t size;
    if (found == coded.end() || found->page != &page) {
      EncodePage(page, uint32_t(BlockOffset(block)), &image_);
      image = image_.data();
      size = image_.size();
    } else {
      uint8_t* at = images_.data() + found->at;
      PutLe32(at, uint32_t(BlockOffset(block)));
      for (size_t i = 0; !page.IsLeaf() && i < page.Count(); ++i)
        PutLe32(at + kPageHeaderSize + 4 * i, uint32_t(page.slots[i].child));
      image = at;
      size = found->size;
    }
    st.placed.push_back({block, st.pages.size()});
    st.pages.insert(st.pages.end(), image, image + size);
  }
  // A large commit (a transaction) does not keep its images.
  constexpr size_t kKeptImages = 256 * 1024;
  if (images_.capacity() > kKeptImages) images_ = {};
  st.header_at = st.pages.size();
  st.pages.resize(st.pages.size() + kHeaderSize);

  // Phase 1: the commit area lies past the used end of the states before and after this
  // commit, and clear of the area that offset 0 still names: until this commit's header
  // replaces it there, that area is the current state. Two places serve in turn, so the
  // file does not grow with every commit.
  uint64_t area = std::max(
      {disk_header_.UsedEndOffset(), st.old_header.UsedEndOffset(), st.next.UsedEndOffset()});
  if (CommitAreaPending() && area + st.pages.size() > disk_header_.commit_start)
    area = std::max<uint64_t>(area, disk_header_.commit_end);
  st.next.commit_start = uint32_t(area);
  st.next.commit_end = uint32_t(area + st.pages.size());
  EncodeHeader(st.next, st.pages.data() + st.header_at);
  if (key_) EncipherBlocks(st.pages.data(), st.pages.size(), *key_);

  // A failure before offset 0 is written leaves the file as it was, length included (a
  // full disk may have taken part of the area).
  uint64_t size_before = 0;
  if (int e = FileErrorFromOs(os_->Size(&size_before))) {
    Rollback();
    return e;
  }
  auto fail = [&](int error) {
    uint64_t size = 0;
    if (os_->Size(&size) == 0 && size > size_before) (void)os_->Truncate(size_before);
    Rollback();
    return error;
  };
  // This flush also makes the previous commit's second phase durable.
  if (int e = WriteStored(area, st.pages.data(), st.pages.size())) return fail(e);
  if (int e = FileErrorFromOs(os_->Flush())) return fail(e);
  uint8_t head[kHeaderSize];
  Header marker = st.old_header;
  marker.commit_start = st.next.commit_start;
  marker.commit_end = st.next.commit_end;
  marker.change_counter = st.next.change_counter;
  EncodeHeader(marker, head);
  // From here the new header may be on disk even when a call fails: the caller undoes.
  st.first_done = true;
  if (int e = WriteBlocks(0, head, kHeaderSize)) return e;
  if (int e = FileErrorFromOs(os_->Flush())) return e;
  disk_header_ = marker;
  return 0;
}

int FileObject::CommitSecondPhase() {
  Staged& st = staged_;
  if (!st.first_done) return 0;
  st.first_done = false;
  // The new state stands from here, even when a write below fails.
  ChangesKept();
  // Phase 2: every page at home, adjacent pages in one write, from the buffer that phase
  // 1 wrote. No flush and no header: offset 0 names the area until the next commit's
  // first flush (or the close of the area) has made these writes durable.
  auto image_end = [&](size_t k) {
    return k + 1 < st.placed.size() ? st.placed[k + 1].second : st.header_at;
  };
  auto follows = [&](size_t k) {  // page k starts where page k - 1 ends
    size_t blocks = (image_end(k - 1) - st.placed[k - 1].second) / kBlockSize;
    return st.placed[k].first == st.placed[k - 1].first + int32_t(blocks);
  };
  for (size_t i = 0, j = 0; i < st.placed.size(); i = j) {
    for (j = i + 1; j < st.placed.size() && follows(j); ++j) {
    }
    size_t from = st.placed[i].second;
    if (int e = WriteStored(BlockOffset(st.placed[i].first), st.pages.data() + from,
                            image_end(j - 1) - from)) {
      Rollback();  // the file keeps the new state, read from the commit area
      return e;
    }
  }
  home_written_counter_ = st.next.change_counter;
  header_ = st.next;
  committed_header_ = st.next;
  header_dirty_ = false;
  moved_.clear();
  for (int32_t block : dirty_)
    Find(block)->dirty = false;
  dirty_.clear();
  st.pages.clear();
  st.placed.clear();
  return 0;
}

int FileObject::UndoFirstPhase() {
  Staged& st = staged_;
  if (!st.first_done) return 0;  // nothing of the commit reached offset 0
  st.first_done = false;
  // The header that offset 0 held before, with a counter above the first phase's, so that
  // every program notices and reads the old state again. An area it names stays named:
  // that area was not written over, and its pages are at home too.
  Header old = st.old_header;
  old.change_counter = st.next.change_counter + 1;
  if (old.commit_start != old.commit_end) home_written_counter_ = old.change_counter;
  uint8_t head[kHeaderSize];
  EncodeHeader(old, head);
  int error = WriteBlocks(0, head, kHeaderSize);
  if (error == 0) error = FileErrorFromOs(os_->Flush());
  st.pages.clear();
  st.placed.clear();
  Rollback();
  return error;
}

int FileObject::TakeAreaHome() {
  if (!CommitAreaPending() || AreaAtHome()) return 0;
  // The stored bytes are copied as they are: an area copy is byte for byte its page at
  // home, home offset included.
  std::vector<uint8_t> stored;
  for (const auto& [home, at] : moved_) {
    int size_class = committed_header_.ClassOf(home);
    if (size_class == 0) continue;
    stored.resize(size_t(size_class) * kBlockSize);
    size_t got = 0;
    if (int e = os_->Read(at, stored.data(), stored.size(), &got)) return FileErrorFromOs(e);
    if (got != stored.size()) InternalError(kLineShortRead);
    if (int e = WriteStored(BlockOffset(home), stored.data(), stored.size())) return e;
  }
  moved_.clear();
  home_written_counter_ = disk_header_.change_counter;
  return 0;
}

bool FileObject::AtRest() {
  uint64_t size = 0;
  return !CommitAreaPending() && (os_->Size(&size) != 0 ||
                                  size <= std::max<uint64_t>(header_.UsedEndOffset(), kHeaderSize));
}

int FileObject::CloseCommitArea() {
  if (Dirty()) return 0;
  assert(lock_state_ == LockState::kWriter || lock_state_ == LockState::kHeld);
  if (!CommitAreaPending()) {
    // A close that stopped before its cut (or a phase 1 that failed and could not cut
    // back) left bytes past the used end: nothing refers to them.
    if (AtRest()) return 0;
    return FileErrorFromOs(os_->Truncate(std::max<uint64_t>(header_.UsedEndOffset(), kHeaderSize)));
  }
  if (int e = TakeAreaHome()) return e;
  // The pages at home are durable before the header stops naming the area.
  if (int e = FileErrorFromOs(os_->Flush())) return e;
  Header closed = committed_header_;
  closed.commit_end = closed.commit_start;
  // Other programs that have the file open read pages from the area, which the file is
  // about to lose: a higher counter makes them read the header again. Without them the
  // file keeps its counter, as it was after the commit.
  uint64_t at = 0, others = 0;
  if (int e = os_->Conflict(kOpenMark, 1, true, &at, &others)) return FileErrorFromOs(e);
  if (others != 0) closed.change_counter = disk_header_.change_counter + 1;
  uint8_t head[kHeaderSize];
  EncodeHeader(closed, head);
  if (int e = WriteBlocks(0, head, kHeaderSize)) return e;
  if (int e = FileErrorFromOs(os_->Flush())) return e;
  header_ = closed;
  disk_header_ = closed;
  committed_header_ = closed;
  home_written_counter_ = 0;
  return FileErrorFromOs(os_->Truncate(std::max<uint64_t>(closed.UsedEndOffset(), kHeaderSize)));
}

void FileObject::CloseAtRelease() {
  if (!writable_ || !header_loaded_ || Dirty()) return;
  if (lock_state_ == LockState::kWriter || lock_state_ == LockState::kHeld) {
    (void)CloseCommitArea();
    return;
  }
  if (lock_state_ != LockState::kNone) return;
  // A reader's operation is over in a moment; a program that keeps the file locked longer
  // (a transaction) finishes the area itself (its next commit, its close), and so does
  // the next open for writing: a close waits a second at most.
  constexpr uint64_t kCloseWait = 100;  // hundredths
  for (uint64_t start = Os().Ticks(); TakeWriterLock(false) != 0; Os().Sleep(1)) {
    if (Os().Ticks() - start >= kCloseWait) return;
  }
  lock_state_ = LockState::kWriter;
  if (abandoned_area_) header_loaded_ = false;  // decided again, on disk this time
  bool took_over = false;
  int e = RefreshHeader(&took_over);
  if (e == 0 && took_over && CommitAreaPending()) e = ResolveInterruptedTransaction(*this);
  if (e == 0) (void)CloseCommitArea();
  (void)ReleaseLock();
}

int FileObject::AbandonCommitArea(bool persist) {
  Header old = disk_header_;
  old.commit_end = old.commit_start;
  if (persist) {
    old.change_counter += 1;
    uint8_t head[kHeaderSize];
    EncodeHeader(old, head);
    if (int e = WriteBlocks(0, head, kHeaderSize)) return e;
    if (int e = FileErrorFromOs(os_->Flush())) return e;
  }
  AdoptHeader(old);
  abandoned_area_ = !persist;
  return 0;
}

}  // namespace kv::qdb
