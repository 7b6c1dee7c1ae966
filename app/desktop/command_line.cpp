/*
 * Handles the desktop program's command line and the start-up steps that come before any window.
 * HandleCommandLine checks every argument for help or version before it refuses anything.
 * KeepMemoryPrivate turns off core files and marks the process non-dumpable. EnterDataDirectory
 * creates the data folder if needed and makes it the working directory, returning an error
 * sentence when it cannot. main calls KeepMemoryPrivate first, then HandleCommandLine, then
 * EnterDataDirectory, all before Qt is created.
 */
#include "app/desktop/command_line.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "runtime/folders.h"
#include "runtime/profile.h"

namespace kv::desktop {

namespace {

// The three paths come from the same folder functions the program uses at start-up, so help shows
// the folders this run would use.
void PrintHelp() {
  std::printf(
      "usage: keyvora [--help | --version]\n"
      "\n"
      "Keyvora keeps the passwords of the people who use this computer account: each\n"
      "user's list of services with their URLs, login names, passwords and notes.\n"
      "\n"
      "Folders:\n"
      "  data      %s\n"
      "            the data files; KEYVORA_DATA, else $XDG_DATA_HOME/keyvora\n"
      "  settings  %s\n"
      "            window positions, list layouts, tips; KEYVORA_CONFIG, else\n"
      "            $XDG_CONFIG_HOME/keyvora\n"
      "  shipped   %s\n"
      "            the files that come with the program (word list, first tips)\n"
      "\n"
      "The data files are enciphered with keys built into the program: protect them\n"
      "with the folder's permissions. kvtool works on them from the command line.\n",
      DataDirectory().c_str(), ConfigDirectory().c_str(), ShippedDataDirectory().c_str());
}

}  // namespace

int HandleCommandLine(int argc, char** argv) {
  // Help and version are looked for in every argument before any argument is refused, so "keyvora
  // -x --help" prints help and exits with 0.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--version") {
      std::printf("keyvora %s\n", KEYVORA_VERSION);
      return 0;
    }
  }
  if (argc > 1) {
    std::string_view arg = argv[1];
    // Only argv[1] is named. For example, "-x" is reported as an unknown option, while "-" (one
    // character) and "foo" are reported as unexpected arguments.
    std::fprintf(stderr, "keyvora: %s %s (see keyvora --help)\n",
                 arg.size() > 1 && arg[0] == '-' ? "unknown option" : "unexpected argument",
                 argv[1]);
    return 2;
  }
  // A negative result tells main to go on; 0 and 2 are exit codes.
  return -1;
}

void KeepMemoryPrivate() {
  // A core file would hold whatever records were in memory; a non-dumpable process also
  // refuses ptrace and /proc/PID/mem to processes without CAP_SYS_PTRACE.
  rlimit none{0, 0};
  (void)setrlimit(RLIMIT_CORE, &none);
  (void)prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

std::string EnterDataDirectory() {
  std::string path = DataDirectory();
  int error = MakeDataDirectory(path);
  // chdir is tried only when the folder could be made, and errno is read straight after the failed
  // chdir.
  if (error == 0 && chdir(path.c_str()) != 0) error = errno;
  if (error == 0) return {};
  // The error from either step, making the folder or entering it, ends up in this sentence through
  // strerror.
  return "Keyvora cannot use its data folder " + path + ": " + std::strerror(error) + ".";
}

}  // namespace kv::desktop
