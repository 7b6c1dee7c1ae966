// The in-memory file system; see memory_os.h.
#include "storage/memory_os.h"

#include <cerrno>
#include <cstring>

namespace kv {
namespace {

class MemoryFile final : public OsFile {
 public:
  MemoryFile(MemoryOs* os, std::shared_ptr<std::string> bytes, bool writable)
      : os_(os), bytes_(std::move(bytes)), writable_(writable) {}

  int Read(uint64_t offset, void* buffer, size_t length, size_t* got) override {
    *got = 0;
    if (offset < bytes_->size()) {
      *got = std::min<size_t>(length, bytes_->size() - offset);
      std::memcpy(buffer, bytes_->data() + offset, *got);
    }
    return 0;
  }
  int Write(uint64_t offset, const void* buffer, size_t length) override {
    if (!writable_) return EBADF;
    if (++os_->writes == os_->fail_write_at) return EIO;
    if (bytes_->size() < offset + length) bytes_->resize(offset + length);
    std::memcpy(bytes_->data() + offset, buffer, length);
    return 0;
  }
  int Flush() override { return ++os_->flushes == os_->fail_flush_at ? EIO : 0; }
  int Size(uint64_t* size) override {
    *size = bytes_->size();
    return 0;
  }
  int Truncate(uint64_t size) override {
    if (!writable_) return EBADF;
    bytes_->resize(size);
    return 0;
  }

 private:
  MemoryOs* os_;
  std::shared_ptr<std::string> bytes_;
  bool writable_;
};

}  // namespace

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
    it = files_.emplace(key, std::make_shared<std::string>()).first;
  }
  *file = std::make_unique<MemoryFile>(this, it->second, how != OsOpen::kRead);
  return 0;
}

int MemoryOs::List(const std::string& directory, std::vector<std::string>* names) {
  std::string prefix = Canonical(directory, true);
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
  if (!files_.emplace(Canonical(to, true), it->second).second) return EEXIST;
  files_.erase(it);
  return 0;
}

std::string& MemoryOs::Contents(const std::string& path) {
  auto& slot = files_[Canonical(path, true)];
  if (!slot) slot = std::make_shared<std::string>();
  return *slot;
}

}  // namespace kv
