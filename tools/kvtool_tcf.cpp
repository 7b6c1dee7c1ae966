// kvtool tcf: the transaction control file, what it holds and, with --clear, its removal.
//
// The control file holds an entry for each multi-file commit whose first phases have not
// all finished. An entry left by a program that stopped tells the next user of the data
// files to undo that commit's first phases. A damaged control file stops every
// multi-file commit (each answers that it is damaged); removing it lets them go on, and
// the data files of a pending entry then keep the state of that entry's commit.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "runtime/errors.h"
#include "storage/file_errors.h"
#include "storage/qdb_names.h"
#include "storage/qdb_transaction.h"
#include "tools/kvtool.h"

namespace kv::tool {
namespace {

// The local time a transaction number stands for (numbers are local seconds since 1970,
// raised by one while taken).
std::string TimeOf(uint32_t number) {
  time_t seconds = time_t(number);
  struct tm parts;
  char text[32] = "?";
  if (gmtime_r(&seconds, &parts)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

}  // namespace

int Tcf(const Options& options) {
  qdb::ResolvedName name;
  if (int e = qdb::ResolveName(options.path, &name)) return Fail(ErrorLine(options.path, e));
  std::vector<uint32_t> pending;
  int e = qdb::ControlFileEntries(options.path, &pending);
  if (e == kErrorFileNotFound) {
    std::printf("no control file %s: no transaction is pending\n", name.path.c_str());
    return 0;
  }
  if (options.clear) {
    std::error_code failed;
    std::filesystem::remove(name.path, failed);
    if (failed) return Fail(name.path + ": " + failed.message());
    if (e == 0)
      std::printf("removed control file %s (%zu pending transaction%s dropped)\n",
                  name.path.c_str(), pending.size(), pending.size() == 1 ? "" : "s");
    else
      std::printf("removed damaged control file %s\n", name.path.c_str());
    return 0;
  }
  if (e == kErrorDriverSpecific) return Fail(DriverErrorText());
  if (e) return Fail(ErrorLine(name.path, e));
  std::printf("control file %s: %zu pending transaction%s\n", name.path.c_str(), pending.size(),
              pending.size() == 1 ? "" : "s");
  for (uint32_t number : pending)
    std::printf("  transaction %u, begun %s\n", number, TimeOf(number).c_str());
  return 0;
}

}  // namespace kv::tool
