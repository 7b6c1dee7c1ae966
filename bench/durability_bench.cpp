// Durable commits on a real disk, side by side: the QDB engine, SQLite in WAL and in
// DELETE journal mode (both synchronous=FULL), and the raw pwrite+fdatasync rate of the
// same disk as the physical limit. SQLite is linked into this program only, as a
// yardstick.
//
//   durability_bench [directory] [seconds] [single]
//
// Figures: single-record commits per second, the contenders taking turns in short slices
// so that a disk whose speed drifts is the same disk for all of them, and where a QDB
// commit's time goes (writes, flushes, the rest, counted at the engine's operating-system
// seam); one transaction of
// 1,000 records; readers and one writer in separate processes at the same time (lookups/s
// and commits/s). `single` stops after the single-record commits.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "storage/os_file.h"
#include "storage/qdb_table.h"
#include "storage/qdb_transaction.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string g_dir;
double g_seconds = 3;

void Fail(const char* what, int code) {
  std::fprintf(stderr, "%s failed: %d\n", what, code);
  std::exit(1);
}

// ---------------------------------------------------------------------------------
// The physical limit: a 4 KB pwrite followed by fdatasync, over 16 blocks in turn.

class RawFile {
 public:
  RawFile() : path_(g_dir + "/raw.bin"), block_(4096, 'x') {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd_ < 0) Fail("open", errno);
  }
  ~RawFile() {
    ::close(fd_);
    std::filesystem::remove(path_);
  }
  void Commit() {
    if (::pwrite(fd_, block_.data(), block_.size(), off_t(n_++ % 16) * 4096) < 0)
      Fail("pwrite", errno);
    if (::fdatasync(fd_) != 0) Fail("fdatasync", errno);
  }

 private:
  std::string path_;
  std::vector<char> block_;
  int fd_ = -1;
  long n_ = 0;
};

// ---------------------------------------------------------------------------------
// The real file system, timing the writes and flushes that go through it.

struct IoProfile {
  long writes = 0, flushes = 0, locks = 0;
  uint64_t bytes = 0;
  double write_seconds = 0, flush_seconds = 0, lock_seconds = 0;  // locks: taken or waited for
};

class ProfiledFile final : public OsFile {
 public:
  ProfiledFile(std::unique_ptr<OsFile> file, IoProfile* profile)
      : file_(std::move(file)), profile_(profile) {}
  int Read(uint64_t offset, void* buffer, size_t length, size_t* got) override {
    return file_->Read(offset, buffer, length, got);
  }
  int Write(uint64_t offset, const void* buffer, size_t length) override {
    auto start = Clock::now();
    int e = file_->Write(offset, buffer, length);
    profile_->write_seconds += Seconds(start);
    profile_->writes += 1;
    profile_->bytes += length;
    return e;
  }
  int Flush() override {
    auto start = Clock::now();
    int e = file_->Flush();
    profile_->flush_seconds += Seconds(start);
    profile_->flushes += 1;
    return e;
  }
  int Size(uint64_t* size) override { return file_->Size(size); }
  int Truncate(uint64_t size) override { return file_->Truncate(size); }
  int Lock(uint64_t offset, uint64_t length, bool exclusive, bool wait) override {
    auto start = Clock::now();
    int e = file_->Lock(offset, length, exclusive, wait);
    profile_->lock_seconds += Seconds(start);
    profile_->locks += 1;
    return e;
  }
  int Unlock(uint64_t offset, uint64_t length) override { return file_->Unlock(offset, length); }
  int Conflict(uint64_t offset, uint64_t length, bool exclusive, uint64_t* at,
               uint64_t* conflict_length) override {
    return file_->Conflict(offset, length, exclusive, at, conflict_length);
  }

 private:
  std::unique_ptr<OsFile> file_;
  IoProfile* profile_;
};

class ProfiledOs final : public PassToRealOs {
 public:
  IoProfile profile;
  int Open(const std::string& path, OsOpen how, std::unique_ptr<OsFile>* file) override {
    std::unique_ptr<OsFile> real;
    int e = RealOs().Open(path, how, &real);
    if (e == 0) *file = std::make_unique<ProfiledFile>(std::move(real), &profile);
    return e;
  }
};

// ---------------------------------------------------------------------------------
// QDB

struct QdbFiles {
  std::string users_name, passwords_name;
  FileDeclaration users = Users, passwords = Passwords;
  QdbFiles() {
    users_name = g_dir + "/Kvora_U";
    passwords_name = g_dir + "/Kvora_P";
    users.name = users_name;
    passwords.name = passwords_name;
  }
  void Fresh() {
    std::filesystem::remove(users_name + ".QDB");
    std::filesystem::remove(passwords_name + ".QDB");
    std::filesystem::remove(g_dir + "/fleetway.tcf");
    FileInstance u(users), p(passwords);
    if (int e = qdb::Create(u)) Fail("CREATE", e);
    if (int e = qdb::Create(p)) Fail("CREATE", e);
  }
};

void FillPassword(FileInstance& p, int i, const char* user = "ann") {
  ClearRecord(p);
  SetStringField(p, passwords_field::kUser, user);
  SetStringField(p, passwords_field::kService, "service " + std::to_string(i));
  SetStringField(p, passwords_field::kUrl, "https://example.org/" + std::to_string(i));
  SetStringField(p, passwords_field::kName, "name" + std::to_string(i % 97));
  SetStringField(p, passwords_field::kPassword, "pw" + std::to_string(i * 7919));
  SetMemo(p, 1, "notes for record " + std::to_string(i));
}

// The Passwords file opened through the profiled file system: one ADD, one commit.
class QdbSingleCommitter {
 public:
  explicit QdbSingleCommitter(QdbFiles& files) : file_(files.passwords) {
    files.Fresh();
    SetOs(&os_);
    if (int e = qdb::Open(file_, 0x42)) Fail("OPEN", e);
    os_.profile = {};
  }
  ~QdbSingleCommitter() {
    if (int e = qdb::Close(file_)) Fail("CLOSE", e);
    SetOs(nullptr);
  }
  void Commit() {
    FillPassword(file_, n_++);
    if (int e = qdb::Add(file_)) Fail("ADD", e);
  }
  const IoProfile& Profile() const { return os_.profile; }

 private:
  ProfiledOs os_;
  FileInstance file_;
  int n_ = 0;
};

double QdbTwoFileCommits(QdbFiles& files) {
  files.Fresh();
  FileInstance u(files.users), p(files.passwords);
  if (qdb::Open(u, 0x42) || qdb::Open(p, 0x42)) Fail("OPEN", 0);
  int n = 0;
  auto start = Clock::now();
  while (Seconds(start) < g_seconds) {
    std::string name = "user" + std::to_string(n);
    if (qdb::LockFile(u, 5) || qdb::LockFile(p, 5)) Fail("LOCK", 0);
    if (qdb::BeginTransaction(u) || qdb::BeginTransaction(p)) Fail("BEGIN", 0);
    ClearRecord(u);
    SetStringField(u, users_field::kName, name);
    if (int e = qdb::Add(u)) Fail("ADD", e);
    FillPassword(p, n, name.c_str());
    if (int e = qdb::Add(p)) Fail("ADD", e);
    if (int e = qdb::CommitTransaction(u)) Fail("COMMIT", e);
    if (qdb::UnlockFile(u) || qdb::UnlockFile(p)) Fail("UNLOCK", 0);
    ++n;
  }
  return n / Seconds(start);
}

double QdbThousandInOne(QdbFiles& files) {
  files.Fresh();
  FileInstance p(files.passwords);
  if (int e = qdb::Open(p, 0x42)) Fail("OPEN", e);
  auto start = Clock::now();
  if (qdb::LockFile(p, 5) || qdb::BeginTransaction(p)) Fail("BEGIN", 0);
  for (int i = 0; i < 1000; ++i) {
    FillPassword(p, i);
    if (int e = qdb::Add(p)) Fail("ADD", e);
  }
  if (int e = qdb::CommitTransaction(p)) Fail("COMMIT", e);
  if (int e = qdb::UnlockFile(p)) Fail("UNLOCK", e);
  return Seconds(start);
}

// ---------------------------------------------------------------------------------
// SQLite

struct Sqlite {
  sqlite3* db = nullptr;
  explicit Sqlite(const std::string& path, const char* journal) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("sqlite3_open", 0);
    sqlite3_busy_timeout(db, 10000);
    Exec(std::string("PRAGMA journal_mode=") + journal);
    Exec("PRAGMA synchronous=FULL");
  }
  ~Sqlite() { sqlite3_close(db); }
  void Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql.c_str(), message ? message : "?");
      std::exit(1);
    }
  }
};

// The same record and keys as the Passwords file: three unique or duplicate indexes
// over (user, service, name), (user, name, service), (user, url, name), one over
// (password, name, service).
void SqliteSchema(Sqlite& s) {
  s.Exec(
      "CREATE TABLE IF NOT EXISTS passwords(user TEXT, service TEXT, url TEXT, name TEXT, "
      "password TEXT, confirm TEXT, notes TEXT, more TEXT)");
  s.Exec("CREATE UNIQUE INDEX IF NOT EXISTS k1 ON passwords(user, service, name)");
  s.Exec("CREATE UNIQUE INDEX IF NOT EXISTS k2 ON passwords(user, name, service)");
  s.Exec("CREATE INDEX IF NOT EXISTS k3 ON passwords(user, url, name)");
  s.Exec("CREATE INDEX IF NOT EXISTS k4 ON passwords(password, name, service)");
}

std::string SqlitePath(const char* journal) {
  return g_dir + "/bench-" + journal + ".sqlite";
}

void SqliteFresh(const char* journal) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    std::filesystem::remove(SqlitePath(journal) + suffix);
  Sqlite s(SqlitePath(journal), journal);
  SqliteSchema(s);
}

void SqliteInsert(sqlite3_stmt* insert, int i) {
  std::string service = "service " + std::to_string(i);
  std::string url = "https://example.org/" + std::to_string(i);
  std::string name = "name" + std::to_string(i % 97);
  std::string password = "pw" + std::to_string(i * 7919);
  std::string notes = "notes for record " + std::to_string(i);
  sqlite3_bind_text(insert, 1, "ann", -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 2, service.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 3, url.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 5, password.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 6, notes.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(insert) != SQLITE_DONE) Fail("sqlite insert", 0);
  sqlite3_reset(insert);
}

const char* kInsert =
    "INSERT INTO passwords(user, service, url, name, password, notes) VALUES(?,?,?,?,?,?)";

// An open SQLite database in the given journal mode: one INSERT, one commit.
class SqliteSingleCommitter {
 public:
  explicit SqliteSingleCommitter(const char* journal) {
    SqliteFresh(journal);
    db_ = std::make_unique<Sqlite>(SqlitePath(journal), journal);
    sqlite3_prepare_v2(db_->db, kInsert, -1, &insert_, nullptr);
  }
  ~SqliteSingleCommitter() { sqlite3_finalize(insert_); }
  void Commit() { SqliteInsert(insert_, n_++); }

 private:
  std::unique_ptr<Sqlite> db_;
  sqlite3_stmt* insert_ = nullptr;
  int n_ = 0;
};

double SqliteThousandInOne(const char* journal) {
  SqliteFresh(journal);
  Sqlite s(SqlitePath(journal), journal);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(s.db, kInsert, -1, &insert, nullptr);
  auto start = Clock::now();
  s.Exec("BEGIN");
  for (int i = 0; i < 1000; ++i)
    SqliteInsert(insert, i);
  s.Exec("COMMIT");
  double seconds = Seconds(start);
  sqlite3_finalize(insert);
  return seconds;
}

// ---------------------------------------------------------------------------------
// Readers and a writer in separate processes.

struct Mixed {
  double lookups_per_second;
  double commits_per_second;
};

// Starts `readers` processes running `read` and one running `write`, each for the set
// time; each reports how many operations it did through a pipe.
Mixed RunMixed(int readers, const std::function<long()>& read, const std::function<long()>& write) {
  int fds[2];
  if (::pipe(fds) != 0) Fail("pipe", errno);
  std::vector<pid_t> children;
  std::fflush(stdout);  // or a child that prints repeats what is buffered
  for (int r = 0; r <= readers; ++r) {
    pid_t pid = ::fork();
    if (pid == 0) {
      long n = r < readers ? read() : -write() - 1;
      (void)!::write(fds[1], &n, sizeof n);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children)
    ::waitpid(pid, nullptr, 0);
  ::close(fds[1]);
  long total_reads = 0, writes = 0, n;
  while (::read(fds[0], &n, sizeof n) == sizeof n) {
    if (n < 0)
      writes = -n - 1;
    else
      total_reads += n;
  }
  ::close(fds[0]);
  return {total_reads / g_seconds, writes / g_seconds};
}

constexpr int kPreloaded = 2000;

Mixed QdbMixed(QdbFiles& files, int readers) {
  files.Fresh();
  {
    FileInstance p(files.passwords);
    if (qdb::Open(p, 0x42) || qdb::LockFile(p, 5) || qdb::BeginTransaction(p)) Fail("BEGIN", 0);
    for (int i = 0; i < kPreloaded; ++i) {
      FillPassword(p, i);
      if (int e = qdb::Add(p)) Fail("ADD", e);
    }
    if (qdb::CommitTransaction(p) || qdb::UnlockFile(p)) Fail("COMMIT", 0);
  }
  auto read = [&]() -> long {
    FileInstance p(files.passwords);
    if (int e = qdb::Open(p, 0x40)) Fail("OPEN", e);
    long n = 0;
    auto start = Clock::now();
    while (Seconds(start) < g_seconds) {
      FillPassword(p, int(n * 31 % kPreloaded));
      if (qdb::SetFromRecord(p, 0) || qdb::Next(p)) Fail("lookup", 0);
      ++n;
    }
    return n;
  };
  // The writer's commits are profiled at the engine's operating-system seam: what it waits
  // for beside the readers.
  auto write = [&]() -> long {
    ProfiledOs os;
    SetOs(&os);
    FileInstance p(files.passwords);
    if (int e = qdb::Open(p, 0x42)) Fail("OPEN", e);
    os.profile = {};
    long n = 0;
    auto start = Clock::now();
    while (Seconds(start) < g_seconds) {
      FillPassword(p, kPreloaded + int(n++));
      if (int e = qdb::Add(p)) Fail("ADD", e);
    }
    double ms = 1000 * Seconds(start) / double(n);
    const IoProfile& io = os.profile;
    std::printf(
        "QDB writer beside the readers, ms per commit: %.2f in all; flushes %.2f, "
        "locks (%.1f calls) %.2f, writes %.2f, the rest %.2f\n",
        ms, 1000 * io.flush_seconds / double(n), double(io.locks) / double(n),
        1000 * io.lock_seconds / double(n), 1000 * io.write_seconds / double(n),
        ms - 1000 * (io.flush_seconds + io.lock_seconds + io.write_seconds) / double(n));
    std::fflush(stdout);
    return n;
  };
  return RunMixed(readers, read, write);
}

Mixed SqliteMixed(const char* journal, int readers) {
  SqliteFresh(journal);
  {
    Sqlite s(SqlitePath(journal), journal);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(s.db, kInsert, -1, &insert, nullptr);
    s.Exec("BEGIN");
    for (int i = 0; i < kPreloaded; ++i)
      SqliteInsert(insert, i);
    s.Exec("COMMIT");
    sqlite3_finalize(insert);
  }
  auto read = [&]() -> long {
    Sqlite s(SqlitePath(journal), journal);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(s.db, "SELECT * FROM passwords WHERE user=? AND service=? AND name=?", -1,
                       &select, nullptr);
    long n = 0;
    auto start = Clock::now();
    while (Seconds(start) < g_seconds) {
      int i = int(n * 31 % kPreloaded);
      std::string service = "service " + std::to_string(i);
      std::string name = "name" + std::to_string(i % 97);
      sqlite3_bind_text(select, 1, "ann", -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(select, 2, service.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(select, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      int rc;
      while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) Fail("sqlite select", rc);
      sqlite3_reset(select);
      ++n;
    }
    sqlite3_finalize(select);
    return n;
  };
  auto write = [&]() -> long {
    Sqlite s(SqlitePath(journal), journal);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(s.db, kInsert, -1, &insert, nullptr);
    long n = 0;
    auto start = Clock::now();
    while (Seconds(start) < g_seconds)
      SqliteInsert(insert, kPreloaded + int(n++));
    sqlite3_finalize(insert);
    return n;
  };
  return RunMixed(readers, read, write);
}

// ---------------------------------------------------------------------------------
// Single-record commits, interleaved.
//
// This machine's disk changes its flush rate by a factor of twenty from one second to
// the next, so measurements taken one after the other compare different disks. The
// contenders take turns instead: in each round every one commits for a short slice, in
// an order that rotates from round to round, and each round gives its own ratios. The
// figures are the medians of those ratios over all rounds.

struct Contender {
  const char* what;
  std::function<void()> commit;
  long commits = 0;
  double seconds = 0;
  std::vector<double> rates;  // one per round
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median over the rounds of contender a's rate divided by contender b's.
double MedianRatio(const Contender& a, const Contender& b) {
  std::vector<double> ratios;
  for (size_t r = 0; r < a.rates.size(); ++r)
    if (b.rates[r] > 0) ratios.push_back(a.rates[r] / b.rates[r]);
  return ratios.empty() ? 0 : Median(ratios);
}

void Interleave(std::vector<Contender>& contenders, double slice_seconds) {
  int rounds = std::max(1, int(g_seconds / slice_seconds + 0.5));
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < contenders.size(); ++k) {
      Contender& c = contenders[(k + round) % contenders.size()];
      long n = 0;
      auto start = Clock::now();
      double seconds = 0;
      while ((seconds = Seconds(start)) < slice_seconds) {
        c.commit();
        ++n;
      }
      c.commits += n;
      c.seconds += seconds;
      c.rates.push_back(n / seconds);
    }
  }
}

void SingleCommitFigures(QdbFiles& files) {
  constexpr double kSlice = 0.25;
  RawFile raw;
  QdbSingleCommitter qdb(files);
  SqliteSingleCommitter wal("WAL"), del("DELETE");
  std::vector<Contender> contenders = {
      {"raw pwrite 4 KB + fdatasync", [&] { raw.Commit(); }},
      {"QDB (ADD, two-phase commit)", [&] { qdb.Commit(); }},
      {"SQLite WAL, synchronous=FULL", [&] { wal.Commit(); }},
      {"SQLite DELETE, synchronous=FULL", [&] { del.Commit(); }},
  };
  Interleave(contenders, kSlice);
  const Contender& r = contenders[0];
  const Contender& q = contenders[1];
  std::printf(
      "%zu rounds of %.2f s each, the order rotating; rates over all rounds, ratios the "
      "median of the rounds' ratios\n",
      r.rates.size(), kSlice);
  for (const Contender& c : contenders) {
    auto [low, high] = std::minmax_element(c.rates.begin(), c.rates.end());
    std::printf("%-34s %8.0f /s (rounds %.0f-%.0f)  %5.2f of raw  QDB/this %5.2f\n", c.what,
                c.commits / c.seconds, *low, *high, MedianRatio(c, r), MedianRatio(q, c));
  }
  // Each round's rates, in the order above: they show how far the disk drifted.
  std::printf("rounds, commits/s (raw, QDB, WAL, DELETE):");
  for (size_t i = 0; i < r.rates.size(); ++i) {
    std::printf("%s", i % 4 ? "  |" : "\n ");
    for (const Contender& c : contenders)
      std::printf(" %5.0f", c.rates[i]);
  }
  std::printf("\n");
  const IoProfile& io = qdb.Profile();
  std::printf("%-34s %8.2f writes %6.2f flushes %6.0f bytes per commit\n", "QDB commit profile",
              double(io.writes) / q.commits, double(io.flushes) / q.commits,
              double(io.bytes) / q.commits);
  std::printf("%-34s %8.3f ms a commit, of which flushes %.3f ms\n", "QDB commit alone",
              1000 * q.seconds / double(q.commits), 1000 * io.flush_seconds / double(q.commits));
  std::printf("%-34s flushes %4.1f %%, writes %4.1f %%, the rest %4.1f %%\n", "QDB commit time",
              100 * io.flush_seconds / q.seconds, 100 * io.write_seconds / q.seconds,
              100 * (q.seconds - io.flush_seconds - io.write_seconds) / q.seconds);
  // Two flushes are the least a commit that must survive a power cut needs here (pages,
  // then the header that names them): half the raw rate is the ceiling.
  double of_raw = MedianRatio(q, r);
  std::printf(
      "QDB single-record commits: %.2f of raw (%.0f %% of the two-flush ceiling), "
      "%.2f x SQLite WAL, %.2f x SQLite DELETE\n",
      of_raw, 100 * of_raw / 0.5, MedianRatio(q, contenders[2]), MedianRatio(q, contenders[3]));
}

int Main(int argc, char** argv) {
  g_dir = argc > 1 ? argv[1] : "/tmp/keyvora-bench";
  if (argc > 2) g_seconds = std::atof(argv[2]);
  bool single_only = argc > 3 && std::string(argv[3]) == "single";
  std::filesystem::create_directories(g_dir);
  qdb::SetControlFileName(g_dir + "/fleetway.tcf");
  QdbFiles files;

  std::printf("directory %s, %.0f s per measurement\n\n", g_dir.c_str(), g_seconds);
  std::printf("Durable single-record commits\n");
  SingleCommitFigures(files);
  if (single_only) return 0;
  std::printf("%-42s %10.0f /s\n", "QDB transaction over two files", QdbTwoFileCommits(files));

  struct Row {
    const char* what;
    double value;
  };
  std::printf("\nOne transaction of 1,000 records\n");
  std::vector<Row> bulk = {
      {"QDB", QdbThousandInOne(files)},
      {"SQLite WAL", SqliteThousandInOne("WAL")},
      {"SQLite DELETE", SqliteThousandInOne("DELETE")},
  };
  for (const Row& row : bulk)
    std::printf("%-42s %10.1f ms  QDB/this %5.2f\n", row.what, row.value * 1000,
                row.value / bulk[0].value);

  constexpr int kReaders = 3;
  std::printf("\n%d reader processes (lookups by unique key) and 1 writer process (ADD)\n",
              kReaders);
  struct MixedRow {
    const char* what;
    Mixed value;
  };
  std::vector<MixedRow> mixed = {
      {"QDB", QdbMixed(files, kReaders)},
      {"SQLite WAL", SqliteMixed("WAL", kReaders)},
      {"SQLite DELETE", SqliteMixed("DELETE", kReaders)},
  };
  for (const MixedRow& row : mixed)
    std::printf("%-42s %10.0f lookups/s %8.0f commits/s\n", row.what, row.value.lookups_per_second,
                row.value.commits_per_second);
  return 0;
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  return kv::Main(argc, argv);
}
