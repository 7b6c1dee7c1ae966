// File objects: the per-path registry, cipher transfers, the header and the page cache.
#include "storage/qdb_file.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "runtime/errors.h"
#include "storage/qdb_transaction.h"

namespace kv::qdb {
namespace {

std::recursive_mutex g_registry_mutex;
std::map<std::string, FileObject*>& Registry() {
  static std::map<std::string, FileObject*> registry;
  return registry;
}

bool AllZero(const uint8_t* bytes, size_t length) {
  return std::all_of(bytes, bytes + length, [](uint8_t b) { return b == 0; });
}

}  // namespace

int FileErrorFromOs(int errno_value) {
  switch (errno_value) {
    case 0:
      return 0;
    case ENOENT:
      return kErrorFileNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
      return kErrorAccessDenied;
    default:
      return 300 + SystemErrorNumber(errno_value);
  }
}

int FileObject::Acquire(const ResolvedName& name, Access access, std::string_view owner,
                        FileObject** out, uint8_t sharing) {
  std::lock_guard lock(g_registry_mutex);
  std::optional<CipherKey> key;
  if (!owner.empty()) key = DeriveCipherKey(owner);

  auto it = Registry().find(name.identity);
  if (it != Registry().end()) {
    FileObject* file = it->second;
    bool same_key =
        key.has_value() == file->key_.has_value() && (!key || key->words == file->key_->words);
    if (!same_key) return kErrorInvalidDataFile;
    if (access != Access::kRead && !file->writable_) {
      if (int e = file->ReopenWritable()) return e;
    }
    ++file->users_;
    *out = file;
    return 0;
  }

  auto* file = new FileObject();
  file->identity_ = name.identity;
  file->path_ = name.path;
  file->key_ = key;
  file->sharing_ = sharing & 0x70;
  file->station_ = uint16_t(std::random_device{}() % kStations);
  // Denying others needs an exclusive lock, and that needs a descriptor open for writing.
  bool denies = file->sharing_ != kShareDenyNone && file->sharing_ != kShareCompatibility;
  OsOpen how = access == Access::kCreate            ? OsOpen::kCreate
               : access == Access::kWrite || denies ? OsOpen::kReadWrite
                                                    : OsOpen::kRead;
  auto fail = [&](int error) {
    delete file;
    return error;
  };
  if (int e = Os().Open(name.path, how, &file->os_)) return fail(FileErrorFromOs(e));
  file->writable_ = how != OsOpen::kRead;
  if (int error = file->TakeShareLocks()) return fail(error);
  if (int error = file->BeginOperation(false)) return fail(error);
  if (int error = file->EndOperation()) return fail(error);
  // An open for writing finishes a commit that another program left open (killed, or
  // still running between its commits).
  if (file->writable_ && !file->AtRest()) {
    if (int error = file->BeginOperation(true)) return fail(error);
    int error = file->CloseCommitArea();
    if (int e = file->EndOperation(); error == 0) error = e;
    if (error) return fail(error);
  }
  file->users_ = 1;
  Registry()[name.identity] = file;
  *out = file;
  return 0;
}

bool FileObject::InUse(const ResolvedName& name) {
  std::lock_guard lock(g_registry_mutex);
  return Registry().count(name.identity) != 0;
}

void FileObject::Release() {
  std::lock_guard lock(g_registry_mutex);
  assert(users_ > 0);
  if (--users_ > 0) return;
  ReleaseKeptLock();
  LeaveTransaction(*this);
  CloseAtRelease();
  Registry().erase(identity_);
  delete this;
}

int FileObject::ReadBlocks(uint64_t offset, uint8_t* buffer, size_t length, size_t* got) {
  if (length % kCipherBlockSize != 0 || offset % kCipherBlockSize != 0)
    InternalError(kLineReadLength);
  if (int e = os_->Read(offset, buffer, length, got)) return FileErrorFromOs(e);
  if (key_ && *got == length) DecipherBlocks(buffer, length, *key_);
  return 0;
}

int FileObject::WriteBlocks(uint64_t offset, uint8_t* buffer, size_t length) {
  if (length % kCipherBlockSize != 0 || offset % kCipherBlockSize != 0)
    InternalError(kLineWriteLength);
  if (key_) EncipherBlocks(buffer, length, *key_);
  int e = os_->Write(offset, buffer, length);
  if (key_) DecipherBlocks(buffer, length, *key_);
  return FileErrorFromOs(e);
}

int FileObject::WriteStored(uint64_t offset, const uint8_t* buffer, size_t length) {
  if (length % kCipherBlockSize != 0 || offset % kCipherBlockSize != 0)
    InternalError(kLineWriteLength);
  return FileErrorFromOs(os_->Write(offset, buffer, length));
}

int FileObject::RefreshHeader(bool* took_over) {
  if (took_over) *took_over = false;
  uint8_t bytes[kHeaderSize];
  size_t got = 0;
  if (int e = os_->Read(0, bytes, kHeaderSize, &got)) return FileErrorFromOs(e);
  // The very bytes this program last found sound there: nothing was committed since, and
  // there is nothing to decipher and check again (most operations end here).
  if (header_loaded_ && got == kHeaderSize && checked_header_valid_ &&
      std::memcmp(bytes, checked_header_.data(), kHeaderSize) == 0)
    return 0;
  checked_header_valid_ = false;
  std::array<uint8_t, kHeaderSize> raw;
  std::memcpy(raw.data(), bytes, kHeaderSize);
  uint64_t file_size = 0;
  if (int e = os_->Size(&file_size)) return FileErrorFromOs(e);
  // A new file, empty or holding only the pages of a first commit that never wrote its
  // header: its first 512 bytes were never written, and neither was the block after
  // them, since that commit wrote its pages past their home. Zeros there with pages
  // after them are a damaged header.
  bool never_written =
      got == 0 || (got == kHeaderSize && AllZero(bytes, kHeaderSize) && NeverWrittenBlock(0));
  if (key_ && got == kHeaderSize) DecipherBlocks(bytes, kHeaderSize, *key_);
  if (never_written) {
    if (!header_loaded_) {
      header_ = Header{};
      disk_header_ = header_;
      committed_header_ = header_;
      header_loaded_ = true;
    }
    return 0;
  }
  Header disk;
  if (got < kHeaderSize || !HeaderFault(bytes, file_size).empty() || !DecodeHeader(bytes, &disk))
    return kErrorInvalidDataFile;
  checked_header_ = raw;
  checked_header_valid_ = true;
  if (header_loaded_ && disk.change_counter <= disk_header_.change_counter) return 0;

  // The cached pages are those of the state this program last read or committed. When
  // offset 0 now names the area of the one commit after that state, that commit changed
  // exactly the pages its area lists, and only they go. After several commits, a closed
  // or abandoned area, an undo that names an older area again under a higher counter, or
  // with changes of this program's own pending, any page may be stale: all go.
  bool one_commit = header_loaded_ && !Dirty() && count_changes_.empty() && !abandoned_area_ &&
                    disk.commit_start != disk.commit_end &&
                    disk.change_counter == disk_header_.change_counter + 1;
  AdoptHeader(disk, one_commit);
  header_loaded_ = true;
  if (took_over) *took_over = true;
  bool area_whole = false;
  int error = ReadCommitArea(disk, file_size, &area_whole);
  if (one_commit) {
    if (error == 0 && area_whole) {
      for (const auto& [block, at] : moved_)
        Erase(block);
    } else {
      DropCache();
    }
  }
  if (error) return error;
  // This program's own second phase wrote the area's pages home: they are read there.
  if (AreaAtHome()) moved_.clear();
  return 0;
}

int FileObject::ReadCommitArea(const Header& disk, uint64_t file_size, bool* whole) {
  *whole = false;
  // An unfinished commit: the copies in the commit area are the current pages.
  bool own_copy = false;
  uint64_t at = disk.commit_start;
  size_t got = 0;
  while (at < disk.commit_end) {
    uint8_t block[kBlockSize];
    if (int error = ReadBlocks(at, block, kBlockSize, &got)) return error;
    if (got < kBlockSize) break;
    uint32_t home = GetLe32(block);
    uint32_t size = GetLe16(block + 4);
    if (size == 0) break;
    if (home == 0) {
      uint8_t copy[kHeaderSize];
      if (int error = ReadBlocks(at, copy, kHeaderSize, &got)) return error;
      Header newer;
      if (got != kHeaderSize || !HeaderFault(copy, file_size).empty()) return kErrorInvalidDataFile;
      if (DecodeHeader(copy, &newer)) {
        // The commit that wrote the area gave its copy the counter it set at offset 0.
        // An undo names an older area again under a higher counter: the counter at
        // offset 0 is the one the next commit counts on from, as other programs have
        // read it there.
        own_copy = newer.change_counter == disk.change_counter;
        newer.commit_start = disk.commit_start;
        newer.commit_end = disk.commit_end;
        newer.change_counter = disk.change_counter;
        header_ = newer;
        committed_header_ = newer;
      }
    } else if (home >= kHeaderSize) {
      moved_[int32_t((home - kHeaderSize) / kBlockSize)] = uint32_t(at);
    }
    at += RoundUpToBlock(size);
  }
  *whole = at == disk.commit_end && own_copy;
  return 0;
}

bool FileObject::NeverWrittenBlock(int32_t block) {
  uint8_t raw[kBlockSize];
  size_t got = 0;
  if (os_->Read(BlockOffset(block), raw, kBlockSize, &got) != 0) return false;
  return AllZero(raw, got);
}

Page& FileObject::Root() {
  if (header_.Empty()) {
    if (header_.change_counter == 0) header_.change_counter = 1;
    header_dirty_ = true;
    header_.root = NewPage(0).block;
  }
  return Load(header_.root);
}

uint64_t FileObject::StoredOffset(int32_t block) const {
  auto moved = moved_.find(block);
  return moved != moved_.end() ? moved->second : BlockOffset(block);
}

Page& FileObject::Load(int32_t block) {
  if (Page* page = Find(block)) {
    page->used = ++use_clock_;
    return *page;
  }
  int size_class = header_.ClassOf(block);
  if (size_class == 0) InternalError(kLinePageOutOfPlace);
  uint64_t offset = StoredOffset(block);
  size_t length = size_t(size_class) * kBlockSize;
  std::vector<uint8_t> stored(length);
  size_t got = 0;
  if (ReadBlocks(offset, stored.data(), length, &got) != 0 || got != length)
    InternalError(kLineShortRead);
  if (GetLe32(stored.data()) != BlockOffset(block)) InternalError(kLinePageOutOfPlace);
  Page& page = Insert(block);
  DecodePage(stored.data(), length, &page);
  Charge(page);
  return page;
}

Page& FileObject::NewPage(uint8_t level) {
  if (!writable_) InternalError(kLineReadOnlyWrite);
  Page& page = Insert(next_provisional_--);
  page.level = level;
  MarkDirty(page);
  return page;
}

void FileObject::MarkDirty(Page& page) {
  if (!writable_) InternalError(kLineReadOnlyWrite);
  touched_.push_back(page.block);  // counted again when the operation ends
  ++tree_version_;
  if (page.dirty) return;  // a dirty page is in `dirty_` under its block number
  page.dirty = true;
  dirty_.insert(page.block);
}

void FileObject::FreePage(Page& page) {
  int32_t block = page.block;
  if (block >= 0 && occupancy_known_) free_[header_.ClassOf(block)].insert(block);
  Erase(block);
}

void FileObject::AdoptHeader(const Header& header, bool keep_pages) {
  ChangesForgotten();
  abandoned_area_ = false;
  ++tree_version_;  // even pages kept may have left the tree (freed by that commit)
  if (!keep_pages) DropCache();
  dirty_.clear();
  header_dirty_ = false;
  moved_.clear();
  occupancy_known_ = false;
  header_ = header;
  disk_header_ = header;
  committed_header_ = header;
}

void FileObject::Rollback() {
  ChangesForgotten();
  DropCache();
  dirty_.clear();
  header_dirty_ = false;
  occupancy_known_ = false;
  header_loaded_ = false;
  if (RefreshHeader() != 0) InternalError(kLineHeaderUnreadable);
}

void FileObject::OnForget(const void* owner, std::function<void()> undo) {
  for (const auto& entry : on_forget_)
    if (entry.first == owner) return;
  on_forget_.emplace_back(owner, std::move(undo));
}

void FileObject::DropOnForget(const void* owner) {
  std::erase_if(on_forget_, [owner](const auto& entry) { return entry.first == owner; });
}

void FileObject::ChangesForgotten() {
  count_changes_.clear();
  auto undo = std::move(on_forget_);
  on_forget_.clear();
  for (auto& entry : undo)
    entry.second();
}

}  // namespace kv::qdb
