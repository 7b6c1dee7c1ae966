// The yardstick side of storage_bench: SQLite with the same record and keys as the
// `Passwords` file, timing helpers, and children run with their peak memory measured.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kv::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

[[noreturn]] void Fail(const std::string& what, int code);

// One database connection; `journal` is the journal mode, `synchronous` FULL or OFF.
struct Sqlite {
  sqlite3* db = nullptr;
  Sqlite(const std::string& path, const char* journal, const char* synchronous);
  ~Sqlite();
  Sqlite(const Sqlite&) = delete;
  Sqlite& operator=(const Sqlite&) = delete;
  void Exec(const std::string& sql);
  sqlite3_stmt* Prepare(const char* sql);
};

// The `Passwords` keys as indexes: (user, service, name) and (user, name, service)
// unique, (user, url, name) and (password, name, service) with duplicates, all ignoring
// letter case as the file's keys do.
extern const char* const kSqliteSchema;
// Removes the database and its journal files, then makes the table and its indexes.
void SqliteFresh(const std::string& path, const char* journal);

// What a child process measured: its result (a count) and its peak resident memory.
struct ChildResult {
  long value = 0;
  double seconds = 0;
  double peak_mb = 0;
  int status = 0;
};
// Runs `body` in a forked child; its return value comes back through a pipe.
ChildResult RunChild(const std::function<long()>& body);
// Runs a program (argv[0] found on PATH when it has no slash) with standard output sent to `out`
// (empty: /dev/null).
ChildResult RunProgram(const std::vector<std::string>& argv, const std::string& out);

// storage_bench's default mode (storage_versus.cpp).
int RunComparison(int argc, char** argv);

}  // namespace kv::bench
