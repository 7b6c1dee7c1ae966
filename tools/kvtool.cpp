// kvtool: a command-line tool over the storage engine, for users and maintainers.
// Parses the command line and runs one command; see Usage below.
#include "tools/kvtool.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace kv::tool {
namespace {

// One entry per command: its usage line(s), then what it does. `kvtool --help` prints
// every usage line; `kvtool COMMAND --help` prints the command's entry whole.
struct CommandHelp {
  // Matched whole against the command word by FindCommand; the "eval" entry serves help and the
  // usage list only, since main hands eval to Eval before this table is reached and rejects it
  // when it comes later.
  std::string_view name;
  // Each usage string carries its own two-space indent and closing newline, so PrintUsage writes
  // them back to back.
  const char* usage;
  const char* details;
};

constexpr char kLabels[] =
    "LABEL is an application file: Users, Passwords, PasswordsNew, PasswordsOld, Words,\n"
    "TipOfTheDay. It is found in DIR (default: the working directory) under its own name,\n"
    "with its own owner text. CSV is UTF-8 with a header row of field and memo names.\n";
constexpr char kPaths[] =
    "PATH is a data file (\".QDB\" is added when it has no extension); --owner gives the\n"
    "owner text of an enciphered file.\n";

// The order here is the order of the usage lines that PrintUsage prints.
constexpr CommandHelp kCommands[] = {
    {"info", "  kvtool info PATH [--owner TEXT]\n",
     "Prints the tables of a data file, their stored definitions and record counts.\n"},
    {"check", "  kvtool check PATH [--owner TEXT]\n",
     "Checks the whole structure of a data file; exit 1 when it finds faults.\n"},
    {"export", "  kvtool export LABEL [--order KEYNAME] [--filter EXPR] [--dir DIR]\n",
     "Writes the records as CSV on standard output, in record order or in the order of\n"
     "the key KEYNAME; --filter keeps those for which EXPR is true (the file's field names\n"
     "are bound).\n"},
    {"import", "  kvtool import LABEL FILE.csv [--dir DIR]\n",
     "Adds the records of a CSV file, creating the data file when it is missing. A row\n"
     "that cannot be added is reported with its line number and left out.\n"},
    {"tcf", "  kvtool tcf [PATH] [--clear]\n",
     "Lists the transactions still pending in a transaction control file (default\n"
     "fleetway.tcf in the working directory): multi-file commits that a program began and\n"
     "did not finish. --clear removes the control file, when it is damaged say; do that\n"
     "only while no program uses the data files: without its entries the files of a\n"
     "pending transaction keep that transaction's changes.\n"},
    {"eval", "  kvtool eval [--bind NAME=VALUE]... EXPR\n",
     "Prints the value of an expression of the filter language; each --bind makes NAME a\n"
     "string variable holding VALUE.\n"},
};

// A linear search; an empty or unknown name gives nullptr, which PrintHelp takes as a request for
// the whole usage.
const CommandHelp* FindCommand(std::string_view name) {
  for (const CommandHelp& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

// Written to stdout for --help and to stderr when no command is given.
void PrintUsage(FILE* out) {
  std::fputs("usage:\n", out);
  for (const CommandHelp& command : kCommands)
    std::fputs(command.usage, out);
  std::fputs(
      "  kvtool --version\n"
      "  kvtool COMMAND --help                what COMMAND does\n\n",
      out);
  std::fputs(kLabels, out);
  std::fputs(kPaths, out);
}

}  // namespace

int UsageError(const std::string& line) {
  std::fprintf(stderr, "kvtool: %s (see kvtool --help)\n", line.c_str());
  return 2;
}

// An unknown command still prints the whole usage and returns 0, so `kvtool bogus --help`
// succeeds.
int PrintHelp(std::string_view command) {
  const CommandHelp* help = FindCommand(command);
  if (!help) {
    PrintUsage(stdout);
    return 0;
  }
  std::printf("usage:\n%s\n%s", help->usage, help->details);
  // The shared notes go only to the commands whose arguments they describe: labels for export and
  // import, paths for info and check.
  if (command == "export" || command == "import") std::printf("\n%s", kLabels);
  if (command == "info" || command == "check") std::printf("\n%s", kPaths);
  if (command == "eval")
    std::printf(
        "\nA text that does not parse prints the runtime error's text and exits 1; an error\n"
        "that halts a program exits 2.\n");
  return 0;
}

}  // namespace kv::tool

int main(int argc, char** argv) {
  using namespace kv::tool;
  std::string_view first = argc > 1 ? argv[1] : "";
  // Only the first argument is checked, and before StartUp, so `kvtool --version` needs no runtime
  // set-up.
  if (first == "--version") {
    std::printf("kvtool %s\n", KEYVORA_VERSION);
    return 0;
  }
  // Eval gets only the words after "eval", before this loop can read its --bind or an expression
  // such as "-1" as unknown options.
  if (first == "eval") return Eval(argc - 2, argv + 2);
  StartUp();
  std::vector<std::string_view> positional;
  Options options;
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // --help anywhere on the line wins, but only after the whole line has parsed: an unknown
    // option or a missing value returns 2 first.
    if (arg == "--help" || arg == "-h") {
      help = true;
      continue;
    }
    std::string* value = arg == "--owner"    ? &options.owner
                         : arg == "--order"  ? &options.order
                         : arg == "--dir"    ? &options.dir
                         : arg == "--filter" ? &options.filter
                                             : nullptr;
    if (arg == "--clear") {
      options.clear = true;
      continue;
    }
    if (value) {
      // The next word is taken as it stands, so a value may begin with '-', as in `--filter -1`.
      if (i + 1 >= argc) return UsageError(std::string(arg) + " needs a value");
      *value = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + std::string(arg));
    } else {
      positional.push_back(arg);
    }
  }
  if (help) return PrintHelp(positional.empty() ? "" : positional[0]);
  if (positional.empty()) {
    PrintUsage(stderr);
    return 2;
  }
  options.command = positional[0];
  // "eval" gets here only when it is not the first word, as in `kvtool --dir d eval`, where its
  // own options are gone.
  if (!FindCommand(options.command) || options.command == "eval")
    return UsageError("unknown command " + options.command);
  // The counts include the command word: import needs LABEL and FILE.csv, and every other command
  // needs one operand.
  size_t wanted = options.command == "import" ? 3 : 2;
  if (options.clear && options.command != "tcf") return UsageError("--clear belongs to tcf");
  // A bare `kvtool tcf` gets the default control file name here, so it passes the count check
  // below.
  if (options.command == "tcf" && positional.size() == 1) positional.push_back("fleetway.tcf");
  if (positional.size() != wanted)
    return UsageError(options.command + ": wrong number of arguments");
  bool files = options.command == "info" || options.command == "check";
  // Each option is refused unless the command uses it, so a misplaced option fails instead of
  // being silently ignored.
  if (!options.owner.empty() && !files) return UsageError("--owner belongs to info and check");
  bool by_label = options.command == "export" || options.command == "import";
  if (!options.dir.empty() && !by_label) return UsageError("--dir belongs to export and import");
  if (!options.order.empty() && options.command != "export")
    return UsageError("--order belongs to export");
  if (!options.filter.empty() && options.command != "export")
    return UsageError("--filter belongs to export");
  (by_label ? options.label : options.path) = positional[1];
  if (wanted == 3) options.csv = positional[2];
  return Run(options);
}
