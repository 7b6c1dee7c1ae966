/*
 * Checks how posting a code sets the current error code and text: known texts, unknown codes,
 * errno mapped through Post(0), overrides and the length cut. Clear empties every part, including
 * the file and driver texts, and SaveState and RestoreState nest as a stack. Separate tests check
 * that the message table covers its code ranges, and that the fatal paths print their message, run
 * handlers and exit with code 2.
 */
#include "runtime/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "runtime/message_table.h"

namespace kv {
namespace {

// Clears the posted error and the overrides before each test and the overrides after it, because
// both are kept for the whole process and would carry over between tests.
class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clear();
    ClearMessageOverrides();
  }
  void TearDown() override { ClearMessageOverrides(); }
};

// Texts are kept exactly as stored, including trailing blanks. A code without a text reads
// "Unknown Error Posted : " followed by the number, and that includes negative codes.
TEST_F(ErrorsTest, PostedCodesReadBackTheirTexts) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {2, "File Not Found"},
      {33, "Record Not Available"},
      {47, "Invalid Record Declaration"},
      {78, "Invalid Number Of Parameters "},
      {89, "Record Changed By Another Station"},
      {350, "Not Supported "},
      {403, "Termination caused by signal.  (User break or Floating point)"},
      {501, "Internal error 01"},
      {515, "Internal error 15"},
      {534, "Too many keystrokes PRESSed"},
      {802, "Mismatched PUSHSCOPE/POPSCOPE"},
      {700, "Unknown Error Posted : 700"},
      {-3, "Unknown Error Posted : -3"},
  };
  for (const Case& c : cases) {
    Post(c.code);
    EXPECT_EQ(ErrorCode(), c.code);
    EXPECT_EQ(ErrorText(), c.text) << c.code;
  }
}

// Post(0) maps errno to a code (ENOENT to 302, EACCES to 305, ENOSPC to 412) and keeps the raw
// errno, which SavedSystemError returns.
TEST_F(ErrorsTest, PostZeroTakesTheLastSystemError) {
  errno = ENOENT;
  Post(0);
  EXPECT_EQ(ErrorCode(), 302);
  EXPECT_EQ(ErrorText(), "File Not Found");
  EXPECT_EQ(SavedSystemError(), ENOENT);

  errno = EACCES;
  Post(0);
  EXPECT_EQ(ErrorCode(), 305);
  EXPECT_EQ(ErrorText(), "Access Denied");

  errno = ENOSPC;
  Post(0);
  EXPECT_EQ(ErrorCode(), 412);
  EXPECT_EQ(ErrorText(), "Disk Full");
}

TEST_F(ErrorsTest, OverrideReplacesTheTextEverywhere) {
  SetMessageOverride(35, "   Gone Away");
  EXPECT_EQ(MessageText(35), "   Gone Away");
  Post(35);
  EXPECT_EQ(ErrorText(), "Gone Away");  // leading blanks removed when posted
  ClearMessageOverrides();
  Post(35);
  EXPECT_EQ(ErrorText(), "Record Not Found");
}

// MessageText keeps an override up to 256 characters, and a posted text is cut further, to 79.
TEST_F(ErrorsTest, PostedTextIsCutTo79Characters) {
  SetMessageOverride(40, std::string(300, 'x'));
  EXPECT_EQ(MessageText(40).size(), 256u);
  Post(40);
  EXPECT_EQ(ErrorText(), std::string(79, 'x'));
}

TEST_F(ErrorsTest, ClearAndFileAndDriverTexts) {
  PostForFile(35, "Passwords");
  SetDriverError("7", "driver said no");
  EXPECT_EQ(ErrorFile(), "Passwords");
  EXPECT_EQ(DriverErrorText(), "driver said no");
  Clear();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(ErrorText(), "");
  EXPECT_EQ(ErrorFile(), "");
  EXPECT_EQ(DriverErrorCode(), "");
}

// Each SaveState pushes the current error and each RestoreState pops one. A restore with nothing
// saved leaves the current error as it is.
TEST_F(ErrorsTest, SaveAndRestoreKeepTheOuterError) {
  Post(33);
  SaveState();
  Post(40);
  SaveState();
  Post(2);
  RestoreState();
  EXPECT_EQ(ErrorCode(), 40);
  RestoreState();
  EXPECT_EQ(ErrorCode(), 33);
  EXPECT_EQ(ErrorText(), "Record Not Available");
  RestoreState();  // nothing saved: unchanged
  EXPECT_EQ(ErrorCode(), 33);
}

TEST(MessageTable, HasATextForEveryCodeOfItsRanges) {
  // Every code of each range the table promises has a text.
  for (int code = 501; code <= 515; ++code)
    EXPECT_NE(LookupMessage(code), nullptr) << code;
  for (int code = 522; code <= 543; ++code)
    EXPECT_NE(LookupMessage(code), nullptr) << code;
  for (int code = 401; code <= 410; ++code)
    EXPECT_NE(LookupMessage(code), nullptr) << code;
  // A code with no entry gives nullptr.
  EXPECT_EQ(LookupMessage(314), nullptr);
  EXPECT_EQ(LookupMessage(1), nullptr);
}

// Stores the caption and text joined by '|' and also prints them to stderr, because the death test
// can only match the child process's stderr.
std::string g_box;
void RecordBox(std::string_view caption, std::string_view text) {
  g_box = std::string(caption) + "|" + std::string(text);
  std::fprintf(stderr, "%s\n", g_box.c_str());
}

// With a box handler set, Fatal passes "Runtime error" as the caption and the code's text plus " :
// " and the detail as the text. The other three calls run in children where no handler was set,
// and they print "caption: text" themselves.
TEST(FatalDeathTest, ShowsTheBoxAndExitsWithCode2) {
  EXPECT_EXIT(
      {
        SetFatalBoxHandler(RecordBox);
        Fatal(802, "Mismatched POPSCOPE");
      },
      ::testing::ExitedWithCode(2),
      "Runtime error\\|Mismatched PUSHSCOPE/POPSCOPE : Mismatched POPSCOPE");
  EXPECT_EXIT(FatalInternal(1, "Out of memory in ZPHARRAY!"), ::testing::ExitedWithCode(2),
              "Runtime error: Internal error 01 : Out of memory in ZPHARRAY!");
  EXPECT_EXIT(FatalMessage("Internal error : qdbbt line 824"), ::testing::ExitedWithCode(2),
              "Runtime error: Internal error : qdbbt line 824");
  EXPECT_EXIT(Halt("Keyvora", "Invalid Key!"), ::testing::ExitedWithCode(2),
              "Keyvora: Invalid Key!");
}

void SayHalting() {
  std::fprintf(stderr, "halt handler ran\n");
}

// The halt handler's line is printed after the fatal message, before the exit with code 2.
TEST(FatalDeathTest, RunsTheHaltHandlerOnce) {
  EXPECT_EXIT(
      {
        SetHaltHandler(SayHalting);
        Fatal(350);
      },
      ::testing::ExitedWithCode(2), "Runtime error: Not Supported\nhalt handler ran");
}

}  // namespace
}  // namespace kv
