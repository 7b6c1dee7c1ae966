// The operating-system seam of the storage engine: files, directories and the clock go
// through one small interface, so tests can swap in a file system that fails the N-th
// write or flush, or forgets what was never flushed. Results are errno values (0 = done);
// the engine translates them into file error codes.
//
// Byte-range locks belong to the open file (one open-file description): two opens of one
// path conflict even inside one process, and closing one never drops the other's locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class OsFile {
 public:
  virtual ~OsFile() = default;
  // Reads up to `length` bytes at `offset`; `*got` is what was read (short at the end).
  [[nodiscard]] virtual int Read(uint64_t offset, void* buffer, size_t length, size_t* got) = 0;
  [[nodiscard]] virtual int Write(uint64_t offset, const void* buffer, size_t length) = 0;
  [[nodiscard]] virtual int Flush() = 0;
  [[nodiscard]] virtual int Size(uint64_t* size) = 0;
  [[nodiscard]] virtual int Truncate(uint64_t size) = 0;

  // Locks `length` bytes at `offset`, shared or exclusive. Without `wait` a conflicting
  // lock answers EAGAIN at once; with it the call waits until the lock is granted. A
  // lock replaces this file's own earlier lock on the same bytes.
  [[nodiscard]] virtual int Lock(uint64_t offset, uint64_t length, bool exclusive, bool wait) = 0;
  [[nodiscard]] virtual int Unlock(uint64_t offset, uint64_t length) = 0;
  // The range of a lock held through another open that conflicts with the one asked for
  // (`*length` 0 when none does).
  [[nodiscard]] virtual int Conflict(uint64_t offset, uint64_t length, bool exclusive, uint64_t* at,
                                     uint64_t* conflict_length) = 0;
};

enum class OsOpen { kRead, kReadWrite, kCreate };

class OsFileSystem {
 public:
  virtual ~OsFileSystem() = default;
  // kCreate opens for reading and writing and creates the file when it is missing.
  [[nodiscard]] virtual int Open(const std::string& path, OsOpen how,
                                 std::unique_ptr<OsFile>* file) = 0;
  // The names in a directory (for the case-insensitive lookup of file names).
  [[nodiscard]] virtual int List(const std::string& directory, std::vector<std::string>* names) = 0;
  // An absolute path for `path` (relative paths start at the working directory), with
  // symbolic links of existing directories resolved: one text per disk file.
  virtual std::string Canonical(const std::string& path) = 0;
  [[nodiscard]] virtual int Remove(const std::string& path) = 0;
  // Gives a file another name; EEXIST when a file of that name exists already.
  [[nodiscard]] virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Gives a file another name in one step, replacing a file of that name when there is
  // one (rename(2)), then flushes the folder: after a crash the name holds either the old
  // file or the new one, never nothing.
  [[nodiscard]] virtual int Replace(const std::string& from, const std::string& to) = 0;
  // Local time, seconds since 1 January 1970.
  virtual int64_t Now() = 0;
  // A steady clock in hundredths of a second, and a pause of `hundredths`.
  virtual uint64_t Ticks() = 0;
  virtual void Sleep(uint32_t hundredths) = 0;
};

// The file system the engine uses; the real one unless a test installed another.
OsFileSystem& Os();
// Installs `os` (nullptr: the real one again). The caller keeps ownership.
void SetOs(OsFileSystem* os);
OsFileSystem& RealOs();

// The real file system, every call passed on: a test's or a benchmark's file system
// derives from it and overrides only the calls it changes or watches.
class PassToRealOs : public OsFileSystem {
 public:
  int Open(const std::string& path, OsOpen how, std::unique_ptr<OsFile>* file) override {
    return RealOs().Open(path, how, file);
  }
  int List(const std::string& directory, std::vector<std::string>* names) override {
    return RealOs().List(directory, names);
  }
  std::string Canonical(const std::string& path) override { return RealOs().Canonical(path); }
  int Remove(const std::string& path) override { return RealOs().Remove(path); }
  int Rename(const std::string& from, const std::string& to) override {
    return RealOs().Rename(from, to);
  }
  int Replace(const std::string& from, const std::string& to) override {
    return RealOs().Replace(from, to);
  }
  int64_t Now() override { return RealOs().Now(); }
  uint64_t Ticks() override { return RealOs().Ticks(); }
  void Sleep(uint32_t hundredths) override { RealOs().Sleep(hundredths); }
};

}  // namespace kv
