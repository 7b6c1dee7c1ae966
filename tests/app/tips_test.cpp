// The tip of the day, the tips list and the tip form, used through the headless driver.
#include "app/tips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/record_fields.h"
#include "app/window_placement.h"
#include "app/windows/tips.h"
#include "runtime/profile.h"
#include "tests/app/config_sandbox.h"
#include "tests/app/integrity_fixture.h"
#include "ui/headless/driver.h"

namespace kv {
namespace {

using testing::AddTip;

// Window names that the driver's Find looks up; Find returns 0 when no open window has that name,
// and the tests rely on that to tell whether a window is open.
constexpr const char* kAbout = "ABOUTR$WINDOW";
constexpr const char* kList = "BROWSETIPS$QUICKWINDOW";
constexpr const char* kForm = "UPDATETIPS$QUICKWINDOW";

// The tip settings live in the TipOfDay section of the window placement file, which is found
// through ConfigFilePath.
std::string Ini() {
  return ConfigFilePath(kPlacementFileName);
}

std::string IniTip(std::string_view key) {
  // "(none)" comes back when the key is absent, so a test can tell a key that was never written
  // from any value the program writes.
  return GetProfileString(Ini(), "TipOfDay", key, "(none)");
}

// Every tip as "number text", in number order.
std::vector<std::string> Tips() {
  std::vector<std::string> tips;
  // Tips opens and closes the file itself, so it can be called between runs of the program under
  // test without holding the file.
  Open(TipOfTheDay, kOpenReadWriteDenyNone);
  // Positioning on key 0 puts the walk in tip number order; the loop reads with Next until
  // ErrorCode turns nonzero past the last record.
  Set(TipOfTheDay, TipOfTheDay.keys[0]);
  for (Next(TipOfTheDay); ErrorCode() == 0; Next(TipOfTheDay))
    tips.push_back(std::to_string(int(FieldNumber(TipOfTheDay, 1))) + " " +
                   std::string(MemoText(Instance(TipOfTheDay), 1)));
  Close(TipOfTheDay);
  return tips;
}

// Each test gets its own driver `d`, through which it starts programs, clicks fields and reads
// values the way a person would.
class TipsTest : public testing::DataDirectory {
 protected:
  // AddTip needs the tips file open, hence the Open and Close around it; AddTips(3) stores tips 1,
  // 2 and 3 with the texts "tip 1", "tip 2" and "tip 3".
  void AddTips(int count) {
    Open(TipOfTheDay, kOpenReadWriteDenyNone);
    for (int i = 1; i <= count; ++i)
      AddTip(i, "tip " + std::to_string(i));
    Close(TipOfTheDay);
  }
  // Opens the about window on a program of its own; 0 when it did not open.
  int OpenAbout() {
    // WaitIdle returns once the program waits for input, so the about window, if it opened, can be
    // found.
    d.Start(AboutR);
    EXPECT_TRUE(d.WaitIdle());
    return d.Find(kAbout);
  }
  // ASSERT inside a void helper returns only from the helper, so a failed click ends this call and
  // the test goes on to report its own checks.
  void Press(int window, int field) {
    ASSERT_TRUE(d.Click(window, field));
    ASSERT_TRUE(d.WaitIdle());
  }
  std::string Shown(int window) { return d.Value(window, ABOUTFIELD::Tip); }
  void CloseAbout(int window) {
    Press(window, ABOUTFIELD::Ok);
    // Ok ends the about program; WaitEnd waits until its thread has finished, so its writes to the
    // placement file are done.
    ASSERT_TRUE(d.WaitEnd());
  }
  Driver d;
};

TEST_F(TipsTest, ShowTipZeroShowsNothingAndWritesNothing) {
  // ShowTip set to 0 turns the tip off: the program ends without any window, never writes FirstTip
  // and leaves ShowTip at 0.
  AddTips(2);
  ASSERT_TRUE(PutProfileString(Ini(), "TipOfDay", "ShowTip", "0"));
  d.Start(AboutR);
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_TRUE(d.Windows().empty());
  EXPECT_EQ(IniTip("FirstTip"), "(none)");
  EXPECT_EQ(IniTip("ShowTip"), "0");
}

TEST_F(TipsTest, EachOpeningStartsAtFirstTipAndWrapsPastTheLast) {
  AddTips(5);
  // With FirstTip at 5 and five tips, tip 5 shows and FirstTip moves on to 6 for the next opening.
  ASSERT_TRUE(PutProfileString(Ini(), "TipOfDay", "FirstTip", "5"));
  int w = OpenAbout();
  ASSERT_NE(w, 0);
  EXPECT_EQ(d.Window(w)->caption, "About");
  EXPECT_EQ(Shown(w), "tip 5");
  EXPECT_EQ(IniTip("FirstTip"), "6");
  EXPECT_TRUE(d.Enabled(w, ABOUTFIELD::Previous));
  EXPECT_TRUE(d.Enabled(w, ABOUTFIELD::Next));
  CloseAbout(w);
  // Closing the window writes ShowTip as 1.
  EXPECT_EQ(IniTip("ShowTip"), "1");

  // A fresh driver for a second run, since the first driver's program has ended.
  Driver again;
  again.Start(AboutR);
  ASSERT_TRUE(again.WaitIdle());
  w = again.Find(kAbout);
  EXPECT_EQ(again.Value(w, ABOUTFIELD::Tip), "tip 1");  // none from 6 on: the first
  // Previous is disabled on the first tip, yet at tip 5 in the first run both buttons were
  // enabled.
  EXPECT_FALSE(again.Enabled(w, ABOUTFIELD::Previous));
  EXPECT_EQ(IniTip("FirstTip"), "2");
  ASSERT_TRUE(again.Click(w, ABOUTFIELD::Ok));
  ASSERT_TRUE(again.WaitEnd());
}

TEST_F(TipsTest, NextAndPreviousWrapAroundAndMoveFirstTip) {
  AddTips(3);
  int w = OpenAbout();
  // Opening shows tip 1 and writes FirstTip 2; in the steps below FirstTip is always one past the
  // shown tip, even past the last: tip 3 writes 4, which the next opening would wrap to tip 1.
  EXPECT_EQ(Shown(w), "tip 1");
  struct Step {
    int button;
    std::string shown, first_tip;
  };
  const Step steps[] = {
      {ABOUTFIELD::Next, "tip 2", "3"},     {ABOUTFIELD::Next, "tip 3", "4"},
      {ABOUTFIELD::Next, "tip 1", "2"},     {ABOUTFIELD::Previous, "tip 3", "4"},
      {ABOUTFIELD::Previous, "tip 2", "3"},
  };
  for (const Step& step : steps) {
    Press(w, step.button);
    EXPECT_EQ(Shown(w), step.shown);
    EXPECT_EQ(IniTip("FirstTip"), step.first_tip);
    EXPECT_TRUE(d.Enabled(w, ABOUTFIELD::Previous));  // a step always leaves the start
  }
  CloseAbout(w);
}

// No tips were added, so the about window opens with an empty tip and neither step button enabled.
TEST_F(TipsTest, AnEmptyTipsFileShowsNoTipAndNeitherStepButton) {
  int w = OpenAbout();
  EXPECT_EQ(Shown(w), "");
  EXPECT_FALSE(d.Enabled(w, ABOUTFIELD::Previous));
  EXPECT_FALSE(d.Enabled(w, ABOUTFIELD::Next));
  CloseAbout(w);
}

TEST_F(TipsTest, TheFirstStartCopiesTheShippedTips) {
  // Removing the tips file makes the about window create it from the shipped tips.
  Remove(TipOfTheDay);
  ASSERT_EQ(ErrorCode(), 0);
  int w = OpenAbout();
  ASSERT_NE(w, 0);
  // rfind with position 0 is a starts-with test; streaming Shown(w) prints the actual tip when the
  // check fails.
  EXPECT_EQ(Shown(w).rfind("Press Ctrl+P", 0), 0u) << Shown(w);
  CloseAbout(w);
  std::vector<std::string> tips = Tips();
  EXPECT_GE(tips.size(), 12u);
  EXPECT_EQ(tips[0].rfind("1 Press Ctrl+P", 0), 0u);
  // The copy is the person's own: their tips stay, however many they deleted.
  Open(TipOfTheDay, kOpenReadWriteDenyNone);
  // Clearing the record and setting from it on key 0 places the position before the lowest number,
  // so Next reads tip 1, which Delete removes.
  ClearRecord(Instance(TipOfTheDay));
  SetFromRecord(TipOfTheDay, TipOfTheDay.keys[0]);
  Next(TipOfTheDay);
  Delete(TipOfTheDay);
  ASSERT_EQ(ErrorCode(), 0);
  Close(TipOfTheDay);
  // With the file present, EnsureTipsFile must not copy the shipped tips again, so the count stays
  // one below the first copy.
  EnsureTipsFile();
  EXPECT_EQ(Tips().size(), tips.size() - 1);
}

// The list from "&Add Your Own Tips": two tips typed one after another in one insert form,
// then Cancel, keeps both and leaves no empty record; they are numbered on from the
// highest number.
TEST_F(TipsTest, TipsTypedOneAfterAnotherAreNumberedOnAndCancelKeepsThem) {
  // Tips 1 and 7 leave a gap; new tips are numbered on from 7 as 8 and 9, not into the gap at 2.
  Open(TipOfTheDay, kOpenReadWriteDenyNone);
  AddTip(1, "one");
  AddTip(7, "seven");
  Close(TipOfTheDay);
  int w = OpenAbout();
  // The AddYourOwn button opens the tips list window over the about window.
  Press(w, ABOUTFIELD::AddYourOwn);
  int list = d.Find(kList);
  ASSERT_NE(list, 0);
  Press(list, BROWSETIPSFIELD::Insert);
  int form = d.Find(kForm);
  ASSERT_NE(form, 0);
  EXPECT_EQ(d.Window(form)->caption, "Add Tip");
  for (const char* text : {"eight", "nine"}) {
    ASSERT_TRUE(d.Type(form, UPDATETIPFIELD::Text, text));
    Press(form, UPDATETIPFIELD::Ok);
    EXPECT_EQ(d.Find(kForm), form);  // open for the next tip, which starts empty
    EXPECT_EQ(d.Value(form, UPDATETIPFIELD::Text), "");
  }
  // Cancel after two accepted tips closes the insert form without adding an empty record, so
  // exactly four tips remain.
  Press(form, UPDATETIPFIELD::Cancel);
  EXPECT_EQ(d.Find(kForm), 0);
  EXPECT_EQ(Tips(), (std::vector<std::string>{"1 one", "7 seven", "8 eight", "9 nine"}));
  // Closing the list returns to the about window, which CloseAbout then ends.
  ASSERT_TRUE(d.CloseBox(list));
  ASSERT_TRUE(d.WaitIdle());
  CloseAbout(w);
}

TEST_F(TipsTest, TheFirstTipOfAnEmptyFileIsOneAndTipsChangeAndGo) {
  // The tips list is started on its own here, without the about window.
  d.Start(BrowseTips);
  ASSERT_TRUE(d.WaitIdle());
  int list = d.Find(kList);
  Press(list, BROWSETIPSFIELD::Insert);
  int form = d.Find(kForm);
  ASSERT_TRUE(d.Type(form, UPDATETIPFIELD::Text, "the first"));
  Press(form, UPDATETIPFIELD::Ok);
  // Ok stored the tip and kept the insert form open; Cancel closes it.
  Press(form, UPDATETIPFIELD::Cancel);
  EXPECT_EQ(Tips(), (std::vector<std::string>{"1 the first"}));

  // Row 1 is the only tip, the one just added with number 1.
  ASSERT_TRUE(d.SelectRow(list, BROWSETIPSFIELD::List, 1));
  Press(list, BROWSETIPSFIELD::Change);
  form = d.Find(kForm);
  EXPECT_EQ(d.Window(form)->caption, "Change Tip");
  EXPECT_EQ(d.Value(form, UPDATETIPFIELD::Text), "the first");
  ASSERT_TRUE(d.Type(form, UPDATETIPFIELD::Text, "changed"));
  Press(form, UPDATETIPFIELD::Ok);
  // Unlike the insert form, the change form closes after Ok.
  EXPECT_EQ(d.Find(kForm), 0);
  EXPECT_EQ(Tips(), (std::vector<std::string>{"1 changed"}));

  // ScriptMessage queues the answer before the click, because the confirmation box appears while
  // the Delete press is being handled.
  d.ScriptMessage(BUTTON::Ok);  // "Confirm Delete"
  Press(list, BROWSETIPSFIELD::Delete);
  // Shown lists the message boxes in the order they appeared; back is the latest one.
  EXPECT_EQ(d.Shown().back().caption, "Confirm Delete");
  EXPECT_TRUE(Tips().empty());
  ASSERT_TRUE(d.CloseBox(list));
  // Since the list was started on its own, closing it ends the program.
  ASSERT_TRUE(d.WaitEnd());
}

}  // namespace
}  // namespace kv
