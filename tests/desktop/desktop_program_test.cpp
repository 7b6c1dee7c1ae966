// The desktop program as a process: its command line, a first start from the home folder,
// a data folder it cannot use, and a crash with records in memory.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/desktop/program_test.h"

namespace kv {
namespace {

using testing::Finished;

class DesktopProgramTest : public testing::ProgramTest {
 protected:
  static mode_t Mode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
};

size_t Lines(const std::string& text) {
  return size_t(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(DesktopProgramTest, CommandLineHelpVersionAndWrongArguments) {
  Finished help = Run(KEYVORA_PATH, {"--help"});
  EXPECT_EQ(help.ExitCode(), 0);
  EXPECT_EQ(help.out.rfind("usage: keyvora [--help | --version]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("data      " + data_ + "\n"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("settings  " + config_ + "\n"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");

  Finished version = Run(KEYVORA_PATH, {"--version"});
  EXPECT_EQ(version.ExitCode(), 0);
  EXPECT_EQ(version.out.rfind("keyvora ", 0), 0u) << version.out;
  EXPECT_EQ(Lines(version.out), 1u);

  struct Wrong {
    std::vector<std::string> arguments;
    const char* err;
  } wrong[] = {
      {{"--verbose"}, "keyvora: unknown option --verbose (see keyvora --help)\n"},
      {{"-x"}, "keyvora: unknown option -x (see keyvora --help)\n"},
      {{"passwords.qdb"}, "keyvora: unexpected argument passwords.qdb (see keyvora --help)\n"},
  };
  for (const Wrong& w : wrong) {
    Finished run = Run(KEYVORA_PATH, w.arguments);
    EXPECT_EQ(run.ExitCode(), 2) << w.arguments[0];
    EXPECT_EQ(run.err, w.err);
    EXPECT_EQ(run.out, "");
  }
  // Printing help makes no folder.
  EXPECT_FALSE(std::filesystem::exists(data_));
}

TEST_F(DesktopProgramTest, FirstStartMakesAPrivateDataFolderWhateverTheWorkingDirectory) {
  // The screenshot hook closes the program through its normal path once its frame is up.
  env_["KEYVORA_SCREENSHOT"] = root_ + "/frame.png";
  Finished run = Run(KEYVORA_PATH, {}, home_, 0);
  ASSERT_EQ(run.ExitCode(), 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(root_ + "/frame.png"));
  EXPECT_EQ(Mode(data_), 0700u);
  // Nothing lands in the working directory (the home folder) but the data folder's path.
  EXPECT_EQ(Names(home_),
            (std::vector<std::string>{".local", ".local/share", ".local/share/keyvora"}));
  EXPECT_NE(ReadFile(config_ + "/KVR32.INI").find("[Main]"), std::string::npos);
  EXPECT_EQ(Names(tmp_), std::vector<std::string>{});

  // KEYVORA_DATA names another folder; the second start uses it, from another directory.
  env_["KEYVORA_DATA"] = root_ + "/elsewhere/kv";
  run = Run(KEYVORA_PATH, {}, tmp_);
  ASSERT_EQ(run.ExitCode(), 0) << run.err;
  EXPECT_EQ(Mode(root_ + "/elsewhere/kv"), 0700u);
  EXPECT_EQ(Names(tmp_), std::vector<std::string>{});
}

TEST_F(DesktopProgramTest, DataFolderThatCannotBeMadeIsReportedAndNothingStarts) {
  std::ofstream(root_ + "/plain") << "not a folder";
  env_["KEYVORA_DATA"] = root_ + "/plain/keyvora";
  pid_t pid = Start(KEYVORA_PATH, {});
  std::string expected =
      "keyvora: Keyvora cannot use its data folder " + root_ + "/plain/keyvora: Not a directory.\n";
  ASSERT_TRUE(WaitUntil([&] { return Output(pid, 2).find(expected) != std::string::npos; }))
      << Output(pid, 2);
  // The same text waits in a message box for the person; the program has not gone on.
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);
  EXPECT_FALSE(std::filesystem::exists(config_ + "/KVR32.INI"));
  kill(pid, SIGTERM);
  Wait(pid);
}

TEST_F(DesktopProgramTest, CrashLeavesNoCoreNoTemporaryFileAndPrintsNoPassword) {
  const std::string secret = "Qw7-unmistakable-secret";
  ASSERT_EQ(::mkdir((home_ + "/.local").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((home_ + "/.local/share").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(data_.c_str(), 0700), 0);
  std::ofstream(root_ + "/in.csv")
      << "P_:USER,P_:SERVICE,P_:URL,P_:NAME,P_:PASSWORD,P_:CONFIRMPASSWORD,P_:NOTES,"
         "P_:MORENOTES\r\nann,mail,,ann," +
             secret + "," + secret + ",,\r\n";
  // A data file is private even when the umask would let everyone read it.
  Finished import =
      Run(KVTOOL_PATH, {"import", "Passwords", root_ + "/in.csv", "--dir", data_}, home_, 0);
  ASSERT_EQ(import.ExitCode(), 0) << import.err;
  EXPECT_EQ(Mode(data_ + "/Kvora_P.QDB"), 0600u);
  std::vector<std::string> files = Names(data_);

  pid_t pid = Start(KEYVORA_PATH, {});
  // The frame is up once it has started the splash on a thread of its own.
  ASSERT_TRUE(WaitUntil([&] { return Threads(pid) >= 3; }));
  kill(pid, SIGSEGV);
  Finished crash = Wait(pid);
  ASSERT_TRUE(WIFSIGNALED(crash.status));
  EXPECT_EQ(WTERMSIG(crash.status), SIGSEGV);
  // Core files were allowed (and would land in the data folder, the working directory).
  EXPECT_FALSE(WCOREDUMP(crash.status));
  EXPECT_EQ(Names(data_), files);
  EXPECT_EQ(Names(tmp_), std::vector<std::string>{});
  EXPECT_EQ(crash.out.find(secret), std::string::npos);
  EXPECT_EQ(crash.err.find(secret), std::string::npos);
}

}  // namespace
}  // namespace kv
