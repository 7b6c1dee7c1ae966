// Runs the built desktop program and kvtool as processes, as a person's desktop would:
// each case gets a home folder, settings folder and temporary folder of its own under one
// scratch directory, and Qt's offscreen platform.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv::testing {

struct Finished {
  int status = -1;  // as waitpid reports it
  std::string out, err;
  int ExitCode() const;  // -1 when it did not exit
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts `program` with `arguments` in `cwd` (default: the home folder) with env_ as its
  // whole environment, core files allowed and the given umask. Standard output and error
  // go to files that Output reads.
  pid_t Start(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& cwd = "", mode_t umask = 022);
  // Waits (at most a minute) for the process to end; a process still running then is
  // killed and the case fails.
  Finished Wait(pid_t pid);
  Finished Run(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& cwd = "", mode_t umask = 022) {
    return Wait(Start(program, arguments, cwd, umask));
  }
  // Polls `done` every 20 ms for at most 30 seconds; true when it came true.
  static bool WaitUntil(const std::function<bool()>& done);
  // The number of threads of a running process.
  static int Threads(pid_t pid);

  std::string Output(pid_t pid, int stream) const;  // 1 standard output, 2 error
  static std::string ReadFile(const std::string& path);
  static std::vector<std::string> Names(const std::string& dir);  // sorted, recursive

  std::string root_;  // the scratch directory
  std::string home_, config_, tmp_, data_;
  std::map<std::string, std::string> env_;
};

}  // namespace kv::testing
