// Message boxes, popup menus, the clipboard and the fatal "Runtime error" box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors.h"
#include "tests/ui/test_windows.h"
#include "ui/headless/driver.h"
#include "ui/window.h"

namespace kv {
namespace {

using testing::Frame;

// ParsePopup splits the string at "|". In the test's items, "~" disables an item, a lone "-" is a
// separator, "+" checks an item, and a leading "-" before text makes it checkable but unchecked;
// the marks are dropped from the text.
TEST(Popup, ParsesSeparatorsDisabledAndCheckedItems) {
  std::vector<PopupItem> items = ParsePopup("&Insert|~&Change|-|+No Zoom|-50%");
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, "&Insert");
  EXPECT_EQ(items[0].number, 1);
  EXPECT_TRUE(items[0].enabled);
  EXPECT_FALSE(items[1].enabled);
  EXPECT_EQ(items[1].text, "&Change");
  EXPECT_TRUE(items[2].separator);
  EXPECT_EQ(items[2].number, 0);  // separators are not counted
  EXPECT_TRUE(items[3].checked);
  // Numbers skip separators: Insert 1, Change 2, No Zoom 3.
  EXPECT_EQ(items[3].number, 3);
  EXPECT_TRUE(items[4].checkable);
  EXPECT_FALSE(items[4].checked);
  EXPECT_EQ(items[4].text, "50%");
}

TEST(Requests, PopupReturnsTheChosenItemAndZeroWhenDismissed) {
  std::vector<int> chosen;
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    while (frame.Accept()) {
      // Each Accepted event opens a popup, and the loop records the item number it returns.
      if (Event() == EVENT::Accepted) chosen.push_back(Popup("&Insert|~&Change|-|&Delete"));
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  int f = d.Find("Test Frame");
  ASSERT_TRUE(d.ChooseMenu(f, -1));
  ASSERT_TRUE(d.WaitIdle());
  // Item 2 is "~&Change", which is disabled, so choosing it is refused and the popup stays open
  // for the next choice.
  EXPECT_FALSE(d.ChoosePopup(2));  // disabled
  // "&Delete" is number 3 because the separator before it takes no number.
  ASSERT_TRUE(d.ChoosePopup(3));
  ASSERT_TRUE(d.WaitIdle());
  // The next popup is answered with 0, as if dismissed, which gives the second recorded value.
  d.ScriptPopup(0);
  ASSERT_TRUE(d.ChooseMenu(f, -1));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.CloseBox(f));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(chosen, (std::vector<int>{3, 0}));
}

TEST(Requests, MessageButtonsAndTheirDefault) {
  std::vector<int> answers;
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    // The answer is scripted before Message is called, because Message waits for a button.
    d.ScriptMessage(BUTTON::Cancel);
    answers.push_back(Message("Delete?", "Confirm Delete", ICON::Exclamation,
                              BUTTON::Ok | BUTTON::Cancel, BUTTON::Cancel));
    d.ScriptMessage(BUTTON::Ok);
    answers.push_back(Message("Plain"));  // OK only
  });
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(answers, (std::vector<int>{BUTTON::Cancel, BUTTON::Ok}));
  std::vector<Request> shown = d.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].icon, ICON::Exclamation);
  EXPECT_EQ(shown[0].buttons, BUTTON::Ok | BUTTON::Cancel);
  EXPECT_EQ(shown[1].buttons, BUTTON::Ok);
  EXPECT_EQ(shown[1].default_button, BUTTON::Ok);
}

TEST(Requests, ClipboardKeepsTextWithoutTrailingBlanksAndStopsAtTheZeroByte) {
  std::vector<std::string> read;
  Driver d;
  d.Start([&] {
    read.push_back(ClipboardText());  // empty
    SetClipboard("password   ");
    read.push_back(ClipboardText());
    SetClipboard("    ");  // only blanks: empties it
    read.push_back(ClipboardText());
    // The block is set straight in the backend, zero byte included. ClipboardText stops at the
    // zero, but the stored block keeps all 8 bytes.
    d.backend().SetClipboardBlock(std::string("abc\0junk", 8));
    read.push_back(ClipboardText());
  });
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(read, (std::vector<std::string>{"", "password", "", "abc"}));
  EXPECT_EQ(d.backend().ClipboardBlock(), std::string("abc\0junk", 8));
}

// The fatal path: the "Runtime error" box goes through the backend (the driver sees and
// answers it), then the program halts with exit code 2.
void FatalProgram() {
  Driver d;
  // The box's fields go to stderr, which is where EXPECT_EXIT matches its pattern.
  d.backend().OnRequest([](const Request& r) {
    std::fprintf(stderr, "box[%s|%s|%d|%d]\n", r.caption.c_str(), r.lines.at(0).c_str(), r.icon,
                 r.buttons);
  });
  d.ScriptMessage(BUTTON::Ok);
  d.Start([] {
    Window frame;
    frame.Open(Frame());
    Fatal(802, "Mismatched POPSCOPE");
  });
  (void)d.WaitEnd();
  std::exit(0);  // not reached: the halt ends the process
}

TEST(RequestsDeathTest, FatalShowsTheRuntimeErrorBoxThenHaltsWithCode2) {
  // In the threadsafe style the death test re-runs the test binary rather than only forking, so
  // the driver's threads start fresh in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FatalProgram(), ::testing::ExitedWithCode(2),
              "box\\[Runtime error\\|Mismatched PUSHSCOPE/POPSCOPE : Mismatched "
              "POPSCOPE\\|32513\\|1\\]");
}

}  // namespace
}  // namespace kv
