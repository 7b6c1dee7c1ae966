// The open-check, the per-file use counters and the saved error, over real files in a
// scratch working directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/file_use.h"
#include "app/open_check.h"
#include "app/procedure.h"
#include "app/standard_message.h"
#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_access_driver.h"
#include "storage/file_instance.h"
#include "tests/app/halt_catcher.h"
#include "ui/headless/driver.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

// The data-file driver with scripted answers in front of it: OPEN and BUILD answer the
// next scripted code instead of running while one is queued (the data-file driver itself
// never reports damaged keys, 46). Every OPEN, BUILD, SEND and CLOSE is logged with the
// calling thread's number.
class ScriptedDriver : public FileDriver {
 public:
  std::deque<int> open_answers;
  std::deque<int> build_answers;
  std::vector<std::string> log;
  std::vector<uint8_t> open_modes;

  int BuildObject(FileInstance& file) override { return QdbDriver().BuildObject(file); }
  void ReleaseObject(FileInstance& file) override { QdbDriver().ReleaseObject(file); }
  bool IsOpen(const FileInstance& file) const override { return QdbDriver().IsOpen(file); }
  bool Answers(int code) const override { return QdbDriver().Answers(code); }
  int FinishPendingWork(FileInstance& file) override { return QdbDriver().FinishPendingWork(file); }
  int Call(int code, FileInstance& file, DriverCall& call) override {
    std::string thread = " " + std::to_string(ThreadNumber());
    switch (code) {
      case file_op::kOpen:
        log.push_back("open" + thread);
        open_modes.push_back(call.mode);
        if (!open_answers.empty()) return Next(open_answers);
        break;
      case file_op::kOpenCreating:
        log.push_back("open creating" + thread);
        open_modes.push_back(call.mode);
        break;
      case file_op::kBuild:
        log.push_back("build" + thread);
        if (!build_answers.empty()) return Next(build_answers);
        break;
      case file_op::kSend:
        log.push_back("send " + call.text + thread);
        break;
      case file_op::kClose:
        log.push_back("close" + thread);
        break;
    }
    return QdbDriver().Call(code, file, call);
  }

 private:
  static int Next(std::deque<int>& answers) {
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

ScriptedDriver g_driver;
const FileDeclaration kScriptedUsers = [] {
  FileDeclaration d = Users;
  d.driver = &g_driver;
  return d;
}();

class OpenCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kvopencheckXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    g_driver = {};
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_), 0);
    std::filesystem::remove_all(dir_);
  }
  // Runs `body` on the program's first thread; true when the program ended in it.
  bool Run(const std::function<void()>& body) {
    bool halted = false;
    d_->Start([&] { halted = HaltCatcher::Run(body); });
    EXPECT_TRUE(d_->WaitEnd());
    return halted;
  }
  // Caption and text of each box shown, the end-of-program notice as "end: text".
  std::vector<std::string> Boxes() {
    std::vector<std::string> boxes;
    for (const Request& r : d_->Shown()) {
      std::string text = r.lines.empty() ? "" : r.lines[0];
      boxes.push_back(r.fatal ? "end: " + text : r.caption + ": " + text);
    }
    return boxes;
  }
  static void AddUser(const FileDeclaration& file, const std::string& name) {
    ClearRecord(Instance(file));
    SetStringField(Instance(file), users_field::kName, name);
    Add(file);
  }
  std::string dir_;
  char old_cwd_[4096];
  HaltCatcher halts_;
  std::unique_ptr<Driver> d_ = std::make_unique<Driver>();
};

TEST_F(OpenCheckTest, AMissingFileIsCreatedAndOpenedWithoutAMessage) {
  bool opened = false, kept_closed = true;
  uint32_t records = 1;
  EXPECT_FALSE(Run([&] {
    opened = OpenFileChecked(Users) && HasDriverObject(Users);
    records = Records(Users);
    Close(Users);
    // Missing and to stay closed: nothing is created and nothing is said.
    kept_closed = !OpenFileChecked(TipOfTheDay, {.keep_closed_if_missing = true}) &&
                  !HasDriverObject(TipOfTheDay);
  }));
  EXPECT_TRUE(opened);
  EXPECT_EQ(records, 0u);
  EXPECT_TRUE(kept_closed);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/Kvora_U.QDB"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/KVORA_T.QDB"));
}

TEST_F(OpenCheckTest, AMissingFileThatMayNotBeCreatedEndsTheProgram) {
  d_->ScriptMessage(BUTTON::Ok);
  d_->ScriptMessage(BUTTON::Ok);
  EXPECT_TRUE(Run([] { (void)OpenFileChecked(TipOfTheDay, {.create_allowed = false}); }));
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{
                "File Creation Error: Error: (File Not Found (2)) creating KVORA_T.  Press "
                "OK to end this application.",
                "end: File Creation Error!"}));
}

TEST_F(OpenCheckTest, AFileInTheOldRecordLayoutEndsTheProgramWithMessage1) {
  d_->ScriptMessage(BUTTON::Ok);
  d_->ScriptMessage(BUTTON::Ok);
  EXPECT_TRUE(Run([] {
    Create(PasswordsOld);
    ASSERT_EQ(ErrorCode(), 0);
    (void)OpenFileChecked(Passwords);
  }));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Invalid File: Error: (Invalid Record Declaration (47)) accessing "
                         "Kvora_P.  Press OK to end this application.",
                         "end: Invalid File!"}));
}

// The branches that need answers the data-file driver does not give on its own: damaged
// keys (46), a locked file (32), a file that cannot be opened at all.
struct Branch {
  std::string name;
  bool open_first;  // the thread has the file open already
  std::deque<int> open_answers;
  std::deque<int> build_answers;
  std::vector<int> buttons;  // answers to the boxes, in order
  bool ends;
  std::vector<std::string> boxes;
  std::vector<std::string> log;  // the driver's log after the file's first record was added
};

const std::string kInvalidKey =
    "Invalid Key: Kvora_U key file is invalid.  Do you want to rebuild the key?";

const std::vector<Branch> kBranches = {
    {"damaged keys, rebuilt",
     false,
     {46},
     {},
     {BUTTON::Yes},
     false,
     {kInvalidKey},
     {"open 0", "build 0", "open 0"}},
    {"damaged keys, not rebuilt",
     false,
     {46},
     {},
     {BUTTON::No, BUTTON::Ok},
     true,
     {kInvalidKey, "end: Invalid Key!"},
     {"open 0"}},
    {"damaged keys, rebuild fails",
     false,
     {46},
     {5},
     {BUTTON::Yes, BUTTON::Ok, BUTTON::Ok},
     true,
     {kInvalidKey,
      "Key Rebuild Error: Error: (Access Denied (5)) repairing key for Kvora_U.  Press OK to end "
      "this application.",
      "end: Error Rebuilding Key!"},
     {"open 0", "build 0"}},
    {"damaged keys, rebuilt, open fails",
     false,
     {46, 5},
     {},
     {BUTTON::Yes, BUTTON::Ok, BUTTON::Ok},
     true,
     {kInvalidKey,
      "File Access Error: File (Kvora_U) could not be opened.  Error: Access Denied (5).",
      "end: Disk Error"},
     {"open 0", "build 0", "open 0"}},
    {"locked by a stopped commit",
     false,
     {32},
     {},
     {},
     false,
     {},
     {"open 0", "send Recover=10 0", "open 0"}},
    {"already open", true, {}, {}, {}, false, {}, {"open 0"}},
    {"cannot be opened",
     false,
     {5},
     {},
     {BUTTON::Ok, BUTTON::Ok},
     true,
     {"File Access Error: File (Kvora_U) could not be opened.  Error: Access Denied (5).",
      "end: Disk Error"},
     {"open 0"}},
};

TEST_F(OpenCheckTest, EachAnswerOfOpenTakesItsBranch) {
  for (const Branch& b : kBranches) {
    SCOPED_TRACE(b.name);
    d_ = std::make_unique<Driver>();
    g_driver = {};
    for (int button : b.buttons)
      d_->ScriptMessage(button);
    uint32_t records = 0;
    bool ended = Run([&] {
      Create(kScriptedUsers);
      Open(kScriptedUsers, kOpenReadWriteDenyNone);
      AddUser(kScriptedUsers, "ann");
      AddUser(kScriptedUsers, "bob");
      if (!b.open_first) Close(kScriptedUsers);
      g_driver.log.clear();
      g_driver.open_answers = b.open_answers;
      g_driver.build_answers = b.build_answers;
      ASSERT_TRUE(OpenFileChecked(kScriptedUsers));
      records = Records(kScriptedUsers);
      Close(kScriptedUsers);
      g_driver.log.pop_back();  // the close
    });
    EXPECT_EQ(ended, b.ends);
    EXPECT_EQ(Boxes(), b.boxes);
    EXPECT_EQ(g_driver.log, b.log);
    if (!b.ends) {
      EXPECT_EQ(records, 2u);
    }
  }
}

TEST_F(OpenCheckTest, EveryOpenOfTheCheckUsesTheModeItWasGiven) {
  EXPECT_FALSE(Run([&] {
    ASSERT_TRUE(OpenFileChecked(kScriptedUsers, {.open_mode = kOpenReadWriteDenyWrite}));
    Close(kScriptedUsers);  // the missing file was made by an OPEN that creates it
    ASSERT_TRUE(OpenFileChecked(kScriptedUsers));
    Close(kScriptedUsers);
  }));
  EXPECT_EQ(g_driver.open_modes,
            (std::vector<uint8_t>{kOpenReadWriteDenyWrite, kOpenReadWriteDenyWrite,
                                  kOpenReadWriteDenyNone}));
}

TEST_F(OpenCheckTest, TheUseCountersOpenAtTheFirstUseAndCloseAtTheLastPerThread) {
  std::vector<std::string> seen;
  auto note = [&](const std::string& what) {
    seen.push_back(what + " " + std::to_string(ThreadNumber()) + ": count " +
                   std::to_string(FileUseCount(kScriptedUsers)) +
                   (HasDriverObject(kScriptedUsers) ? " open" : " closed"));
  };
  d_->Start([&] {
    {
      ProcedureScope outer("Outer");
      ASSERT_TRUE(outer.UseFile(kScriptedUsers));
      {
        ProcedureScope inner("Inner");
        ASSERT_TRUE(inner.UseFile(kScriptedUsers));
        note("both");
        Start([&] {
          ProcedureScope other("Other");
          ASSERT_TRUE(other.UseFile(kScriptedUsers));
          note("other");
        });
        Message("wait");  // the other thread runs while this one waits for the answer
      }
      note("outer");
    }
    note("none");
  });
  ASSERT_TRUE(d_->WaitForRequest());
  ASSERT_TRUE(d_->WaitIdle());
  ASSERT_TRUE(d_->AnswerMessage(BUTTON::Ok));
  ASSERT_TRUE(d_->WaitEnd());
  EXPECT_EQ(seen, (std::vector<std::string>{"both 0: count 2 open", "other 1: count 1 open",
                                            "outer 0: count 1 open", "none 0: count 0 closed"}));
  // The first thread's first use finds the file missing and opens it creating it; the
  // other thread opens and closes its own copy.
  EXPECT_EQ(g_driver.log, (std::vector<std::string>{"open 0", "open creating 0", "open 1",
                                                    "close 1", "close 0"}));
}

TEST_F(OpenCheckTest, SaveFileErrorKeepsTheErrorAndRollsBackTheTransaction) {
  d_->ScriptMessage(BUTTON::Ok);
  int saved = 0;
  bool active = true;
  uint32_t records = 0;
  EXPECT_FALSE(Run([&] {
    ASSERT_TRUE(OpenFileChecked(Users));
    AddUser(Users, "ann");
    Logout(2, {&Users});
    ASSERT_EQ(ErrorCode(), 0);
    AddUser(Users, "bob");
    AddUser(Users, "ANN");  // the name key ignores letter case: 40
    SaveFileError();
    saved = SavedFileErrorCode();
    active = TransactionActive();
    records = Records(Users);
    StandardMessage(Msg::kInsertError);
    Close(Users);
  }));
  EXPECT_EQ(saved, 40);
  EXPECT_FALSE(active);
  EXPECT_EQ(records, 1u);  // bob went with the rollback
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Record Insert Error: An error was experienced during the update of "
                         "record.  Error: Creates Duplicate Key (40)."}));
}

}  // namespace
}  // namespace kv
