// An in-memory file system behind the operating-system seam, for tests and benchmarks:
// files are byte strings keyed by absolute path; relative paths start at "/". Writes,
// flushes and opens are counted so a test can make the N-th one fail; a power cut can be
// simulated (every later write and flush fails, then Crash() forgets what was never
// flushed), and so can a full disk (from a chosen call on, every write that needs room
// fails with ENOSPC). Byte-range locks conflict between opens as on the real system; a wait on a
// conflicting lock answers EDEADLK, since nothing else could release it. The clock
// stands still unless a test moves it; Sleep moves it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/os_file.h"

namespace kv {

class MemoryOs final : public OsFileSystem {
 public:
  int Open(const std::string& path, OsOpen how, std::unique_ptr<OsFile>* file) override;
  int List(const std::string& directory, std::vector<std::string>* names) override;
  std::string Canonical(const std::string& path) override;
  int Remove(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Replace(const std::string& from, const std::string& to) override;
  int64_t Now() override { return now; }
  uint64_t Ticks() override { return ticks; }
  void Sleep(uint32_t hundredths) override { ticks += hundredths; }

  // The bytes of a file (created empty when missing).
  std::string& Contents(const std::string& path);
  bool Exists(const std::string& path) const { return files_.count(Canonical(path, true)) != 0; }
  // Every file loses what was written to it since its last flush. Needs `track_flushes`
  // set before the files were written (it costs a copy of the file at every flush).
  // `keep_head_writes`: the unflushed writes to a file's first kHeadBytes bytes reached
  // the disk all the same (a disk that reorders writes: the worst case for a header that
  // points at pages written before it).
  void Crash(bool keep_head_writes = false);
  static constexpr uint64_t kHeadBytes = 512;
  bool track_flushes = false;

  int64_t now = 0;
  uint64_t ticks = 0;
  // Counters of calls, and the call number (1-based) that fails with EIO; 0: none.
  uint64_t writes = 0, flushes = 0;
  uint64_t fail_write_at = 0, fail_flush_at = 0;
  // The write-or-flush call number (counted over both, 1-based) from which every write
  // and flush fails with EIO: the power is cut there. 0: never.
  uint64_t cut_at = 0;
  uint64_t writes_and_flushes = 0;
  // The write-or-flush call number (counted over both, 1-based) at which the disk fills
  // up; 0: never. That call fails with ENOSPC, whether a write or a flush (a flush can
  // find no room for what it must place). From then on a write needs room for every byte
  // that was never written (past the file's end, or in a hole that a write past the end
  // left): it keeps the bytes up to the first such one and fails with ENOSPC. Writes over
  // written bytes and flushes succeed. Setting it to 0 frees the disk again.
  uint64_t full_at = 0;
  bool DiskFull() const { return full_at != 0 && writes_and_flushes >= full_at; }

  struct Node {
    std::string live, durable;
    std::vector<bool> backed;  // per 64-byte unit of `live`: written, so it has room
    using Writes = std::vector<std::pair<uint64_t, std::string>>;
    Writes unflushed_head;  // writes to the first kHeadBytes since the last flush
  };
  struct RangeLock {
    const void* owner;
    uint64_t offset, length;
    bool exclusive;
  };
  // Locks held per path (used by the open files).
  std::map<std::string, std::vector<RangeLock>> locks;

 private:
  static std::string Canonical(const std::string& path, bool);
  std::map<std::string, std::shared_ptr<Node>> files_;
};

}  // namespace kv
