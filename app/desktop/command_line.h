// The desktop program's command line and the start-up steps that come before any window:
// --help and --version, the private process, the data folder.
#pragma once

#include <string>

namespace kv::desktop {

// Answers --help and --version, and refuses anything else: the program takes no
// arguments. Returns the exit code when the program should end now (0 after help or
// version, 2 with one line on stderr for an argument it does not know), -1 to go on.
int HandleCommandLine(int argc, char** argv);

// Keeps the process's memory, where record contents live, out of files and other
// programs' reach: no core file on a crash and no attaching by other processes of the
// same user. A debugger that starts the program itself still works.
void KeepMemoryPrivate();

// Makes the data folder when it is missing (mode 0700) and makes it the working directory,
// where every data file is opened. Returns an empty string, or the sentence that says why
// the folder cannot be used.
std::string EnterDataDirectory();

}  // namespace kv::desktop
