// What every kvtool command shares: the runtime's start-up, the dispatch of a command,
// and the one-line failure reports. The command line is parsed in kvtool.cpp.
#include <cstdio>
#include <string_view>

#include "runtime/errors.h"
#include "runtime/intl.h"
#include "runtime/string_compare.h"
#include "runtime/text_trim.h"
#include "storage/collation.h"
#include "tools/kvtool.h"

namespace kv::tool {
namespace {

// The engine's internal errors (a page that cannot be decoded) end the run here.
void ReportDamage(std::string_view, std::string_view text) {
  std::fprintf(stderr, "kvtool: %.*s (the file is damaged; kvtool check tells more)\n",
               int(text.size()), text.data());
}

}  // namespace

int Fail(const std::string& line) {
  std::fprintf(stderr, "kvtool: %s\n", line.c_str());
  return 1;
}

std::string ErrorLine(const std::string& what, int code) {
  return what + ": " + TrimRight(MessageText(code)) + " (error " + std::to_string(code) + ")";
}

void StartUp() {
  SetFatalBoxHandler(ReportDamage);
  // The runtime's start-up, as the desktop program does it: the national settings (with
  // kvtool's own environment file, if any) define the order of case-insensitive keys,
  // which must be the program's for the keys kvtool writes and checks.
  (void)National();
  SetKeyCollationTransform(&KeyCollation);
}

int Run(const Options& options) {
  if (options.command == "info") return Info(options);
  if (options.command == "check") return Check(options);
  if (options.command == "export") return Export(options);
  if (options.command == "tcf") return Tcf(options);
  return Import(options);
}

}  // namespace kv::tool
