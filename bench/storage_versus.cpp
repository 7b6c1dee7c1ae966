// storage_bench's default mode: the engine beside SQLite, each figure a ratio of two
// measurements taken in the same run (absolute rates move from run to run on a shared
// machine; the ratios move much less). See storage_bench.cpp for the list.
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "bench/storage_compare.h"
#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "storage/qdb_table.h"
#include "storage/qdb_transaction.h"
#include "tools/csv.h"

namespace kv::bench {
namespace {

using namespace passwords_field;

// Record i, the same for the engine, SQLite and the CSV files.
struct Values {
  std::string user, service, url, name, password, notes, more;
};

Values ValuesOf(int i) {
  char text[64];
  Values v;
  v.user = "user" + std::to_string(i % 10);
  std::snprintf(text, sizeof text, "service %07d", i);
  v.service = text;
  v.url = "https://www.example" + std::to_string(i) + ".org/login";
  v.name = "login" + std::to_string(i * 7919 % 100003);
  std::snprintf(text, sizeof text, "pw%08x", unsigned(i * 2654435761u));
  v.password = text;
  v.notes = std::string(size_t(i % 5) * 90, 'n');  // 0 to 360 bytes of notes
  v.more = i % 3 ? "" : "more notes";
  return v;
}

void Fill(FileInstance& f, int i) {
  Values v = ValuesOf(i);
  ClearRecord(f);
  SetStringField(f, kUser, v.user);
  SetStringField(f, kService, v.service);
  SetStringField(f, kUrl, v.url);
  SetStringField(f, kName, v.name);
  SetStringField(f, kPassword, v.password);
  SetStringField(f, kConfirmPassword, v.password);
  SetMemo(f, 1, v.notes);
  SetMemo(f, 2, v.more);
}

const char* const kInsert =
    "INSERT INTO passwords(user, service, url, name, password, confirm, notes, more) "
    "VALUES(?,?,?,?,?,?,?,?)";

void Bind(sqlite3_stmt* insert, int i) {
  Values v = ValuesOf(i);
  int column = 1;
  for (const std::string* text :
       {&v.user, &v.service, &v.url, &v.name, &v.password, &v.password, &v.notes, &v.more})
    sqlite3_bind_text(insert, column++, text->c_str(), int(text->size()), SQLITE_TRANSIENT);
}

void Step(sqlite3_stmt* statement, int want) {
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW && want == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE && rc != want) Fail("sqlite step", rc);
  sqlite3_reset(statement);
}

struct Dirs {
  std::string disk, memory;
};

// A fresh `Passwords` file named after `dir`.
struct QdbFile {
  std::string name;
  FileDeclaration declaration = Passwords;
  explicit QdbFile(const std::string& dir) : name(dir + "/Kvora_P") {
    declaration.name = name;
    std::filesystem::remove(name + ".QDB");
    FileInstance f(declaration);
    if (int e = qdb::Create(f)) Fail("CREATE", e);
  }
};

// ---------------------------------------------------------------------------------
// One transaction of 1,000 records, on the disk.

double QdbThousand(const std::string& dir) {
  QdbFile file(dir);
  FileInstance p(file.declaration);
  if (int e = qdb::Open(p, 0x42)) Fail("OPEN", e);
  auto start = Clock::now();
  if (qdb::LockFile(p, 5) || qdb::BeginTransaction(p)) Fail("BEGIN", 0);
  for (int i = 0; i < 1000; ++i) {
    Fill(p, i);
    if (int e = qdb::Add(p)) Fail("ADD", e);
  }
  if (int e = qdb::CommitTransaction(p)) Fail("COMMIT", e);
  if (int e = qdb::UnlockFile(p)) Fail("UNLOCK", e);
  return Seconds(start);
}

double SqliteThousand(const std::string& dir) {
  std::string path = dir + "/bench.sqlite";
  SqliteFresh(path, "WAL");
  Sqlite s(path, "WAL", "FULL");
  sqlite3_stmt* insert = s.Prepare(kInsert);
  auto start = Clock::now();
  s.Exec("BEGIN");
  for (int i = 0; i < 1000; ++i) {
    Bind(insert, i);
    Step(insert, SQLITE_DONE);
  }
  s.Exec("COMMIT");
  double seconds = Seconds(start);
  sqlite3_finalize(insert);
  return seconds;
}

// ---------------------------------------------------------------------------------
// Single records, one commit each, on a memory file system: add n, then read and change
// each, then read and delete each; rates in processor time.

struct Rates {
  double add, change, remove;
};

Rates Best(const Rates& a, const Rates& b) {
  return {std::max(a.add, b.add), std::max(a.change, b.change), std::max(a.remove, b.remove)};
}

// Operations per second of the process's processor time: both sides run in this process
// on a memory file system, where nothing waits for a device, and processor time is not
// taken by the other programs that share the machine, as the clock's time is.
double ProcessSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <typename Body>
double Rate(int n, Body body) {
  double start = ProcessSeconds();
  for (int i = 0; i < n; ++i)
    body(i);
  return n / (ProcessSeconds() - start);
}

Rates QdbSingles(const std::string& dir, int n) {
  QdbFile file(dir);
  FileInstance p(file.declaration);
  if (int e = qdb::Open(p, 0x42)) Fail("OPEN", e);
  Rates rates;
  rates.add = Rate(n, [&](int i) {
    Fill(p, i);
    if (int e = qdb::Add(p)) Fail("ADD", e);
  });
  rates.change = Rate(n, [&](int i) {
    if (int e = qdb::Get(p, uint32_t(i + 1))) Fail("GET", e);
    SetStringField(p, kPassword, "changed" + std::to_string(i));
    SetMemo(p, 2, "changed notes");
    if (int e = qdb::Put(p)) Fail("PUT", e);
  });
  rates.remove = Rate(n, [&](int i) {
    if (int e = qdb::Get(p, uint32_t(i + 1))) Fail("GET", e);
    if (int e = qdb::Delete(p)) Fail("DELETE", e);
  });
  return rates;
}

Rates SqliteSingles(const std::string& dir, int n) {
  std::string path = dir + "/bench.sqlite";
  SqliteFresh(path, "WAL");
  Sqlite s(path, "WAL", "OFF");
  sqlite3_stmt* insert = s.Prepare(kInsert);
  sqlite3_stmt* select = s.Prepare("SELECT * FROM passwords WHERE rowid=?");
  sqlite3_stmt* update = s.Prepare("UPDATE passwords SET password=?, more=? WHERE rowid=?");
  sqlite3_stmt* remove = s.Prepare("DELETE FROM passwords WHERE rowid=?");
  Rates rates;
  rates.add = Rate(n, [&](int i) {
    Bind(insert, i);
    Step(insert, SQLITE_DONE);
  });
  rates.change = Rate(n, [&](int i) {
    sqlite3_bind_int(select, 1, i + 1);
    Step(select, SQLITE_ROW);
    std::string password = "changed" + std::to_string(i);
    sqlite3_bind_text(update, 1, password.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(update, 2, "changed notes", -1, SQLITE_STATIC);
    sqlite3_bind_int(update, 3, i + 1);
    Step(update, SQLITE_DONE);
  });
  rates.remove = Rate(n, [&](int i) {
    sqlite3_bind_int(select, 1, i + 1);
    Step(select, SQLITE_ROW);
    sqlite3_bind_int(remove, 1, i + 1);
    Step(remove, SQLITE_DONE);
  });
  for (sqlite3_stmt* statement : {insert, select, update, remove})
    sqlite3_finalize(statement);
  return rates;
}

// ---------------------------------------------------------------------------------
// kvtool import and export beside the sqlite3 shell.

struct Transfer {
  ChildResult import, export_;
};

std::string WriteCsv(const std::string& dir, int rows) {
  std::string path = dir + "/rows.csv";
  std::ofstream out(path, std::ios::binary);
  out << tool::CsvRecord({"P_:USER", "P_:SERVICE", "P_:URL", "P_:NAME", "P_:PASSWORD",
                          "P_:CONFIRMPASSWORD", "P_:NOTES", "P_:MORENOTES"});
  for (int i = 0; i < rows; ++i) {
    Values v = ValuesOf(i);
    out << tool::CsvRecord(
        {v.user, v.service, v.url, v.name, v.password, v.password, v.notes, v.more});
  }
  if (!out.flush()) Fail("writing " + path, errno);
  return path;
}

void Check(const ChildResult& run, const std::string& what) {
  if (run.status != 0) Fail(what, run.status);
}

Transfer KvtoolTransfer(const std::string& dir, const std::string& csv) {
  std::filesystem::remove(dir + "/Kvora_P.QDB");
  Transfer t;
  t.import = RunProgram({KEYVORA_KVTOOL, "import", "Passwords", csv, "--dir", dir}, "");
  Check(t.import, "kvtool import");
  t.export_ = RunProgram({KEYVORA_KVTOOL, "export", "Passwords", "--dir", dir}, dir + "/out.csv");
  Check(t.export_, "kvtool export");
  return t;
}

Transfer ShellTransfer(const std::string& dir, const std::string& csv) {
  std::string path = dir + "/shell.sqlite";
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    std::filesystem::remove(path + suffix);
  {
    Sqlite s(path, "DELETE", "FULL");
    s.Exec(kSqliteSchema);
  }
  Transfer t;
  t.import = RunProgram({"sqlite3", path, ".import --csv --skip 1 " + csv + " passwords"}, "");
  Check(t.import, "sqlite3 .import");
  t.export_ =
      RunProgram({"sqlite3", "-csv", "-header", path, "SELECT * FROM passwords"}, dir + "/out.csv");
  Check(t.export_, "sqlite3 export");
  return t;
}

// ---------------------------------------------------------------------------------
// One writer (ADD, one commit each) beside reader processes (lookups by the unique key),
// on the disk, against the same writer alone.
//
// The disk's flush rate drifts by a factor of twenty from one second to the next, so the
// writer alone and beside the readers are measured in turns: in each round it commits for
// a short slice with the readers paused and for one with them running, in an order that
// alternates. A paused reader holds no lock: it checks the shared flag between lookups
// and sleeps on it (a futex in the shared page) until the flag or the stop changes. It
// must not poll: on this virtual machine, processes that wake every few hundred
// microseconds keep the processors from idling, and the writer's flushes then end up to
// three times sooner than with nothing else running, which made "alone" faster than
// alone. The share is the median of the rounds' shares.

constexpr int kPreloaded = 2000;
double g_mixed_seconds = 3;

struct ReaderControl {
  std::atomic<int> run{0};  // 1 run, 2 stop; a futex word
  std::atomic<long> lookups{0};
};

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

// Sleeps while `word` holds `value` (shared between processes: no private futex).
void FutexWait(std::atomic<int>& word, int value) {
  ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT, value, nullptr, nullptr, 0);
}
void SetAndWake(std::atomic<int>& word, int value) {
  word = value;
  ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0);
}

struct WriterFigures {
  double alone = 0, beside = 0, share = 0, lookups = 0;
  int rounds = 0;
};

[[noreturn]] void RunReader(const FileDeclaration& declaration, ReaderControl& control) {
  FileInstance p(declaration);
  if (int e = qdb::Open(p, 0x40)) Fail("OPEN", e);
  for (long n = 0; control.run != 2; ++n) {
    if (control.run == 0) {
      FutexWait(control.run, 0);
      continue;
    }
    Fill(p, int(n * 31 % kPreloaded));
    if (qdb::SetFromRecord(p, 0) || qdb::Next(p)) Fail("lookup", 0);
    control.lookups.fetch_add(1, std::memory_order_relaxed);
  }
  std::_Exit(0);
}

WriterFigures QdbWriterBesideReaders(const std::string& dir, int readers) {
  QdbFile file(dir);
  {
    FileInstance p(file.declaration);
    if (qdb::Open(p, 0x42) || qdb::LockFile(p, 5) || qdb::BeginTransaction(p)) Fail("BEGIN", 0);
    for (int i = 0; i < kPreloaded; ++i) {
      Fill(p, i);
      if (int e = qdb::Add(p)) Fail("ADD", e);
    }
    if (qdb::CommitTransaction(p) || qdb::UnlockFile(p)) Fail("COMMIT", 0);
  }
  void* shared = ::mmap(nullptr, sizeof(ReaderControl), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) Fail("mmap", errno);
  auto* control = new (shared) ReaderControl;
  std::vector<pid_t> reader_pids;
  for (int r = 0; r < readers; ++r) {
    pid_t pid = ::fork();
    if (pid == 0) RunReader(file.declaration, *control);
    reader_pids.push_back(pid);
  }

  constexpr double kSlice = 0.25;
  FileInstance p(file.declaration);
  if (int e = qdb::Open(p, 0x42)) Fail("OPEN", e);
  int next = kPreloaded;
  auto commit_for = [&](double seconds) {
    long n = 0;
    auto start = Clock::now();
    double elapsed = 0;
    while ((elapsed = Seconds(start)) < seconds) {
      Fill(p, next++);
      if (int e = qdb::Add(p)) Fail("ADD", e);
      ++n;
    }
    return std::pair{n, elapsed};
  };
  WriterFigures figures;
  long alone_commits = 0, beside_commits = 0;
  double alone_seconds = 0, beside_seconds = 0;
  long lookups = 0;
  std::vector<double> shares;
  int rounds = std::max(1, int(g_mixed_seconds / kSlice + 0.5));
  for (int round = 0; round < rounds; ++round) {
    double rate[2] = {0, 0};  // alone, beside
    for (int k = 0; k < 2; ++k) {
      bool beside = (k + round) % 2 == 1;
      SetAndWake(control->run, beside ? 1 : 0);
      long lookups_before = control->lookups;
      auto [n, seconds] = commit_for(kSlice);
      rate[beside] = n / seconds;
      if (beside) {
        beside_commits += n, beside_seconds += seconds;
        lookups += control->lookups - lookups_before;
      } else {
        alone_commits += n, alone_seconds += seconds;
      }
    }
    if (rate[0] > 0) shares.push_back(rate[1] / rate[0]);
  }
  if (int e = qdb::Close(p)) Fail("CLOSE", e);
  SetAndWake(control->run, 2);
  for (pid_t pid : reader_pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("reader", status);
  }
  ::munmap(shared, sizeof(ReaderControl));
  std::sort(shares.begin(), shares.end());
  figures.rounds = rounds;
  figures.alone = alone_commits / alone_seconds;
  figures.beside = beside_commits / beside_seconds;
  figures.lookups = lookups / beside_seconds;
  figures.share = shares.empty() ? 0 : shares[shares.size() / 2];
  return figures;
}

// ---------------------------------------------------------------------------------

void Row(const char* what, double qdb, double other, const char* unit, double ratio,
         const char* goal) {
  int places = std::strcmp(unit, "s") == 0 ? 3 : 1;
  std::printf("%-44s %11.*f %11.*f %-9s %6.2f  %s\n", what, places, qdb, places, other, unit, ratio,
              goal);
}

}  // namespace

int RunComparison(int argc, char** argv) {
  Dirs dirs{std::filesystem::temp_directory_path() / "keyvora-bench", "/dev/shm/keyvora-bench"};
  int rows = 100000;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--rows")
      rows = std::atoi(argv[i + 1]);
    else if (option == "--disk")
      dirs.disk = argv[i + 1];
    else if (option == "--memory")
      dirs.memory = argv[i + 1];
    else if (option == "--seconds")
      g_mixed_seconds = std::atof(argv[i + 1]);
    else
      Fail("unknown option " + option, 1);
  }
  dirs.disk += "-" + std::to_string(::getpid());
  dirs.memory += "-" + std::to_string(::getpid());
  for (const std::string& dir : {dirs.disk, dirs.memory})
    std::filesystem::create_directories(dir);
  qdb::SetControlFileName(dirs.memory + "/fleetway.tcf");

  std::printf("disk %s, memory %s\n\n", dirs.disk.c_str(), dirs.memory.c_str());
  std::printf("%-44s %11s %11s %-9s %6s  %s\n", "measurement", "QDB", "SQLite", "unit", "ratio",
              "goal");

  // The best of three: the shortest time is the one least disturbed by other work.
  double qdb_thousand = 1e9, sqlite_thousand = 1e9;
  for (int round = 0; round < 3; ++round) {
    qdb_thousand = std::min(qdb_thousand, QdbThousand(dirs.disk));
    sqlite_thousand = std::min(sqlite_thousand, SqliteThousand(dirs.disk));
  }
  Row("1,000-record transaction (SQLite WAL)", qdb_thousand * 1000, sqlite_thousand * 1000, "ms",
      qdb_thousand / sqlite_thousand, "time <= 1.5x");

  constexpr int kSingles = 2000;
  // The best of three rounds taken in turns, as for the transaction: each round lasts a
  // fraction of a second, which another program's burst of work can halve.
  Rates qdb{}, sqlite{};
  for (int round = 0; round < 3; ++round) {
    qdb = Best(qdb, QdbSingles(dirs.memory, kSingles));
    sqlite = Best(sqlite, SqliteSingles(dirs.memory, kSingles));
  }
  Row("in memory: add (SQLite WAL, sync off)", qdb.add, sqlite.add, "/s", qdb.add / sqlite.add,
      "rate >= 0.5x");
  Row("in memory: change (SQLite WAL, sync off)", qdb.change, sqlite.change, "/s",
      qdb.change / sqlite.change, "rate >= 0.5x");
  Row("in memory: delete (SQLite WAL, sync off)", qdb.remove, sqlite.remove, "/s",
      qdb.remove / sqlite.remove, "rate >= 0.5x");

  std::string csv = WriteCsv(dirs.memory, rows);
  Transfer kvtool = KvtoolTransfer(dirs.memory, csv);
  Transfer shell = ShellTransfer(dirs.memory, csv);
  std::string label = std::to_string(rows) + " rows";
  Row(("import " + label + " (sqlite3 shell)").c_str(), kvtool.import.seconds, shell.import.seconds,
      "s", kvtool.import.seconds / shell.import.seconds, "time <= 2x");
  Row(("export " + label + " (sqlite3 shell)").c_str(), kvtool.export_.seconds,
      shell.export_.seconds, "s", kvtool.export_.seconds / shell.export_.seconds, "time <= 2x");
  Row("import: peak memory", kvtool.import.peak_mb, shell.import.peak_mb, "MB",
      kvtool.import.peak_mb / shell.import.peak_mb, "bounded");
  Row("export: peak memory", kvtool.export_.peak_mb, shell.export_.peak_mb, "MB",
      kvtool.export_.peak_mb / shell.export_.peak_mb, "QDB <= 30 MB");

  WriterFigures writer = QdbWriterBesideReaders(dirs.disk, 3);
  std::printf(
      "\n%-44s %11s %11s   (%d rounds of 0.25 s each; the share is their median;\n"
      "%-44s %11s %11s    readers' lookups/s %.0f)\n",
      "QDB on the disk", "beside", "alone", writer.rounds, "", "", "", writer.lookups);
  Row("writer beside 3 reader processes", writer.beside, writer.alone, "commits/s", writer.share,
      "share >= 0.5");

  std::filesystem::remove_all(dirs.disk);
  std::filesystem::remove_all(dirs.memory);
  return 0;
}

}  // namespace kv::bench
