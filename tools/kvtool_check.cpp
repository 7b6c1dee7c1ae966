// kvtool check: prints every fault the full check finds (file_check.h), and a line that
// says the file is sound when there is none; exit code 1 on faults. A pending commit
// is said, and is no fault.
#include <cstdio>

#include "tools/file_check.h"
#include "tools/kvtool.h"

namespace kv::tool {
namespace {

void PrintUndecodable(const std::string& fault) {
  std::printf("fault: %s\n", fault.c_str());
  std::fprintf(stderr, "kvtool: check: the file is damaged\n");
  std::fflush(nullptr);
}

}  // namespace

int Check(const Options& options) {
  Examination e = Examine(options.path, options.owner, PrintUndecodable);
  for (const std::string& note : e.notes)
    std::printf("note: %s\n", note.c_str());
  for (const std::string& f : e.faults)
    std::printf("fault: %s\n", f.c_str());
  std::string path = e.path.empty() ? options.path : e.path;
  if (e.open_error && e.faults.empty()) return Fail(ErrorLine(options.path, e.open_error));
  if (!e.faults.empty()) {
    std::fflush(stdout);
    return Fail("check: " + path + ": " + std::to_string(e.faults.size()) + " fault" +
                (e.faults.size() == 1 ? "" : "s") + " found");
  }
  std::printf("%s: sound: %zu records, %zu tree records in %zu page%s, %d level%s\n", path.c_str(),
              e.records, e.facts.records, e.facts.pages, e.facts.pages == 1 ? "" : "s",
              e.facts.levels, e.facts.levels == 1 ? "" : "s");
  return 0;
}

}  // namespace kv::tool
