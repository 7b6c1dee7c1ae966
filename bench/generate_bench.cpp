// The clipboard filter over its full 10,000-character work string, and the password
// generator's word draw over the word list the build ships (250 record fetches at most).
//   build/test/bench/generate_bench
#include <benchmark/benchmark.h>

#include <string>

#include "app/clipboard.h"
#include "app/generate_password.h"
#include "app/word_list.h"
#include "runtime/errors.h"
#include "runtime/random.h"
#include "storage/file_access.h"

namespace kv {
namespace {

// Worst case for deleting in place: every other character goes.
void BM_FilterClipText(benchmark::State& state) {
  std::string text;
  for (size_t i = 0; text.size() < kClipWorkSize; ++i)
    text += i % 2 ? '\t' : 'a';
  for (auto _ : state)
    benchmark::DoNotOptimize(FilterClipText(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_FilterClipText);

// The word draw's worst case, a size no word has: 250 fetches of random record numbers.
void BM_WordDrawMiss(benchmark::State& state) {
  const FileDeclaration& words = WordsFile();
  Open(words, kOpenReadOnlyDenyNone);
  if (ErrorCode() != 0) {
    state.SkipWithError("the shipped word list cannot be opened");
    return;
  }
  const int32_t count = static_cast<int32_t>(Records(words));
  SeedRandom(1);
  for (auto _ : state) {
    for (int attempt = 0; attempt < kWordAttempts; ++attempt)
      Get(words, static_cast<uint32_t>(Random(1, count)));
  }
  Close(words);
}
BENCHMARK(BM_WordDrawMiss);

}  // namespace
}  // namespace kv

BENCHMARK_MAIN();
