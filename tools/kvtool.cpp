// kvtool: a command-line tool over the storage engine, for users and maintainers.
// Parses the command line and runs one command; see Usage below.
#include "tools/kvtool.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "runtime/errors.h"
#include "runtime/intl.h"
#include "runtime/string_compare.h"
#include "storage/collation.h"

namespace kv::tool {
namespace {

constexpr char kUsage[] =
    "usage:\n"
    "  kvtool info PATH [--owner TEXT]      tables, their stored definitions, record counts\n"
    "  kvtool check PATH [--owner TEXT]     full structural check of a data file\n"
    "  kvtool export LABEL [--order KEYNAME] [--filter EXPR] [--dir DIR]\n"
    "                                       the records as CSV on standard output;\n"
    "                                       --filter keeps those for which EXPR is true\n"
    "                                       (the file's field names are bound)\n"
    "  kvtool import LABEL FILE.csv [--dir DIR]\n"
    "                                       adds the records of a CSV file\n"
    "  kvtool eval [--bind NAME=VALUE]... EXPR\n"
    "                                       the value of an expression; NAME a string\n"
    "\n"
    "LABEL is an application file: Users, Passwords, PasswordsNew, PasswordsOld, Words,\n"
    "TipOfTheDay. It is found in DIR (default: the working directory) under its own name,\n"
    "with its own owner text. PATH is a data file (\".QDB\" is added when it has no\n"
    "extension); --owner gives the owner text of an enciphered file. CSV is UTF-8 with a\n"
    "header row of field and memo names.\n";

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
  std::string text = MessageText(code);
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return what + ": " + text + " (error " + std::to_string(code) + ")";
}

}  // namespace kv::tool

int main(int argc, char** argv) {
  using namespace kv::tool;
  if (argc > 1 && std::string_view(argv[1]) == "eval") return Eval(argc - 2, argv + 2);
  kv::SetFatalBoxHandler(ReportDamage);
  // The runtime's start-up, as the desktop program does it: the national settings (with
  // kvtool's own environment file, if any) define the order of case-insensitive keys,
  // which must be the program's for the keys kvtool writes and checks.
  (void)kv::National();
  kv::SetKeyCollationTransform(&kv::KeyCollation);
  std::vector<std::string_view> positional;
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::string* value = arg == "--owner"    ? &options.owner
                         : arg == "--order"  ? &options.order
                         : arg == "--dir"    ? &options.dir
                         : arg == "--filter" ? &options.filter
                                             : nullptr;
    if (value) {
      if (i + 1 >= argc) return Fail(std::string(arg) + " needs a value (see kvtool --help)");
      *value = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option " + std::string(arg) + " (see kvtool --help)");
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  options.command = positional[0];
  size_t wanted = options.command == "import" ? 3 : 2;
  bool known = options.command == "info" || options.command == "check" ||
               options.command == "export" || options.command == "import";
  if (!known) return Fail("unknown command " + options.command + " (see kvtool --help)");
  if (positional.size() != wanted)
    return Fail(options.command + ": wrong number of arguments (see kvtool --help)");
  bool files = options.command == "info" || options.command == "check";
  if (!options.owner.empty() && !files) return Fail("--owner belongs to info and check");
  if (!options.dir.empty() && files) return Fail("--dir belongs to export and import");
  if (!options.order.empty() && options.command != "export")
    return Fail("--order belongs to export");
  if (!options.filter.empty() && options.command != "export")
    return Fail("--filter belongs to export");
  bool by_label = options.command == "export" || options.command == "import";
  (by_label ? options.label : options.path) = positional[1];
  if (wanted == 3) options.csv = positional[2];
  if (options.command == "info") return Info(options);
  if (options.command == "check") return Check(options);
  if (options.command == "export") return Export(options);
  return Import(options);
}
