// The ACCEPT loop through the headless driver: events and fields, use variables taken
// back through pictures, Select(0) validation, alerts, hot keys, standard actions,
// pressed keystrokes, timers and properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/value_stack.h"
#include "tests/ui/test_windows.h"
#include "ui/headless/driver.h"
#include "ui/window.h"

namespace kv {
namespace {

using testing::Form;
using testing::Frame;
using testing::Plain;

// One delivered event and the field it was for, compared as a pair.
struct Seen {
  int event;
  int field;
  bool operator==(const Seen&) const = default;
};

TEST(EventLoop, DeliversOpenWindowThenInputAndEndsAfterCloseWindow) {
  std::vector<Seen> seen;
  Driver d;
  d.Start([&] {
    Window w;
    ASSERT_TRUE(w.Open(Plain()));
    while (w.Accept()) {
      seen.push_back({Event(), Field()});
      // Accepting field 1 posts CloseWindow, which Accept delivers before it returns false.
      if (Event() == EVENT::Accepted && Field() == 1) PostEvent(EVENT::CloseWindow);
    }
    // Marks that Accept returned false and the loop ended.
    seen.push_back({-1, 0});
  });
  ASSERT_TRUE(d.WaitIdle());
  // Windows are found by name, and 0 means none was found.
  int w = d.Find("test$plain");
  ASSERT_NE(w, 0);
  EXPECT_EQ(d.Text(w, 1), "&OK");
  ASSERT_TRUE(d.Click(w, 1));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(seen,
            (std::vector<Seen>{
                {EVENT::OpenWindow, 0}, {EVENT::Accepted, 1}, {EVENT::CloseWindow, 0}, {-1, 0}}));
}

// Use variables for Form(): name and type are padded to 20 characters, size starts at 8, and show
// holds one character, "0" or "1".
struct FormVars {
  std::string name = std::string(20, ' ');
  int32_t size = 8;
  std::string type = std::string(20, ' ');
  std::string show = "0";
};

// Runs Form() with its four use variables; records each event.
void RunForm(FormVars& v, std::vector<Seen>& seen, std::vector<int>* accept_all = nullptr) {
  Window w;
  ASSERT_TRUE(w.Open(Form()));
  w.Use(2, UseRef::String(&v.name, 20));
  w.Use(3, UseRef::Long(&v.size));
  w.Use(4, UseRef::String(&v.type, 20));
  w.Use(5, UseRef::String(&v.show, 1));
  while (w.Accept()) {
    seen.push_back({Event(), Field()});
    if (accept_all) accept_all->push_back(w.GetInt(0, PROP::AcceptAll));
    // A bare Select() starts a pass that validates every field; the pass ends in EVENT::Completed,
    // which the next line answers by closing.
    if (Event() == EVENT::Accepted && Field() == 6) w.Select();
    if (Event() == EVENT::Completed) PostEvent(EVENT::CloseWindow);
    if (Event() == EVENT::Accepted && Field() == 7) PostEvent(EVENT::CloseWindow);
  }
}

TEST(EventLoop, ControlsShowTheirUseVariablesAndTakeTypedInputBack) {
  FormVars v;
  v.name = "Default User        ";
  v.type = "Alphanumeric        ";
  std::vector<Seen> seen;
  Driver d;
  d.Start([&] { RunForm(v, seen); });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("Form");
  // The @s10 picture shows ten characters; the option shows its radio by number.
  EXPECT_EQ(d.Value(w, 2), "Default Us");
  EXPECT_EQ(d.Value(w, 3), "8");
  EXPECT_EQ(d.Value(w, 4), "2");
  EXPECT_EQ(d.Value(w, 5), "0");

  // Typing more than the picture holds keeps the first ten characters. The variable then takes the
  // nine-character word without its trailing space, padded to 20.
  ASSERT_TRUE(d.Type(w, 2, "Alexander the Great"));
  ASSERT_TRUE(d.Type(w, 3, "12"));
  ASSERT_TRUE(d.ChooseRadio(w, 4, 1));
  ASSERT_TRUE(d.Check(w, 5, true));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Value(w, 2), "Alexander");  // cut to the picture, shown again
  // Field 7 closes the window, after which the variables hold what was typed.
  ASSERT_TRUE(d.Click(w, 7));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(v.name, "Alexander           ");
  EXPECT_EQ(v.size, 12);
  EXPECT_EQ(v.type, "Word                ");  // the radio's text without '&'
  EXPECT_EQ(v.show, "1");
}

TEST(EventLoop, InputThatDoesNotFitIsRejectedAndLeavesTheVariable) {
  FormVars v;
  std::vector<Seen> seen;
  Driver d;
  d.Start([&] { RunForm(v, seen); });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("Form");
  ASSERT_TRUE(d.Type(w, 3, "abc"));  // not a number
  ASSERT_TRUE(d.Type(w, 3, "31"));   // above the range
  // Each typed value is a separate input: the first two are rejected and leave size at 8, and 30
  // is accepted.
  ASSERT_TRUE(d.Type(w, 3, "30"));
  ASSERT_TRUE(d.Click(w, 7));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(seen, (std::vector<Seen>{{EVENT::OpenWindow, 0},
                                     {EVENT::Rejected, 3},
                                     {EVENT::Rejected, 3},
                                     {EVENT::Accepted, 3},
                                     {EVENT::Accepted, 7},
                                     {EVENT::CloseWindow, 0}}));
  EXPECT_EQ(v.size, 30);
}

TEST(EventLoop, SelectZeroValidatesEveryFieldAndEndsInCompleted) {
  FormVars v;
  std::vector<Seen> seen;
  std::vector<int> accept_all;
  Driver d;
  d.Start([&] { RunForm(v, seen, &accept_all); });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("Form");
  ASSERT_TRUE(d.SetValue(w, 2, "typed"));  // typed, never accepted
  // Clicking field 6 validates fields 2 to 5 in order, each reported as Accepted, and then sends
  // Completed, which RunForm answers with CloseWindow.
  ASSERT_TRUE(d.Click(w, 6));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(seen, (std::vector<Seen>{{EVENT::OpenWindow, 0},
                                     {EVENT::Accepted, 6},
                                     {EVENT::Accepted, 2},
                                     {EVENT::Accepted, 3},
                                     {EVENT::Accepted, 4},
                                     {EVENT::Accepted, 5},
                                     {EVENT::Completed, 0},
                                     {EVENT::CloseWindow, 0}}));
  // 7C9Ah reads true for each validated field, false again at EVENT:Completed.
  EXPECT_EQ(accept_all, (std::vector<int>{0, 0, 1, 1, 1, 1, 0, 0}));
  // The text that was set but never accepted is still taken into name by the pass.
  EXPECT_EQ(v.name, "typed               ");
}

TEST(EventLoop, AValidationPassStopsAtTheFirstRejectedField) {
  FormVars v;
  std::vector<Seen> seen;
  Driver d;
  d.Start([&] { RunForm(v, seen); });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("Form");
  // 99 is out of range, so the pass stops at field 3 with Rejected. Fields 4 and 5 are not checked
  // and no Completed comes, so the window stays open until field 7 is clicked.
  ASSERT_TRUE(d.SetValue(w, 3, "99"));
  ASSERT_TRUE(d.Click(w, 6));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.Click(w, 7));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(seen, (std::vector<Seen>{{EVENT::OpenWindow, 0},
                                     {EVENT::Accepted, 6},
                                     {EVENT::Accepted, 2},
                                     {EVENT::Rejected, 3},
                                     {EVENT::Accepted, 7},
                                     {EVENT::CloseWindow, 0}}));
}

TEST(EventLoop, ChangedVariablesAreShownAtTheNextPassAndChangeSetsBoth) {
  std::string name(10, ' ');
  Driver d;
  d.Start([&] {
    Window w;
    ASSERT_TRUE(w.Open(Form()));
    w.Use(2, UseRef::String(&name, 10));
    while (w.Accept()) {
      // A direct assignment to the variable reaches the screen only when the loop passes again,
      // whereas Change sets both the control and the variable.
      if (Event() == EVENT::Accepted && Field() == 6) name = "Set       ";
      if (Event() == EVENT::Accepted && Field() == 7) w.Change(2, "Changed");
      if (Event() == EVENT::CloseWindow) break;
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("Form");
  ASSERT_TRUE(d.Click(w, 6));
  ASSERT_TRUE(d.WaitIdle());
  // The value is shown without its trailing spaces.
  EXPECT_EQ(d.Value(w, 2), "Set");
  ASSERT_TRUE(d.Click(w, 7));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Value(w, 2), "Changed");
  // The close box ends the loop through CloseWindow.
  ASSERT_TRUE(d.CloseBox(w));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(name, "Changed   ");
}

TEST(EventLoop, AlertedKeysBecomeAlertKeyOnTheControlOrTheWindow) {
  std::vector<Seen> seen;
  std::vector<int> keys;
  Driver d;
  d.Start([&] {
    Window w;
    ASSERT_TRUE(w.Open(Form()));
    // Alert without a field applies to the whole window; the other two apply only to field 2.
    w.Alert(KEY::MouseRight);
    w.Alert(2, KEY::Insert);
    w.Alert(2, KEY::CtrlEnter);
    while (w.Accept()) {
      seen.push_back({Event(), Field()});
      keys.push_back(KeyCode());
      if (Event() == EVENT::CloseWindow) break;
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("Form");
  ASSERT_TRUE(d.Key(w, KEY::Insert, 2));
  ASSERT_TRUE(d.Key(w, KEY::CtrlEnter, 2));
  ASSERT_TRUE(d.Key(w, KEY::MouseRight, 3));
  ASSERT_TRUE(d.Key(w, KEY::Insert, 3));  // not alerted on field 3: typed, no event
  ASSERT_TRUE(d.CloseBox(w));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(seen, (std::vector<Seen>{{EVENT::OpenWindow, 0},
                                     {EVENT::AlertKey, 2},
                                     {EVENT::AlertKey, 2},
                                     {EVENT::AlertKey, 0},
                                     {EVENT::CloseWindow, 0}}));
  // keys[i] belongs to seen[i], and index 0 is the OpenWindow event.
  EXPECT_EQ(keys[1], 0x2D);
  EXPECT_EQ(keys[2], 0x20D);
  EXPECT_EQ(keys[3], 2);
}

TEST(EventLoop, MenuHotKeysAndStandardActions) {
  std::vector<Seen> seen;
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    while (frame.Accept())
      seen.push_back({Event(), Field()});
  });
  ASSERT_TRUE(d.WaitIdle());
  int f = d.Find("TEST$APPFRAME");
  // The Ctrl+O hot key arrives as Accepted on field -1, and the menu's Exit item arrives as field
  // -2.
  ASSERT_TRUE(d.Key(f, KEY::Ctrl | 'O'));
  ASSERT_TRUE(d.ChooseMenu(f, {"File", "Exit"}));
  ASSERT_TRUE(d.WaitEnd());
  // E&xit is delivered as accepted and then closes the frame.
  EXPECT_EQ(seen, (std::vector<Seen>{{EVENT::OpenWindow, 0},
                                     {EVENT::Accepted, -1},
                                     {EVENT::Accepted, -2},
                                     {EVENT::CloseWindow, 0}}));
}

TEST(EventLoop, CloseDownClosesTheWindowThroughItsNormalPath) {
  std::vector<Seen> seen;
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    while (frame.Accept())
      seen.push_back({Event(), Field()});
  });
  ASSERT_TRUE(d.WaitIdle());
  // CloseDown posted by the driver reaches the loop first, then the window closes through
  // CloseWindow as usual.
  ASSERT_TRUE(d.Post(d.Find("Test Frame"), EVENT::CloseDown));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(seen, (std::vector<Seen>{
                      {EVENT::OpenWindow, 0}, {EVENT::CloseDown, 0}, {EVENT::CloseWindow, 0}}));
}

TEST(EventLoop, PressedKeystrokesAreTypedAndTheBufferHolds1024) {
  std::string name(10, ' ');
  int error_at_1024 = -1, error_at_1025 = -1;
  std::string error_text;
  Driver d;
  d.Start([&] {
    Window w;
    ASSERT_TRUE(w.Open(Form()));
    w.Use(2, UseRef::String(&name, 10));
    // Field 2 gets the focus, so the pressed characters type into it.
    w.Select(2);
    for (char c : std::string("hi"))
      Press(KEY::ForCharacter(c));
    Press(KEY::Enter);  // accepts the entry
    // Together with h, i and Enter, these make 1023 keystrokes waiting in the buffer.
    for (int i = 3; i < 1023; ++i)
      Press(KEY::Shift);  // a key that types nothing
    Clear();
    Press(KEY::Shift);  // the 1024th
    // ErrorCode is read right after each Press: the 1024th press leaves it at 0, and the 1025th
    // sets 534.
    error_at_1024 = ErrorCode();
    Press(KEY::Shift);  // the 1025th
    error_at_1025 = ErrorCode();
    error_text = ErrorText();
    // The loop runs only after all the presses, so the buffered keystrokes are delivered here;
    // Enter accepts field 2, which ends the loop.
    while (w.Accept()) {
      if (Event() == EVENT::Accepted && Field() == 2) break;
    }
  });
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(error_at_1024, 0);
  EXPECT_EQ(error_at_1025, 534);
  EXPECT_EQ(error_text, "Too many keystrokes PRESSed");
  EXPECT_EQ(name, "hi        ");
}

TEST(EventLoop, TimerEventsComeOnlyFromARunningTimerAndDoNotPileUp) {
  int timers = 0;
  Driver d;
  d.Start([&] {
    Window w;
    ASSERT_TRUE(w.Open(Plain()));
    while (w.Accept()) {
      // The timer starts at OpenWindow and stops when field 1 is accepted.
      if (Event() == EVENT::OpenWindow) w.SetTimer(3000);
      if (Event() == EVENT::Timer) ++timers;
      if (Event() == EVENT::Accepted) w.SetTimer(0);
      if (Event() == EVENT::CloseWindow) break;
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("Plain");
  EXPECT_EQ(d.Window(w)->timer, 3000);
  ASSERT_TRUE(d.FireTimer(w));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.Click(w, 1));
  ASSERT_TRUE(d.WaitIdle());
  // After the click stops the timer, FireTimer returns false and no second event arrives, so
  // timers ends at 1.
  EXPECT_FALSE(d.FireTimer(w));  // the timer is off
  ASSERT_TRUE(d.CloseBox(w));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(timers, 1);
}

TEST(EventLoop, PropertiesReadAndWrittenThroughTheValueStack) {
  std::vector<std::string> got;
  Driver d;
  d.Start([&] {
    Window w;
    ASSERT_TRUE(w.Open(Frame()));
    // A number pushed and popped into Width, then pushed back, comes out of the stack as text.
    PushNumber(123);
    PopProperty(0, PROP::Width);
    PushProperty(0, PROP::Width);
    got.push_back(PopString());
    PushString("Ready");
    // The trailing 2 picks the second status zone, as the snapshot in the next test shows.
    PopProperty(0, PROP::StatusText, 2);
    PushProperty(0, PROP::Handle);
    got.push_back(PopString());
    w.Set(-1, PROP::Disable, 1);
    w.Set(0, PROP::Maximize, 1);
    got.push_back(w.Get(0, PROP::Maximize));
    got.push_back(w.Get(0, PROP::Iconize));
    // Every push was matched by a pop, so the stack depth is back to 0.
    got.push_back(std::to_string(ValueStackDepth()));
  });
  ASSERT_TRUE(d.WaitEnd());
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], "123");
  // The handle is only checked to be non-zero.
  EXPECT_NE(got[1], "0");
  EXPECT_EQ(got[2], "1");
  EXPECT_EQ(got[3], "0");
  EXPECT_EQ(got[4], "0");
}

TEST(EventLoop, TheModelShowsPropertyChangesToTheDriver) {
  Driver d;
  d.Start([&] {
    Window w;
    ASSERT_TRUE(w.Open(Frame()));
    w.Set(0, PROP::StatusText, "Ready", 2);
    w.Set(-1, PROP::Disable, 1);
    w.SetText(0, "Renamed");
    while (w.Accept()) {
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  int f = d.Find("Renamed");
  ASSERT_NE(f, 0);
  std::optional<WindowSnapshot> s = d.Window(f);
  // Status zone 1 stays empty and zone 2 holds Ready.
  EXPECT_EQ(s->status_texts, (std::vector<std::string>{"", "Ready"}));
  EXPECT_FALSE(d.Enabled(f, -1));
  EXPECT_FALSE(d.ChooseMenu(f, -1));  // a person cannot choose a disabled item
  ASSERT_TRUE(d.CloseBox(f));
  ASSERT_TRUE(d.WaitEnd());
}

TEST(EventLoop, CutCopyAndPasteActOnTheFocusedControl) {
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    // An entry control created at run time as field 9, then given text and the focus.
    ASSERT_TRUE(frame.CreateControl(ControlDef{.kind = ControlKind::kEntry, .field = 9}));
    frame.Change(9, "secret");
    frame.Select(9);
    while (frame.Accept()) {
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  int f = d.Find("Test Frame");
  ASSERT_TRUE(d.ChooseMenu(f, {"Edit", "Copy"}));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Clipboard(), "secret");
  d.SetClipboard("pasted");
  // Choosing item -4 puts the clipboard text into field 9.
  ASSERT_TRUE(d.ChooseMenu(f, -4));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Value(f, 9), "pasted");
  ASSERT_TRUE(d.CloseBox(f));
  ASSERT_TRUE(d.WaitEnd());
}

}  // namespace
}  // namespace kv
