// Imports started at the same moment into a folder where the file does not exist yet:
// whichever makes the file, none may lose another's rows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/kvtool_runner.h"

namespace kv {
namespace {

using testing::KvtoolTest;
using testing::Outcome;

// Starts `kvtool import Passwords <csv>` for every csv at once (each child waits on one
// pipe until all are forked) and returns their exit codes.
std::vector<int> ImportAtOnce(const std::string& dir, const std::vector<std::string>& csvs) {
  int gate[2];
  EXPECT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (size_t i = 0; i < csvs.size(); ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      close(gate[1]);
      char byte;
      (void)!read(gate[0], &byte, 1);  // returns when the parent closes its end
      int out =
          open((dir + "/.out" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execl(KVTOOL_PATH, "kvtool", "import", "Passwords", csvs[i].c_str(), nullptr);
      _exit(127);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);
  std::vector<int> codes;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return codes;
}

TEST_F(KvtoolTest, ImportsStartedTogetherOnANewFolderLoseNothing) {
  constexpr int kImports = 3, kRows = 300, kRounds = 30;
  std::vector<std::string> csvs;
  for (int i = 0; i < kImports; ++i) {
    std::string rows = "P_:USER,P_:SERVICE,P_:PASSWORD\r\n";
    for (int r = 0; r < kRows; ++r)
      rows += "user" + std::to_string(i) + ",service" + std::to_string(r) + ",pw\r\n";
    csvs.push_back("in" + std::to_string(i) + ".csv");
    WriteFile(csvs.back(), rows);
  }
  std::string dir = std::filesystem::path(Path("x")).parent_path();
  for (int round = 0; round < kRounds; ++round) {
    std::filesystem::remove(Path("Kvora_P.QDB"));
    std::vector<int> codes = ImportAtOnce(dir, csvs);
    for (int i = 0; i < kImports; ++i) {
      ASSERT_EQ(codes[i], 0) << round << ": " << ReadFile(".out" + std::to_string(i));
      ASSERT_EQ(ReadFile(".out" + std::to_string(i)).find(std::to_string(kRows) + " records added"),
                0u)
          << round;
    }
    Outcome exported = Kvtool("export Passwords");
    ASSERT_EQ(exported.exit_code, 0) << exported.err;
    ASSERT_EQ(testing::Lines(exported.out), size_t(1 + kImports * kRows)) << "round " << round;
  }
  Outcome check = Kvtool("check Kvora_P.QDB --owner KorbelQuintashDravenOlmst");
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

}  // namespace
}  // namespace kv
