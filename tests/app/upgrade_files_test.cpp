// The file upgrade at start-up, used through the headless driver: the progress window,
// the converted records, and what is left on disk when the upgrade is cancelled, fails
// or meets records that the new keys refuse.
#include "app/upgrade_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/procedure.h"
#include "app/windows/upgrade_files.h"
#include "runtime/errors.h"
#include "storage/collation.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "storage/memory_os.h"
#include "storage/os_file.h"
#include "tests/app/upgrade_fixture.h"
#include "ui/headless/driver.h"

namespace kv {
namespace {

using namespace passwords_field;
using namespace testing;

class UpgradeFilesTest : public testing::UpgradeDirectory {
 protected:
  // Runs the upgrade as the program body does; `response` gets its answer.
  static void StartUpgrade(Driver& d, int32_t* response) {
    d.Start([response] { *response = CallProcedure(UpgradeFiles); });
  }

  void TearDown() override {
    SetKeyCollationTransform(nullptr);
    UpgradeDirectory::TearDown();
  }

  // The old file is still in place, byte for byte, and no new file is left.
  void ExpectOldFileUntouched() {
    EXPECT_EQ(DiskBytes(Passwords), old_bytes_);
    EXPECT_FALSE(Exists("Kvora_N.QDB"));
    EXPECT_TRUE(PasswordFileNeedsUpgrade());
  }
};

TEST_F(UpgradeFilesTest, AnEmptyOldFileGivesAnEmptyNewOneAndTheFrameOpens) {
  MakeOldFile({});
  Driver d;
  d.Start(ProgramBody);
  ASSERT_TRUE(d.WaitIdle());
  int frame = d.Find("MAIN$APPFRAME");
  ASSERT_NE(frame, 0);
  EXPECT_EQ(d.Find(kProgress), 0);
  EXPECT_TRUE(d.Shown().empty());  // nothing to say
  ASSERT_TRUE(d.CloseBox(frame));
  ASSERT_TRUE(d.WaitEnd());

  EXPECT_FALSE(PasswordFileNeedsUpgrade());
  EXPECT_TRUE(WholeRows(Passwords).empty());
  EXPECT_FALSE(Exists("Kvora_N.QDB"));
}

TEST_F(UpgradeFilesTest, EveryRecordKeepsItsPlaceAndItsNotesWithTheSecondNotesPadded) {
  std::vector<OldRecord> records = Records(50);
  MakeOldFile(records);
  int32_t response = 0;
  Driver d;
  StartUpgrade(d, &response);
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find(kProgress);
  ASSERT_NE(w, 0);
  EXPECT_EQ(d.Window(w)->caption, "Upgrading Files");
  EXPECT_EQ(d.Value(w, UPGRADEFIELD::Task), "Upgrading Files");
  // The first record is converted as the window opens: 240 of 12,000 bytes.
  EXPECT_EQ(d.Value(w, UPGRADEFIELD::Percent), "  2% Completed");
  EXPECT_EQ(d.Value(w, UPGRADEFIELD::Progress), "2");
  // Each tick converts records until 1,000 bytes: five records of 240 bytes.
  ASSERT_TRUE(d.FireTimer(w));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Value(w, UPGRADEFIELD::Percent), " 12% Completed");
  EXPECT_EQ(d.Value(w, UPGRADEFIELD::Progress), "12");
  EXPECT_TRUE(Exists("Kvora_N.QDB"));  // only while the upgrade runs
  RunToTheEnd(d);
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_TRUE(d.Shown().empty());
  EXPECT_EQ(response, RESPONSE::Completed);

  EXPECT_FALSE(PasswordFileNeedsUpgrade());
  EXPECT_EQ(WholeRows(Passwords), Converted(records));
  EXPECT_FALSE(Exists("Kvora_N.QDB"));
  EXPECT_FALSE(Exists("Kvora_P_Kept.QDB"));
  // The new file answers through its own keys.
  Open(Passwords, kOpenReadWriteDenyNone);
  Set(Passwords, Passwords.keys[0]);
  Next(Passwords);
  EXPECT_EQ(Trimmed(FieldBytes(Instance(Passwords), kService)), "service1002");
  Close(Passwords);
}

TEST_F(UpgradeFilesTest, CancelOrTheCloseBoxLeavesTheOldFileAsItWasAndTheNextStartConverts) {
  std::vector<OldRecord> records = Records(40);
  MakeOldFile(records);
  for (bool cancel_button : {true, false}) {
    SCOPED_TRACE(cancel_button ? "Cancel" : "close box");
    int32_t response = 0;
    Driver d;
    StartUpgrade(d, &response);
    ASSERT_TRUE(d.WaitIdle());
    int w = d.Find(kProgress);
    ASSERT_TRUE(d.FireTimer(w));
    ASSERT_TRUE(d.WaitIdle());
    ASSERT_TRUE(cancel_button ? d.Click(w, UPGRADEFIELD::Cancel) : d.CloseBox(w));
    std::optional<Request> box = d.WaitForRequest();
    ASSERT_TRUE(box);
    EXPECT_EQ(d.Find(kProgress), 0);  // said once the window is gone
    EXPECT_EQ(box->caption, "Upgrading Files");
    EXPECT_EQ(box->lines,
              (std::vector<std::string>{
                  "The upgrade of the password file was cancelled.",
                  "It is left as it was, and is upgraded the next time Keyvora starts."}));
    ASSERT_TRUE(d.AnswerMessage(BUTTON::Ok));
    ASSERT_TRUE(d.WaitEnd());
    EXPECT_EQ(response, RESPONSE::Cancelled);
    ExpectOldFileUntouched();
  }

  Driver d;
  d.Start(UpgradeFiles);
  ASSERT_TRUE(d.WaitIdle());
  RunToTheEnd(d);
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(WholeRows(Passwords), Converted(records));
}

// Two records that differ only in a letter that the new program's key collation folds
// ("é" as "E") collide in the new file's unique keys. The second is kept in the side
// file, which already holds a record from an earlier upgrade.
void FoldAccents(char* text, size_t length, bool) {
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) == 0xC9) text[i] = 'E';
}

TEST_F(UpgradeFilesTest, ARecordTheNewKeysRefuseIsKeptInTheSideFileAndNamed) {
  std::vector<OldRecord> records = Records(6);
  records.insert(records.begin() + 2, {"ann", "caf\xE9", "login"});
  records.insert(records.begin() + 4, {"ann", "cafe", "login"});
  MakeOldFile(records);
  Create(PasswordsKept);
  Open(PasswordsKept, kOpenReadWriteDenyNone);
  ClearRecord(Instance(PasswordsKept));
  SetStringField(Instance(PasswordsKept), kService, "kept before");
  Add(PasswordsKept);
  ASSERT_EQ(ErrorCode(), 0);
  Close(PasswordsKept);

  SetKeyCollationTransform(&FoldAccents);
  int32_t response = 0;
  Driver d;
  StartUpgrade(d, &response);
  ASSERT_TRUE(d.WaitIdle());
  RunToTheEnd(d);
  std::optional<Request> box = d.WaitForRequest();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Upgrading Files");
  std::string kept_path = std::filesystem::canonical(dir_).string() + "/Kvora_P_Kept.QDB";
  EXPECT_EQ(box->lines,
            (std::vector<std::string>{"The password file has been upgraded, but 1 record could not "
                                      "be added to it: Creates Duplicate Key (40).",
                                      "It is kept in " + kept_path + ";",
                                      "\"kvtool export PasswordsKept\" lists it."}));
  ASSERT_TRUE(d.AnswerMessage(BUTTON::Ok));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);

  std::vector<std::string> all = Converted(records);
  std::vector<std::string> kept = {all[4]};
  all.erase(all.begin() + 4);
  EXPECT_EQ(WholeRows(Passwords), all);
  std::vector<std::string> side = WholeRows(PasswordsKept);
  ASSERT_EQ(side.size(), 2u);
  EXPECT_EQ(Trimmed(side[0].substr(30, 30)), "kept before");
  EXPECT_EQ(side[1], kept[0]);
  EXPECT_FALSE(Exists("Kvora_N.QDB"));
}

// Another program is upgrading: its new file is held, so this program leaves both files
// alone and says why.
TEST_F(UpgradeFilesTest, ANewFileThatAnotherProgramHoldsIsLeftAlone) {
  MakeOldFile(Records(3));
  Create(PasswordsNew);
  ASSERT_EQ(ErrorCode(), 0);
  int held[2], done[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t other = ::fork();
  if (other == 0) {
    Open(PasswordsNew, 0x12);  // read/write, deny all
    char byte = ErrorCode() == 0 ? 'h' : 'x';
    if (::write(held[1], &byte, 1) != 1 || ::read(done[0], &byte, 1) != 1) ::_exit(1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(held[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'h');

  Driver d;
  d.Start(UpgradeFiles);
  std::optional<Request> box = d.WaitForRequest();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->lines.at(0), "The password file could not be upgraded: Access Denied (5).");
  EXPECT_TRUE(d.AnswerMessage(BUTTON::Ok));
  EXPECT_TRUE(d.WaitEnd());
  EXPECT_EQ(::write(done[1], &byte, 1), 1);
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_EQ(DiskBytes(Passwords), old_bytes_);
  EXPECT_TRUE(Exists("Kvora_N.QDB"));
}

// Every write and every flush of the upgrade fails in turn: each run either converts the
// whole file or leaves the old one byte for byte with no new file beside it, and says so.
class UpgradeFilesFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOs(&os);
    Create(PasswordsOld);
    Open(PasswordsOld, kOpenReadWriteDenyNone);
    for (const OldRecord& r : records)
      AddOld(r);
    Close(PasswordsOld);
    old_bytes = os.Contents("/Kvora_P.QDB");
  }
  void TearDown() override { SetOs(nullptr); }

  // One upgrade with the timer fired until it ends; true when it converted the file.
  bool Run() {
    Driver d;
    d.Start(UpgradeFiles);
    for (;;) {
      EXPECT_TRUE(d.WaitIdle());
      if (!d.Pending().empty() || d.Ended()) break;
      if (!d.FireTimer(d.Find(kProgress))) break;
    }
    bool converted = d.Pending().empty();
    if (!converted) {
      EXPECT_EQ(d.Pending()[0].lines.at(0).rfind("The password file could not be upgraded: ", 0),
                0u);
      EXPECT_TRUE(d.AnswerMessage(BUTTON::Ok));
    }
    EXPECT_TRUE(d.WaitEnd());
    EXPECT_FALSE(os.Exists("/Kvora_N.QDB"));
    return converted;
  }

  MemoryOs os;
  std::vector<OldRecord> records = Records(6);
  std::string old_bytes;
};

TEST_F(UpgradeFilesFaults, AFailedWriteOrFlushLeavesTheOldFileWholeOrConvertsEveryRecord) {
  os.writes = os.flushes = 0;
  ASSERT_TRUE(Run());
  const uint64_t writes = os.writes, flushes = os.flushes;
  std::vector<std::string> rows = WholeRows(Passwords);
  ASSERT_EQ(rows.size(), records.size());
  int failed = 0;
  for (bool flush : {false, true}) {
    for (uint64_t n = 1; n <= (flush ? flushes : writes); ++n) {
      SCOPED_TRACE((flush ? "flush " : "write ") + std::to_string(n));
      os.Contents("/Kvora_P.QDB") = old_bytes;
      os.writes = os.flushes = 0;
      (flush ? os.fail_flush_at : os.fail_write_at) = n;
      bool converted = Run();
      os.fail_write_at = os.fail_flush_at = 0;
      failed += !converted;
      if (converted)
        EXPECT_EQ(WholeRows(Passwords), rows);
      else
        EXPECT_EQ(os.Contents("/Kvora_P.QDB"), old_bytes);
    }
  }
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace kv
