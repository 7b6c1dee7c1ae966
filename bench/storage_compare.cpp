// The yardstick side of storage_bench; see storage_compare.h.
#include "bench/storage_compare.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kv::bench {

// Prints the step and its code to standard error and ends the process with status 1, so every
// caller may treat a failure as not returning; callers without an error number pass 0.
void Fail(const std::string& what, int code) {
  std::fprintf(stderr, "%s failed: %d\n", what.c_str(), code);
  std::exit(1);
}

// Any failure to open ends the process; the busy timeout lets a locked database be retried for up
// to ten seconds before a statement reports SQLITE_BUSY.
Sqlite::Sqlite(const std::string& path, const char* journal, const char* synchronous) {
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("sqlite3_open " + path, 0);
  sqlite3_busy_timeout(db, 10000);
  Exec(std::string("PRAGMA journal_mode=") + journal);
  Exec(std::string("PRAGMA synchronous=") + synchronous);
}

Sqlite::~Sqlite() {
  sqlite3_close(db);
}

void Sqlite::Exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
    Fail(sql + ": " + (message ? message : "?"), 0);
}

sqlite3_stmt* Sqlite::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
    Fail(std::string("prepare ") + sql, 0);
  return statement;
}

const char* const kSqliteSchema =
    "CREATE TABLE passwords(user TEXT, service TEXT, url TEXT, name TEXT, password TEXT, "
    "confirm TEXT, notes TEXT, more TEXT);\n"
    "CREATE UNIQUE INDEX k1 ON passwords(user COLLATE NOCASE, service COLLATE NOCASE, "
    "name COLLATE NOCASE);\n"
    "CREATE UNIQUE INDEX k2 ON passwords(user COLLATE NOCASE, name COLLATE NOCASE, "
    "service COLLATE NOCASE);\n"
    "CREATE INDEX k3 ON passwords(user COLLATE NOCASE, url COLLATE NOCASE, name COLLATE NOCASE);\n"
    "CREATE INDEX k4 ON passwords(password COLLATE NOCASE, name COLLATE NOCASE, "
    "service COLLATE NOCASE);\n";

// Deleting the WAL, shared-memory and rollback journal files as well keeps a previous run's
// leftovers from being replayed into the new database; the connection closes when `s` leaves
// scope.
void SqliteFresh(const std::string& path, const char* journal) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    std::filesystem::remove(path + suffix);
  Sqlite s(path, journal, "FULL");
  s.Exec(kSqliteSchema);
}

namespace {

// wait4 both reaps the child and returns its resource usage; Linux reports ru_maxrss in kilobytes,
// so 51200 becomes 50 MB. A child killed by signal 9 is reported as status 137.
ChildResult Wait(pid_t pid, int read_fd, Clock::time_point start) {
  ChildResult result;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) < 0) Fail("wait4", errno);
  result.seconds = Seconds(start);
  result.peak_mb = double(usage.ru_maxrss) / 1024.0;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (read_fd >= 0) {
    // A short read means the child ended before writing its count, so the value becomes -1.
    if (::read(read_fd, &result.value, sizeof result.value) != sizeof result.value)
      result.value = -1;
    ::close(read_fd);
  }
  return result;
}

}  // namespace

// The pipe must exist before the fork so both processes share it. The parent closes its write end,
// so a child that dies without writing gives end-of-file instead of a read that blocks.
ChildResult RunChild(const std::function<long()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) Fail("pipe", errno);
  auto start = Clock::now();
  pid_t pid = ::fork();
  if (pid < 0) Fail("fork", errno);
  if (pid == 0) {
    ::close(fds[0]);
    long n = body();
    (void)!::write(fds[1], &n, sizeof n);
    ::_exit(0);
  }
  ::close(fds[1]);
  return Wait(pid, fds[0], start);
}

ChildResult RunProgram(const std::vector<std::string>& argv, const std::string& out) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = ::fork();
  if (pid < 0) Fail("fork", errno);
  if (pid == 0) {
    // On any open, dup2 or exec failure the child exits with 127, which Wait passes back as the
    // status.
    int fd = ::open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(127);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return Wait(pid, -1, start);
}

}  // namespace kv::bench
