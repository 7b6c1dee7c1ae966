// SEND: the driver's options (qdb_table.h).
#include <string>

#include "storage/qdb_table.h"
#include "storage/qdb_transaction.h"

namespace kv::qdb {
namespace {

// `option` starts with `name`, letters compared without regard to case.
bool Named(std::string_view option, std::string_view name) {
  // The prefix is upper-cased and compared, so `name` must be given in upper case.
  return option.size() >= name.size() && UpperCase(option.substr(0, name.size())) == name;
}

}  // namespace

int Send(FileInstance& f, std::string_view option, std::string* result) {
  result->clear();
  if (Named(option, "TCF=")) {
    SetControlFileName(std::string(option.substr(4)));
  } else if (Named(option, "FULLBUILD")) {
    bool* full_build = TableFullBuild(f);
    // The result reports the setting before this call; "FULLBUILD=ON" turns it on, any other text
    // after '=' turns it off, and no '=' only reports.
    bool was = full_build && *full_build;
    *result = was ? "ON" : "OFF";
    std::string_view rest = option.substr(9);
    if (full_build && !rest.empty() && rest[0] == '=') *full_build = Named(rest.substr(1), "ON");
  } else if (Named(option, "PNM=")) {
    // With no table open, PNM answers 0 with an empty result.
    if (TableFile(f)) return LookupTable(f, option.substr(4), result);
  }
  return 0;
}

}  // namespace kv::qdb
