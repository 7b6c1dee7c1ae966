// A program upgrading the password file is killed with SIGKILL at a random moment:
// afterwards "Kvora_P" opens either in the previous layout, byte for byte as it was, or in
// the current one with every record converted in its order; and a new start then ends
// with the converted file. The children are forked while this program has no file open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "app/upgrade_files.h"
#include "storage/file_errors.h"
#include "storage/qdb_transaction.h"
#include "storage/qdb_verify.h"
#include "tests/app/upgrade_fixture.h"

namespace kv {
namespace {

using namespace testing;

constexpr int kRecords = 300;

// Rounds: 15, or KEYVORA_CRASH_ROUNDS for a longer soak.
int CrashRounds() {
  const char* rounds = std::getenv("KEYVORA_CRASH_ROUNDS");
  return rounds ? std::atoi(rounds) : 15;
}

// The child: the upgrade with its timer fired as fast as it is taken, until it ends.
[[noreturn]] void Upgrade() {
  Driver d;
  d.Start(UpgradeFiles);
  for (;;) {
    if (!d.WaitIdle()) ::_exit(3);
    int w = d.Find(kProgress);
    if (w == 0 || !d.Pending().empty()) break;
    (void)d.FireTimer(w);
  }
  ::_exit(d.Pending().empty() && d.WaitEnd() ? 0 : 4);
}

class UpgradeCrashTest : public UpgradeDirectory {
 protected:
  // Forks an upgrade and kills it after `delay` (never, when negative); true when it was
  // killed before it ended.
  bool RunChild(std::chrono::microseconds delay) {
    pid_t child = ::fork();
    if (child == 0) Upgrade();
    if (delay.count() >= 0) {
      std::this_thread::sleep_for(delay);
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    return WIFSIGNALED(status);
  }

  // The password file opens in one layout or the other, whole; true for the current one.
  bool CheckPasswordFile(const std::vector<std::string>& converted) {
    Open(Passwords, kOpenReadWriteDenyNone);
    if (ErrorCode() == kErrorInvalidDeclaration) {
      EXPECT_EQ(DiskBytes(Passwords), old_bytes_);
      return false;
    }
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_EQ(qdb::VerifyFile(*qdb::TableFile(Instance(Passwords)), nullptr), "");
    Close(Passwords);
    EXPECT_EQ(WholeRows(Passwords), converted);
    return true;
  }
};

TEST_F(UpgradeCrashTest, AKilledUpgradeLeavesTheOldFileOrTheWholeNewOne) {
  std::vector<OldRecord> records = Records(kRecords);
  MakeOldFile(records);
  const std::vector<std::string> converted = Converted(records);
  auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(RunChild(std::chrono::microseconds(-1)));
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(CheckPasswordFile(converted));

  std::mt19937 random(21);
  int cut = 0;
  for (int round = 0; round < CrashRounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Back to the old file; a new file a killed round left stays for the next start.
    std::filesystem::remove(dir_ + "/Kvora_P.QDB");
    std::ofstream(dir_ + "/Kvora_P.QDB", std::ios::binary) << old_bytes_;
    // Up to a little past the time a whole upgrade takes.
    auto delay = std::chrono::microseconds(random() % (whole.count() * 11 / 10 + 1));
    bool killed = RunChild(delay);
    bool new_layout = CheckPasswordFile(converted);
    EXPECT_TRUE(new_layout || killed);
    cut += !new_layout;
    if (new_layout) continue;
    // The next start converts the file, whatever the killed one left.
    ASSERT_FALSE(RunChild(std::chrono::microseconds(-1)));
    ASSERT_TRUE(CheckPasswordFile(converted));
    EXPECT_FALSE(Exists("Kvora_N.QDB"));
  }
  EXPECT_GT(cut, 0);  // some children were killed in the middle of an upgrade
}

}  // namespace
}  // namespace kv
