// LOGOUT, COMMIT and ROLLBACK over a driver that logs what it is sent.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/errors.h"
#include "storage/file_access.h"

namespace kv {
namespace {

// Records each call it is sent as "name:code", with the call's number added for lock calls. Open
// and close are not recorded. The set of opened instances, keyed by address, is what IsOpen
// reports and ReleaseObject clears.
class LoggingDriver final : public FileDriver {
 public:
  int BuildObject(FileInstance&) override { return 0; }
  void ReleaseObject(FileInstance& f) override { open.erase(&f); }
  bool IsOpen(const FileInstance& f) const override { return open.count(&f) != 0; }
  // kName is never answered. kLock is answered only while answers_lock holds, so a test can run
  // LOGOUT against a driver without locking.
  bool Answers(int code) const override {
    return code != file_op::kName && (code != file_op::kLock || answers_lock);
  }
  int Call(int code, FileInstance& f, DriverCall& call) override {
    std::string entry = std::string(f.declaration.name) + ":" + std::to_string(code);
    if (code == file_op::kLock) entry += "(" + std::to_string(call.number) + ")";
    if (code == file_op::kOpen) {
      open.insert(&f);
      return 0;
    }
    if (code == file_op::kClose) return 0;
    log.push_back(entry);
    // Only the file named in lock_fails_on or begin_fails_on fails, with lock_error or 32; every
    // other call returns 0.
    if (code == file_op::kLock && f.declaration.name == lock_fails_on) return lock_error;
    if (code == file_op::kBegin && f.declaration.name == begin_fails_on) return 32;
    return 0;
  }
  int FinishPendingWork(FileInstance&) override { return 0; }

  std::set<const FileInstance*> open;
  std::vector<std::string> log;
  bool answers_lock = true;
  std::string_view lock_fails_on, begin_fails_on;
  int lock_error = 32;
};

LoggingDriver g_driver;

FileDeclaration WithDriver(std::string_view name) {
  FileDeclaration d = Users;
  d.name = name;
  d.driver = &g_driver;
  return d;
}
const FileDeclaration kA = WithDriver("a"), kB = WithDriver("b"), kNever = WithDriver("never");

using Log = std::vector<std::string>;

class TransactionStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    // g_driver is shared by every test, so it is reset to its defaults before a and b are opened.
    // kNever is never opened.
    g_driver = LoggingDriver();
    Open(kA);
    Open(kB);
  }
  void TearDown() override {
    // Any transaction a test leaves active is rolled back here, because the program holds only one
    // transaction at a time.
    Rollback();
    Close(kA);
    Close(kB);
  }
};

TEST_F(TransactionStatements, LogoutLocksAndBeginsEachFileAndCommitEndsEach) {
  Logout(5, {&kA, &kNever, &kB});  // a file never opened is passed over
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(TransactionActive());
  // LOGOUT goes through its files in the order given, sending each a lock carrying the LOGOUT
  // number (21) and then 22. COMMIT sends 8 and then 50.
  EXPECT_EQ(g_driver.log, (Log{"a:21(5)", "a:22", "b:21(5)", "b:22"}));
  g_driver.log.clear();
  Commit();
  EXPECT_FALSE(TransactionActive());
  EXPECT_EQ(g_driver.log, (Log{"a:8", "a:50", "b:8", "b:50"}));
  g_driver.log.clear();
  Commit();  // nothing taking part any more
  EXPECT_EQ(g_driver.log, Log{});
}

TEST_F(TransactionStatements, LogoutWhileActivePosts56AndChangesNothing) {
  Logout(1, {&kA});
  g_driver.log.clear();
  Logout(1, {&kB});
  EXPECT_EQ(ErrorCode(), 56);
  EXPECT_EQ(ErrorText(), "LOGOUT Already Active");
  EXPECT_EQ(g_driver.log, Log{});
  EXPECT_TRUE(TransactionActive());
  Rollback();
  // ROLLBACK sends 40 and then 50, only to the file that took part.
  EXPECT_EQ(g_driver.log, (Log{"a:40", "a:50"}));
}

TEST_F(TransactionStatements, TheProgramHasOneTransactionAtATime) {
  Logout(1, {&kA});
  g_driver.log.clear();
  // This thread gets 56, and its COMMIT and ROLLBACK leave the main thread's transaction
  // untouched: the log stays empty.
  std::thread other([] {
    Logout(1, {&kB});
    EXPECT_EQ(ErrorCode(), 56);
    Commit();  // not this thread's transaction
    Rollback();
  });
  other.join();
  EXPECT_EQ(g_driver.log, Log{});
  EXPECT_TRUE(TransactionActive());
  Commit();
  EXPECT_EQ(g_driver.log, (Log{"a:8", "a:50"}));
}

TEST_F(TransactionStatements, ALogoutFailingOnALaterFileRollsBackTheEarlierOnesAndPosts48) {
  g_driver.begin_fails_on = "b";
  Logout(2, {&kA, &kB});
  EXPECT_EQ(ErrorCode(), 48);
  EXPECT_EQ(ErrorText(), "Unable To Log Transaction");
  EXPECT_EQ(ErrorFile(), "b");
  EXPECT_FALSE(TransactionActive());
  // b's begin fails after a has begun, so b is sent only 50, while a is sent 40 and then 50. The
  // error is posted as 48, naming b.
  EXPECT_EQ(g_driver.log, (Log{"a:21(2)", "a:22", "b:21(2)", "b:22", "b:50", "a:40", "a:50"}));
}

TEST_F(TransactionStatements, LockAnswersAndFilesThatCannotTakePart) {
  struct Case {
    const char* what;
    bool answers_lock;
    int lock_error;
    bool close_b;
    int posted;
  } cases[] = {
      {"lock not answered: begin only", false, 0, false, 0},
      {"lock answering 80 counts as done", true, 80, false, 0},
      {"lock refused", true, 32, false, 48},
      {"b has a driver object but is not open", true, 0, true, 48},
  };
  for (const Case& c : cases) {
    g_driver.answers_lock = c.answers_lock;
    g_driver.lock_error = c.lock_error;
    // lock_fails_on is set only when a lock error is scripted. A lock that answers 80 counts as
    // done rather than failed.
    g_driver.lock_fails_on = c.lock_error ? "b" : "";
    // Dropping b from the open set keeps its driver object but makes IsOpen false, which LOGOUT
    // rejects with 48.
    if (c.close_b) g_driver.open.erase(&Instance(kB));
    Logout(0, {&kA, &kB});
    EXPECT_EQ(ErrorCode(), c.posted) << c.what;
    EXPECT_EQ(TransactionActive(), c.posted == 0) << c.what;
    Rollback();
  }
}

}  // namespace
}  // namespace kv
