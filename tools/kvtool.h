// kvtool's commands. Each returns the process's exit code: 0 done, 1 a failure (one line
// on stderr, written by Fail) or faults found by `check`, 2 a command line it cannot follow
// (one line, written by UsageError).
#pragma once

#include <string>
#include <string_view>

namespace kv::tool {

struct Options {
  std::string command;
  std::string path;    // info, check: the disk file
  std::string label;   // export, import: the application file label
  std::string csv;     // import: the CSV file
  std::string owner;   // --owner
  std::string order;   // --order: a key name
  std::string dir;     // --dir
  std::string filter;  // --filter: an expression over the file's fields
  bool clear = false;  // tcf --clear
};

// The runtime's start-up that every command needs (national settings, key order, the
// report of a page that cannot be decoded).
void StartUp();
// Runs options.command: info, check, export or import.
int Run(const Options& options);

int Info(const Options& options);
int Check(const Options& options);
int Export(const Options& options);
int Import(const Options& options);
int Tcf(const Options& options);
// eval takes its own arguments (those after the word "eval").
int Eval(int argc, char** argv);

// Writes "kvtool: <line>" to stderr and returns 1.
int Fail(const std::string& line);
// A command line kvtool cannot follow: writes "kvtool: <line> (see kvtool --help)" to
// stderr and returns 2.
int UsageError(const std::string& line);
// Prints the usage of one command (or of all, when `command` is none of them) on stdout;
// returns 0.
int PrintHelp(std::string_view command);
// The text of a file error code ("2 File Not Found" reads "File Not Found").
std::string ErrorLine(const std::string& what, int code);

}  // namespace kv::tool
