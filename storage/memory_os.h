// An in-memory file system behind the operating-system seam, for tests and benchmarks:
// files are byte strings keyed by absolute path; relative paths start at "/". Writes,
// flushes and opens are counted so a test can make the N-th one fail.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "storage/os_file.h"

namespace kv {

class MemoryOs final : public OsFileSystem {
 public:
  int Open(const std::string& path, OsOpen how, std::unique_ptr<OsFile>* file) override;
  int List(const std::string& directory, std::vector<std::string>* names) override;
  std::string Canonical(const std::string& path) override;
  int Remove(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int64_t Now() override { return now; }

  // The bytes of a file (created empty when missing).
  std::string& Contents(const std::string& path);
  bool Exists(const std::string& path) const { return files_.count(Canonical(path, true)) != 0; }

  int64_t now = 0;
  // Counters of calls, and the call number (1-based) that fails with EIO; 0: none.
  uint64_t writes = 0, flushes = 0;
  uint64_t fail_write_at = 0, fail_flush_at = 0;

 private:
  static std::string Canonical(const std::string& path, bool);
  std::map<std::string, std::shared_ptr<std::string>> files_;
};

}  // namespace kv
