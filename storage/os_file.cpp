// The real file system behind the seam: POSIX descriptors, pread/pwrite, fdatasync, and
// open-file-description locks (F_OFD_SETLK / F_OFD_SETLKW / F_OFD_GETLK), which belong
// to the descriptor's open file and not to the process.
#include "storage/os_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace kv {
namespace {

// Owns one descriptor and closes it when destroyed. Every call works at an explicit offset, so
// there is no shared file position between calls.
class PosixFile final : public OsFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  // Repeats pread until `length` bytes arrive or pread answers 0 at end of file, retrying on
  // EINTR. Example: asking 100 bytes where only 60 remain sets `*got` to 60 and returns 0.
  int Read(uint64_t offset, void* buffer, size_t length, size_t* got) override {
    size_t done = 0;
    while (done < length) {
      ssize_t n =
          ::pread(fd_, static_cast<char*>(buffer) + done, length - done, off_t(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      done += size_t(n);
    }
    *got = done;
    return 0;
  }

  // pwrite may write fewer bytes than asked, so the loop resumes after the bytes already written
  // until the whole buffer is out.
  int Write(uint64_t offset, const void* buffer, size_t length) override {
    size_t done = 0;
    while (done < length) {
      ssize_t n = ::pwrite(fd_, static_cast<const char*>(buffer) + done, length - done,
                           off_t(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += size_t(n);
    }
    return 0;
  }

  // fdatasync makes the data durable together with the metadata needed to read it back, such as
  // the size.
  int Flush() override { return ::fdatasync(fd_) == 0 ? 0 : errno; }

  int Size(uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return errno;
    *size = uint64_t(st.st_size);
    return 0;
  }

  int Truncate(uint64_t size) override { return ::ftruncate(fd_, off_t(size)) == 0 ? 0 : errno; }

  // F_OFD locks belong to this descriptor's open file description, so two PosixFile objects on one
  // path conflict even within one process. fcntl may report a conflict with either EACCES or
  // EAGAIN, so both come back as EAGAIN.
  int Lock(uint64_t offset, uint64_t length, bool exclusive, bool wait) override {
    struct flock lock = Range(exclusive ? F_WRLCK : F_RDLCK, offset, length);
    while (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
      if (errno == EINTR) continue;
      return errno == EACCES ? EAGAIN : errno;
    }
    return 0;
  }

  int Unlock(uint64_t offset, uint64_t length) override {
    struct flock lock = Range(F_UNLCK, offset, length);
    return ::fcntl(fd_, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
  }

  // F_OFD_GETLK overwrites `lock` with a conflicting lock, or sets l_type to F_UNLCK when none
  // conflicts. In that case both outputs are 0.
  int Conflict(uint64_t offset, uint64_t length, bool exclusive, uint64_t* at,
               uint64_t* conflict_length) override {
    struct flock lock = Range(exclusive ? F_WRLCK : F_RDLCK, offset, length);
    if (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) return errno;
    *at = lock.l_type == F_UNLCK ? 0 : uint64_t(lock.l_start);
    *conflict_length = lock.l_type == F_UNLCK ? 0 : uint64_t(lock.l_len);
    return 0;
  }

 private:
  // In fcntl, an l_len of 0 covers every byte from `offset` onward, including bytes past the
  // current end of the file.
  static struct flock Range(short type, uint64_t offset, uint64_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(offset);
    lock.l_len = off_t(length);
    return lock;
  }

  int fd_;
};

// Examples: "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// An fsync on the directory makes a new or renamed entry durable. Failures are ignored.
void SyncDirectory(const std::string& path) {
  int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

class PosixFileSystem final : public OsFileSystem {
 public:
  // Opens an existing file first and creates it only on ENOENT. O_EXCL makes a create that loses a
  // race answer EEXIST, and the retry then opens the winner's file. `created` is set only when
  // this call made the file, so only then is the directory synced.
  int Open(const std::string& path, OsOpen how, std::unique_ptr<OsFile>* file) override {
    int flags = O_CLOEXEC | (how == OsOpen::kRead ? O_RDONLY : O_RDWR);
    bool created = false;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == ENOENT && how == OsOpen::kCreate) {
      // Data files hold records: only their owner may read them, whatever the umask.
      fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
      if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), flags);
      created = fd >= 0;
    }
    if (fd < 0) return errno;
    struct stat st;
    // Non-regular files are refused, and a directory answers EISDIR.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
      ::close(fd);
      return error;
    }
    if (created) SyncDirectory(path);
    *file = std::make_unique<PosixFile>(fd);
    return 0;
  }

  // `names` is cleared only after opendir succeeds. The list includes "." and "..".
  int List(const std::string& directory, std::vector<std::string>* names) override {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return errno;
    names->clear();
    while (dirent* entry = ::readdir(dir))
      names->emplace_back(entry->d_name);
    ::closedir(dir);
    return 0;
  }

  // Only the directory goes through realpath, so the file itself need not exist. Example:
  // "/tmp/ln/f" with ln pointing to /data gives "/data/f". A path in the root gives "" + "/f".
  // When realpath fails, the unresolved absolute path is returned.
  std::string Canonical(const std::string& path) override {
    std::string absolute = path;
    if (path.empty() || path[0] != '/') {
      char cwd[PATH_MAX];
      if (::getcwd(cwd, sizeof cwd)) absolute = std::string(cwd) + "/" + path;
    }
    size_t slash = absolute.rfind('/');
    std::string directory = slash == 0 ? "/" : absolute.substr(0, slash);
    char resolved[PATH_MAX];
    if (::realpath(directory.c_str(), resolved)) {
      std::string dir(resolved);
      return (dir == "/" ? "" : dir) + absolute.substr(slash);
    }
    return absolute;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

  int Rename(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return errno;
      // A file system without the no-replace rename: link the new name, drop the old.
      if (::link(from.c_str(), to.c_str()) != 0) return errno;
      if (::unlink(from.c_str()) != 0) return errno;
    }
    SyncDirectory(to);
    return 0;
  }

  int Replace(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    SyncDirectory(to);
    return 0;
  }

  int64_t Now() override {
    time_t now = ::time(nullptr);
    struct tm local;
    ::localtime_r(&now, &local);
    // Adding tm_gmtoff turns UTC seconds into local seconds. Example: at UTC+2, 7200 is added.
    return int64_t(now) + local.tm_gmtoff;
  }

  uint64_t Ticks() override {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds divided by 10,000,000 give hundredths of a second. Example: 1.234 s gives 123.
    return uint64_t(ts.tv_sec) * 100 + uint64_t(ts.tv_nsec) / 10000000;
  }

  void Sleep(uint32_t hundredths) override {
    // Each hundredth of a second is 10 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * hundredths));
  }
};

PosixFileSystem g_real;
// Every engine call goes through g_current, which starts at the real file system.
OsFileSystem* g_current = &g_real;

}  // namespace

OsFileSystem& Os() {
  return *g_current;
}
void SetOs(OsFileSystem* os) {
  // nullptr restores the real file system, so Os() never answers a null.
  g_current = os ? os : &g_real;
}
OsFileSystem& RealOs() {
  return g_real;
}

}  // namespace kv
