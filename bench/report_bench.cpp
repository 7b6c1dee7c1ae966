// The report engine over the built-in sheet: detail bands laid out into pages written as
// page files (the preview's path), and a page file read back as the preview loads it.
//   build/test/bench/report_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/ui/sample_report.h"
#include "ui/page_file.h"
#include "ui/report.h"

namespace kv {
namespace {

// N detail lines, and a note of 60 words wrapped over 3 inches after every 10th line.
void BM_ReportToPageFiles(benchmark::State& state) {
  testing::PageDirectory pages_dir;
  const int lines = static_cast<int>(state.range(0));
  std::string note;
  for (int i = 0; i < 60; ++i)
    note += "word" + std::to_string(i) + " ";
  int pages = 0;
  for (auto _ : state) {
    PageQueue queue;
    Report report;
    std::string text(60, ' ');
    report.Open(testing::SampleReport(), &queue.queue);
    report.Use(testing::kSampleText, UseRef::String(&text, 60));
    report.Use(testing::kSampleNoteText, UseRef::String(&note, note.size()));
    for (int n = 1; n <= lines; ++n) {
      text = testing::SampleLine(n);
      text.resize(60, ' ');
      report.Print(testing::kSampleLine);
      if (n % 10 == 0) report.Print(testing::kSampleNote);
    }
    report.EndPage();
    pages = report.pages();
    report.Close();
  }
  state.counters["pages"] = pages;
  state.counters["lines/s"] =
      benchmark::Counter(double(lines) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["pages/s"] =
      benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReportToPageFiles)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One full page of 32 lines read back and decoded.
void BM_ReadPageFile(benchmark::State& state) {
  testing::PageDirectory pages_dir;
  PageQueue queue;
  Report report;
  std::string text;
  report.Open(testing::SampleReport(), &queue.queue);
  testing::PrintSamplePages(report, 1, &text);
  report.EndPage();
  std::string path = queue.Names().front();
  for (auto _ : state) {
    PageHeader header;
    PagePicture page;
    if (!ReadPageFile(path, &header, &page)) state.SkipWithError("page file unreadable");
    benchmark::DoNotOptimize(page);
  }
  report.Close();
}
BENCHMARK(BM_ReadPageFile)->UseRealTime();

}  // namespace
}  // namespace kv

BENCHMARK_MAIN();
