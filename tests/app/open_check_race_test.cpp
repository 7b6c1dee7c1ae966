// Programs that start at the same moment on a new data folder: each one's open-check
// finds the file missing, and whichever makes it, none may lose another's records.
//
// The children are forked before this program opens anything, so none inherits an open
// file (its locks would then be shared by two programs).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/open_check.h"
#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"

namespace kv {
namespace {

// A program's start: the open-check on Passwords, then `rows` records of its own user,
// committed as one transaction.
[[noreturn]] void Program(int number, int rows) {
  if (!OpenFileChecked(Passwords)) _exit(2);
  Logout(10, {&Passwords});
  if (ErrorCode() != 0) _exit(4);
  for (int r = 0; r < rows; ++r) {
    ClearRecord(Instance(Passwords));
    SetStringField(Instance(Passwords), passwords_field::kUser, "user" + std::to_string(number));
    SetStringField(Instance(Passwords), passwords_field::kService, "service" + std::to_string(r));
    Add(Passwords);
    if (ErrorCode() != 0) _exit(3);
  }
  Commit();
  if (ErrorCode() != 0) _exit(5);
  Close(Passwords);
  _exit(0);
}

TEST(OpenCheckRace, ProgramsStartingTogetherOnANewFolderLoseNothing) {
  constexpr int kPrograms = 3, kRows = 50, kRounds = 30;
  char pattern[] = "/tmp/kvopenraceXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);

  for (int round = 0; round < kRounds; ++round) {
    std::filesystem::remove(dir + "/Kvora_P.QDB");
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kPrograms; ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        close(gate[1]);
        char byte;
        (void)!read(gate[0], &byte, 1);  // returns when the parent closes its end
        Program(i, kRows);
      }
      children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    Open(Passwords, kOpenReadWriteDenyNone);
    ASSERT_EQ(ErrorCode(), 0);
    EXPECT_EQ(Records(Passwords), uint32_t(kPrograms * kRows)) << "round " << round;
    Close(Passwords);
  }
  ASSERT_EQ(chdir(old_cwd), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kv
