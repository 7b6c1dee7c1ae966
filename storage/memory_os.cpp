// The in-memory file system; see memory_os.h.
#include "storage/memory_os.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

namespace kv {
namespace {

// Ranges are half-open: (0,10) and (10,5) do not overlap.
bool Overlap(uint64_t a, uint64_t an, uint64_t b, uint64_t bn) {
  return a < b + bn && b < a + an;
}

class MemoryFile final : public OsFile {
 public:
  MemoryFile(MemoryOs* os, std::string path, std::shared_ptr<MemoryOs::Node> node, bool writable)
      : os_(os), path_(std::move(path)), node_(std::move(node)), writable_(writable) {}
  // The length is half the range so that the end sum in Unlock cannot wrap, while it still covers
  // every lock this handle took.
  ~MemoryFile() override { (void)Unlock(0, UINT64_MAX / 2); }

  // Reading at or past the end gives 0 bytes and success; a read crossing the end is short.
  int Read(uint64_t offset, void* buffer, size_t length, size_t* got) override {
    const std::string& bytes = node_->live;
    *got = 0;
    if (offset < bytes.size()) {
      *got = std::min<size_t>(length, bytes.size() - offset);
      std::memcpy(buffer, bytes.data() + offset, *got);
    }
    return 0;
  }
  int Write(uint64_t offset, const void* buffer, size_t length) override {
    if (!writable_) return EBADF;
    bool cut = PowerCut();
    // Each write is counted first, so the write whose count equals `fail_write_at` fails with EIO
    // and writes nothing.
    if (++os_->writes == os_->fail_write_at || cut) return EIO;
    std::string& bytes = node_->live;
    std::vector<bool>& backed = node_->backed;
    size_t room = length;
    // With the disk full, only bytes in 64-byte units already written may land. At offset 100 with
    // length 50, backed units 1 and 2 give room 28 and then 50. If unit 2 is not backed, room
    // stays 28: those bytes are written and ENOSPC comes back.
    if (os_->DiskFull()) {
      room = 0;
      while (room < length && Unit(offset + room) < backed.size() && backed[Unit(offset + room)])
        room = std::min<size_t>(length, (Unit(offset + room) + 1) * kUnit - offset);
    }
    if (bytes.size() < offset + room) bytes.resize(offset + room);
    std::memcpy(bytes.data() + offset, buffer, room);
    // Unflushed writes into the head region are kept, clipped at `kHeadBytes`, so that Crash can
    // replay them.
    if (os_->track_flushes && offset < MemoryOs::kHeadBytes)
      node_->unflushed_head.emplace_back(
          offset, std::string(static_cast<const char*>(buffer),
                              std::min<uint64_t>(room, MemoryOs::kHeadBytes - offset)));
    if (room > 0) {
      if (backed.size() < Unit(offset + room - 1) + 1) backed.resize(Unit(offset + room - 1) + 1);
      for (uint64_t u = Unit(offset); u <= Unit(offset + room - 1); ++u)
        backed[u] = true;
    }
    // The call whose count equals `full_at` reports ENOSPC even though all its bytes were written.
    bool fills = os_->DiskFull() && os_->writes_and_flushes == os_->full_at;
    return room < length || fills ? ENOSPC : 0;
  }
  int Flush() override {
    bool cut = PowerCut();
    if (++os_->flushes == os_->fail_flush_at || cut) return EIO;
    if (os_->DiskFull() && os_->writes_and_flushes == os_->full_at) return ENOSPC;
    // Only a tracked flush moves live bytes into the durable copy that Crash falls back to.
    if (os_->track_flushes) {
      node_->durable = node_->live;
      node_->unflushed_head.clear();
    }
    return 0;
  }
  int Size(uint64_t* size) override {
    *size = node_->live.size();
    return 0;
  }
  int Truncate(uint64_t size) override {
    if (!writable_) return EBADF;
    node_->live.resize(size);
    // The backed units are cut or extended (unbacked) to cover the new size, rounded up to whole
    // units.
    node_->backed.resize((size + kUnit - 1) / kUnit);
    return 0;
  }

  // Never blocks: a conflict gives EDEADLK when waiting is asked for, EAGAIN otherwise. Otherwise
  // this handle's own locks inside the range are dropped first, so relocking a range changes its
  // mode instead of stacking.
  int Lock(uint64_t offset, uint64_t length, bool exclusive, bool wait) override {
    uint64_t at = 0, n = 0;
    (void)Conflict(offset, length, exclusive, &at, &n);
    if (n != 0) return wait ? EDEADLK : EAGAIN;
    (void)Unlock(offset, length);
    os_->locks[path_].push_back({this, offset, length, exclusive});
    return 0;
  }
  int Unlock(uint64_t offset, uint64_t length) override {
    auto& held = os_->locks[path_];
    // Only this handle's locks lying wholly inside the range are removed; a lock partly outside it
    // stays.
    std::erase_if(held, [&](const MemoryOs::RangeLock& l) {
      return l.owner == this && l.offset >= offset && l.offset + l.length <= offset + length;
    });
    return 0;
  }
  int Conflict(uint64_t offset, uint64_t length, bool exclusive, uint64_t* at,
               uint64_t* conflict_length) override {
    *at = *conflict_length = 0;
    for (const MemoryOs::RangeLock& l : os_->locks[path_]) {
      // Another handle's lock conflicts only when it overlaps and at least one side is exclusive;
      // the first conflict found is reported.
      if (l.owner != this && (exclusive || l.exclusive) &&
          Overlap(l.offset, l.length, offset, length)) {
        *at = l.offset;
        *conflict_length = l.length;
        break;
      }
    }
    return 0;
  }

 private:
  static constexpr uint64_t kUnit = 64;
  static uint64_t Unit(uint64_t offset) { return offset / kUnit; }

  // Counts the call (in writes_and_flushes) and says whether the power is cut.
  bool PowerCut() { return ++os_->writes_and_flushes >= os_->cut_at && os_->cut_at != 0; }

  MemoryOs* os_;
  std::string path_;
  std::shared_ptr<MemoryOs::Node> node_;
  bool writable_;
};

}  // namespace

// A leading slash is added when missing; the bool plays no part and no other normalising happens.
std::string MemoryOs::Canonical(const std::string& path, bool) {
  return !path.empty() && path[0] == '/' ? path : "/" + path;
}

std::string MemoryOs::Canonical(const std::string& path) {
  return Canonical(path, true);
}

int MemoryOs::Open(const std::string& path, OsOpen how, std::unique_ptr<OsFile>* file) {
  std::string key = Canonical(path, true);
  auto it = files_.find(key);
  if (it == files_.end()) {
    if (how != OsOpen::kCreate) return ENOENT;
    it = files_.emplace(key, std::make_shared<Node>()).first;
  }
  *file = std::make_unique<MemoryFile>(this, key, it->second, how != OsOpen::kRead);
  return 0;
}

int MemoryOs::List(const std::string& directory, std::vector<std::string>* names) {
  std::string prefix = Canonical(directory, true);
  // Only direct entries are listed: names with no further slash after the directory's prefix.
  if (prefix.back() != '/') prefix += '/';
  names->clear();
  for (const auto& [path, bytes] : files_) {
    if (path.compare(0, prefix.size(), prefix) == 0 &&
        path.find('/', prefix.size()) == std::string::npos)
      names->push_back(path.substr(prefix.size()));
  }
  return 0;
}

int MemoryOs::Remove(const std::string& path) {
  return files_.erase(Canonical(path, true)) ? 0 : ENOENT;
}

int MemoryOs::Rename(const std::string& from, const std::string& to) {
  auto it = files_.find(Canonical(from, true));
  if (it == files_.end()) return ENOENT;
  // An existing target gives EEXIST, and the source keeps its name.
  if (!files_.emplace(Canonical(to, true), it->second).second) return EEXIST;
  files_.erase(it);
  return 0;
}

int MemoryOs::Replace(const std::string& from, const std::string& to) {
  auto it = files_.find(Canonical(from, true));
  if (it == files_.end()) return ENOENT;
  std::shared_ptr<Node> node = it->second;
  files_.erase(it);
  // The target's old node leaves the map, living on only in handles that still hold it.
  files_[Canonical(to, true)] = std::move(node);
  return 0;
}

// Creates an empty file when missing; changes made through the returned bytes pass none of the
// counters.
std::string& MemoryOs::Contents(const std::string& path) {
  auto& slot = files_[Canonical(path, true)];
  if (!slot) slot = std::make_shared<Node>();
  return slot->live;
}

void MemoryOs::Crash(bool keep_head_writes) {
  assert(track_flushes);
  for (auto& [path, node] : files_) {
    // Every file goes back to its last flushed bytes; with `keep_head_writes`, unflushed head
    // writes are replayed in the order they were made.
    node->live = node->durable;
    for (const auto& [offset, bytes] : keep_head_writes ? node->unflushed_head : Node::Writes{}) {
      if (node->live.size() < offset + bytes.size()) node->live.resize(offset + bytes.size());
      node->live.replace(offset, bytes.size(), bytes);
    }
    node->unflushed_head.clear();
    node->backed.resize((node->live.size() + 63) / 64);
  }
  // Clearing `cut_at` turns the power cut off, and counting restarts from zero.
  cut_at = 0;
  writes_and_flushes = 0;
}

}  // namespace kv
