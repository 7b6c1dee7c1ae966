/*
 * Gives each test its own temporary directory, runs the kvtool binary there through the shell with
 * stdout and stderr sent to files, and reads those files back into an Outcome. SetUp must run
 * before any other member, because Path, WriteFile, ReadFile and Kvtool all build on the directory
 * it makes. TearDown removes the directory and everything in it.
 */
#include "tests/tools/kvtool_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::testing {

void KvtoolTest::SetUp() {
  std::string pattern = ::testing::TempDir() + "kvtool_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
}

void KvtoolTest::TearDown() {
  std::filesystem::remove_all(dir_);
}

Outcome KvtoolTest::Kvtool(const std::string& arguments) {
  std::string command = "cd '" + dir_ + "' && '" KVTOOL_PATH "' " + arguments + " >'" +
                        Path(".out") + "' 2>'" + Path(".err") + "'";
  int status = std::system(command.c_str());
  Outcome run;
  // A run ended by a signal gives -1 in place of an exit code.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(".out");
  run.err = ReadFile(".err");
  return run;
}

void KvtoolTest::WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(Path(name), std::ios::binary) << bytes;
}

std::string KvtoolTest::ReadFile(const std::string& name) {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

size_t Lines(const std::string& text) {
  size_t n = 0;
  for (char c : text)
    n += c == '\n';
  return n;
}

}  // namespace kv::testing
