// Engine benchmark over a `Passwords` table, in two modes.
//
//   storage_bench [--rows N] [--disk DIR] [--memory DIR]
//       The engine beside SQLite, each figure as a ratio measured in the same run: one
//       transaction of 1,000 records on the disk (SQLite WAL, synchronous=FULL); add,
//       change and delete of single records, one commit each, on a memory file system
//       (SQLite WAL, synchronous=OFF); kvtool import and export of N rows (default
//       100,000) beside the sqlite3 shell, with the peak memory of both; one writer process
//       beside 3 reader processes on the disk, against the writer's rate alone.
//   storage_bench --phases [Google Benchmark options]
//       Add N records with keys and memos, scan each key, look up by unique key, change,
//       delete; each phase as operations per second, and peak_rss_mb the process's peak
//       resident memory so far. Files live in the in-memory file system (the figures are
//       the engine's own cost) except for the `OnDisk` run, which pays for real writes
//       and flushes in $TMPDIR.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/storage_compare.h"
#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "storage/memory_os.h"
#include "storage/qdb_table.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;
using namespace passwords_field;

double PeakRssMb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void FillRecord(FileInstance& f, int i) {
  char text[64];
  ClearRecord(f);
  std::snprintf(text, sizeof text, "user%d", i % 10);
  SetStringField(f, kUser, text);
  std::snprintf(text, sizeof text, "service %07d", i);
  SetStringField(f, kService, text);
  std::snprintf(text, sizeof text, "https://www.example%d.org/login", i);
  SetStringField(f, kUrl, text);
  std::snprintf(text, sizeof text, "login%d", i * 7919 % 100003);
  SetStringField(f, kName, text);
  std::snprintf(text, sizeof text, "pw%08x", unsigned(i * 2654435761u));
  SetStringField(f, kPassword, text);
  SetStringField(f, kConfirmPassword, text);
  SetMemo(f, 1, std::string(size_t(i % 5) * 90, 'n'));  // 0 to 360 bytes of notes
  SetMemo(f, 2, i % 3 ? "" : "more notes");
}

template <typename Body>
double Rate(int n, Body body) {
  auto start = Clock::now();
  body();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return n / seconds;
}

void RunPhases(benchmark::State& state, bool on_disk) {
  int n = int(state.range(0));
  for (auto _ : state) {
    MemoryOs memory;
    std::string dir =
        std::filesystem::temp_directory_path() / ("kvbench" + std::to_string(::getpid()));
    FileDeclaration declaration = Passwords;
    std::string name = on_disk ? dir + "/Kvora_P" : "Kvora_P";
    if (on_disk) {
      std::filesystem::create_directories(dir);
    } else {
      SetOs(&memory);
    }
    declaration.name = name;
    {
      FileInstance f(declaration);
      if (qdb::Create(f) != 0 || qdb::Open(f, 0x42) != 0) state.SkipWithError("open failed");
      state.counters["add_per_s"] = Rate(n, [&] {
        for (int i = 0; i < n; ++i) {
          FillRecord(f, i);
          if (qdb::Add(f) != 0) state.SkipWithError("add failed");
        }
      });
      int entries = 0;
      state.counters["scan_entries_per_s"] = Rate(1,
                                                  [&] {
                                                    for (int key = 0; key < 4; ++key) {
                                                      (void)qdb::Set(f, key);
                                                      while (qdb::Next(f) == 0)
                                                        ++entries;
                                                    }
                                                  }) *
                                             entries;
      state.counters["lookup_per_s"] = Rate(n, [&] {
        for (int i = 0; i < n; ++i) {
          FillRecord(f, (i * 7) % n);
          (void)qdb::SetFromRecord(f, 0);
          if (qdb::Next(f) != 0) state.SkipWithError("lookup failed");
        }
      });
      state.counters["change_per_s"] = Rate(n, [&] {
        for (int i = 1; i <= n; ++i) {
          if (qdb::Get(f, uint32_t(i)) != 0) state.SkipWithError("get failed");
          SetStringField(f, kPassword, "changed");
          SetMemo(f, 2, "changed notes");
          if (qdb::Put(f) != 0) state.SkipWithError("put failed");
        }
      });
      if (!on_disk)
        state.counters["file_mb"] = double(memory.Contents("/Kvora_P.QDB").size()) / 1e6;
      state.counters["delete_per_s"] = Rate(n, [&] {
        for (int i = 1; i <= n; ++i) {
          if (qdb::Get(f, uint32_t(i)) != 0 || qdb::Delete(f) != 0)
            state.SkipWithError("delete failed");
        }
      });
    }
    SetOs(nullptr);
    if (on_disk) std::filesystem::remove_all(dir);
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_PasswordsInMemory(benchmark::State& state) {
  RunPhases(state, false);
}
void BM_PasswordsOnDisk(benchmark::State& state) {
  RunPhases(state, true);
}

BENCHMARK(BM_PasswordsInMemory)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_PasswordsOnDisk)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--phases") {
    argv[1] = argv[0];
    benchmark::Initialize(&--argc, ++argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  return kv::bench::RunComparison(argc, argv);
}
