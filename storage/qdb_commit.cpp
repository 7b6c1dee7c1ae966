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
// Writing. Phase 1: every changed page and then the new header (commit start S, commit
// end E) go to the area at S = the largest of the old and new used ends and the end of
// the area that an unfinished commit left named at offset 0, so nothing the header at
// offset 0 refers to is overwritten (a phase 1 that fails, on a full disk say, is cut
// back to the file's old length); flush; the old header with the new commit
// start, commit end and change counter goes to offset 0; flush. From here every program
// reads the new state from the area. Phase 2: the pages go to their home blocks and the
// new header, with commit end = commit start, to offset 0; flush; the file is cut at its
// new used end.
//
// Between the phases a commit over several files can still undo the first: the old
// header goes back to offset 0 with no commit area and a counter above the first
// phase's (so every program reads the old state again); flush. The old state is whole,
// since the first phase wrote nothing below the old used end.
#include <algorithm>
#include <cassert>
#include <map>

#include "storage/qdb_file.h"
#include "storage/qdb_table.h"
#include "storage/qdb_tree.h"

namespace kv::qdb {
namespace {

constexpr size_t kCachedPagesKept = 4096;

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

void FileObject::Relocate(Page& page, int32_t block) {
  size_t slot = 0;
  if (Page* parent = TreeParentOf(*this, page, &slot)) {
    parent->slots[slot].child = block;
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

void FileObject::EvictClean() {
  if (CachedPages() <= kCachedPagesKept) return;
  for (auto& bucket : cache_) {
    for (auto it = bucket.begin(); it != bucket.end();) {
      if (!it->second.dirty && it->second.IsLeaf() && it->first != header_.root)
        it = bucket.erase(it);
      else
        ++it;
    }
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
  if (!Dirty()) return 0;
  // Pages still living in the area of an unfinished commit go home with this one.
  for (const auto& [home, at] : moved_)
    MarkDirty(Load(home));
  Root();
  EnsureOccupancy();

  // Sizes decide the region of every changed page. Placing pages changes only home
  // offsets and child numbers, so each image is coded once and patched afterwards.
  std::map<const Page*, std::vector<uint8_t>> images;
  std::vector<std::pair<int32_t, int>> to_place;  // block, size class
  for (int32_t block : std::vector<int32_t>(dirty_.begin(), dirty_.end())) {
    Page& page = *Find(block);
    std::vector<uint8_t>& image = images[&page];
    EncodePage(page, 0, &image);
    int size_class = int(image.size() / kBlockSize);
    if (block >= 0 && header_.ClassOf(block) == size_class) continue;
    if (block >= 0) {
      free_[header_.ClassOf(block)].insert(block);
      Relocate(page, next_provisional_--);
    }
    to_place.push_back({page.block, size_class});
  }
  std::sort(to_place.begin(), to_place.end(),
            [](auto& a, auto& b) { return a.first > b.first; });  // -1, -2, ...
  for (auto [provisional, size_class] : to_place)
    Relocate(*Find(provisional), Allocate(size_class));
  CloseRegionGaps();

  // Phase 1: the commit area past both the old and the new used end, and past the area
  // of an unfinished commit: the header at offset 0 names that one until this commit's
  // own header replaces it, so writing over it would leave the file unreadable when this
  // commit fails.
  Staged& st = staged_;
  st.old_header = disk_header_;
  st.next = header_;
  st.next.change_counter = header_.change_counter + 1;
  uint64_t area = std::max(st.old_header.UsedEndOffset(), st.next.UsedEndOffset());
  if (CommitAreaPending()) area = std::max<uint64_t>(area, st.old_header.commit_end);
  st.pages.clear();
  st.placed.clear();
  std::vector<uint8_t> image;
  for (int32_t block : dirty_) {
    assert(block >= 0);
    Page& page = *Find(block);
    for (size_t i = 0; i < page.Count(); ++i)
      assert(page.IsLeaf() || page.slots[i].child >= 0);
    auto coded = images.find(&page);
    if (coded == images.end()) {
      EncodePage(page, uint32_t(BlockOffset(block)), &image);
    } else {
      image.swap(coded->second);
      PutLe32(image.data(), uint32_t(BlockOffset(block)));
      for (size_t i = 0; !page.IsLeaf() && i < page.Count(); ++i)
        PutLe32(image.data() + kPageHeaderSize + 4 * i, uint32_t(page.slots[i].child));
    }
    st.placed.push_back({block, st.pages.size()});
    st.pages.insert(st.pages.end(), image.begin(), image.end());
  }
  st.next.commit_start = uint32_t(area);
  st.next.commit_end = uint32_t(area + st.pages.size() + kHeaderSize);
  st.header_at = st.pages.size();
  st.pages.resize(st.pages.size() + kHeaderSize);
  EncodeHeader(st.next, st.pages.data() + st.header_at);

  // A failure before offset 0 is written leaves the file as it was, length included (a
  // full disk may have taken part of the area).
  uint64_t size_before = 0;
  if (int e = FileErrorFromOs(os_->Size(&size_before))) return e;
  auto fail = [&](int error) {
    uint64_t size = 0;
    if (os_->Size(&size) == 0 && size > size_before) (void)os_->Truncate(size_before);
    Rollback();
    return error;
  };
  if (int e = WriteBlocks(area, st.pages.data(), st.pages.size())) return fail(e);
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
  return 0;
}

int FileObject::CommitSecondPhase() {
  Staged& st = staged_;
  if (!st.first_done) return 0;
  st.first_done = false;
  // The new state stands from here, even when a write below fails.
  ChangesKept();
  auto fail = [&](int error) {
    Rollback();  // the file keeps the new state, read from the commit area
    return error;
  };
  // Phase 2: every page at home, then the header with the commit closed.
  for (size_t i = 0; i < st.placed.size(); ++i) {
    size_t from = st.placed[i].second;
    size_t to = i + 1 < st.placed.size() ? st.placed[i + 1].second : st.header_at;
    if (int e = WriteBlocks(BlockOffset(st.placed[i].first), st.pages.data() + from, to - from))
      return fail(e);
  }
  Header next = st.next;
  next.commit_end = next.commit_start;
  uint8_t head[kHeaderSize];
  EncodeHeader(next, head);
  if (int e = WriteBlocks(0, head, kHeaderSize)) return fail(e);
  if (int e = FileErrorFromOs(os_->Flush())) return fail(e);
  if (int e = FileErrorFromOs(os_->Truncate(std::max<uint64_t>(next.UsedEndOffset(), kHeaderSize))))
    return fail(e);

  header_ = next;
  disk_header_ = next;
  header_dirty_ = false;
  moved_.clear();
  for (int32_t block : dirty_)
    Find(block)->dirty = false;
  dirty_.clear();
  st.pages.clear();
  st.placed.clear();
  EvictClean();
  return 0;
}

int FileObject::UndoFirstPhase() {
  Staged& st = staged_;
  if (!st.first_done) return 0;  // nothing of the commit reached offset 0
  st.first_done = false;
  // The old header, with no commit area and a counter above the first phase's, so that
  // every program notices and reads the old state again.
  Header old = st.old_header;
  old.commit_end = old.commit_start;
  old.change_counter = st.next.change_counter + 1;
  uint8_t head[kHeaderSize];
  EncodeHeader(old, head);
  int error = WriteBlocks(0, head, kHeaderSize);
  if (error == 0) error = FileErrorFromOs(os_->Flush());
  st.pages.clear();
  st.placed.clear();
  Rollback();
  return error;
}

int FileObject::FinishCommitArea() {
  for (const auto& [home, at] : moved_)
    MarkDirty(Load(home));
  header_dirty_ = true;
  return Commit();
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
  return 0;
}

}  // namespace kv::qdb
