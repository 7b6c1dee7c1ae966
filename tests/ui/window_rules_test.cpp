// The window kinds' opening rules and the runtime errors of the window runtime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors.h"
#include "tests/ui/test_windows.h"
#include "ui/headless/driver.h"
#include "ui/window.h"

namespace kv {
namespace {

using testing::Child;
using testing::Frame;
using testing::Plain;
using testing::SystemModal;

// This report definition has only a name and a kind. The test below opens it and then tries to
// post an event.
const WindowDef& Report() {
  static const WindowDef def{.name = "TEST$REPORT", .kind = WindowKind::kReport};
  return def;
}

// Runs `body` as the whole program and returns once it has ended.
void RunProgram(std::function<void()> body) {
  // The driver lives only for this call, and WaitEnd blocks until every program thread has
  // finished.
  Driver d;
  d.Start(std::move(body));
  ASSERT_TRUE(d.WaitEnd());
}

// The error code `step` leaves, from a clean error state.
int ErrorOf(const std::function<void()>& step) {
  // Clear() first, so that ErrorCode() reports only what `step` left, which is 0 when it succeeds.
  Clear();
  step();
  return ErrorCode();
}

TEST(WindowRules, OpeningErrorsOnTheFirstThread) {
  std::vector<int> codes;
  std::string accept_text;
  RunProgram([&] {
    codes.push_back(ErrorOf([] { EXPECT_FALSE(Accept()); }));  // no window yet
    accept_text = ErrorText();
    Window child;
    codes.push_back(ErrorOf([&] { EXPECT_FALSE(child.Open(Child())); }));  // no frame
    Window frame;
    codes.push_back(ErrorOf([&] { EXPECT_TRUE(frame.Open(Frame())); }));
    codes.push_back(ErrorOf([&] { EXPECT_FALSE(frame.Open(Frame())); }));  // already open
    Window second;
    codes.push_back(ErrorOf([&] { EXPECT_FALSE(second.Open(Frame())); }));  // second frame
    codes.push_back(ErrorOf([&] { EXPECT_FALSE(child.Open(Child())); }));   // frame's thread
    Window missing;
    codes.push_back(ErrorOf([&] { EXPECT_FALSE(missing.Open("NOSUCH", "WINDOW")); }));
    codes.push_back(ErrorOf([&] { missing.Close(); }));  // not open
    codes.push_back(ErrorOf([&] { EXPECT_FALSE(missing.Accept()); }));
    frame.Close();
  });
  // In order: 537 is Accept with no window, 530 a child with no frame, 0 the frame opening, 535
  // reopening an open window, 526 a second frame, 532 a child on the frame's thread, 529 an
  // unknown definition, and 536 for both Close and Accept on a window that is not open.
  EXPECT_EQ(codes, (std::vector<int>{537, 530, 0, 535, 526, 532, 529, 536, 536}));
  EXPECT_EQ(accept_text, "ACCEPT loop requires a window");
}

TEST(WindowRules, AnMdiChildOpensOnAnotherThread) {
  int code = -1;
  RunProgram([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    Start([&] {
      Window child;
      code = ErrorOf([&] { EXPECT_TRUE(child.Open(Child())); });
      PostEvent(EVENT::CloseWindow, 0, 0);  // to the first thread's frame
    });
    while (frame.Accept()) {
    }
  });
  EXPECT_EQ(code, 0);
}

TEST(WindowRules, WindowsFoundByModuleAndLabelInAnyCase) {
  // Opening by module "test" and label "Plain" finds "TEST$PLAIN" after it is registered, with
  // letter case ignored. Text(0) reads back the caption.
  RegisterWindowDef(Plain());
  bool opened = false;
  std::string caption;
  RunProgram([&] {
    Window w;
    opened = w.Open("test", "Plain");
    caption = w.Text(0);
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(caption, "Plain");
}

TEST(WindowRules, AReportTakesNoEvents) {
  int code = -1;
  RunProgram([&] {
    Window report;
    ASSERT_TRUE(report.Open(Report()));
    code = ErrorOf([] { PostEvent(EVENT::Accepted, 1); });
  });
  // Posting an event while only a report window is open fails with 522.
  EXPECT_EQ(code, 522);
}

TEST(WindowRules, ASystemModalWindowHoldsOffTheOthers) {
  std::vector<int> codes;
  Driver d;
  d.Start([&] {
    Window frame;
    Window plain;
    ASSERT_TRUE(plain.Open(Plain()));
    Window modal;
    ASSERT_TRUE(modal.Open(SystemModal()));
    // While the modal window is open, opening the frame fails with 527. Once the modal is closed,
    // the frame opens.
    codes.push_back(ErrorOf([&] { EXPECT_FALSE(frame.Open(Frame())); }));
    modal.Close();
    ASSERT_TRUE(frame.Open(Frame()));
    ASSERT_TRUE(modal.Open(SystemModal()));
    codes.push_back(ErrorOf([&] { EXPECT_FALSE(plain.Accept()); }));
    codes.push_back(ErrorOf(
        [&] { EXPECT_FALSE(plain.CreateControl({.kind = ControlKind::kEntry, .field = 5})); }));
    codes.push_back(ErrorOf([&] { plain.SetText(1, "x"); }));
    Start([&] {
      Window child;
      codes.push_back(ErrorOf([&] { EXPECT_FALSE(child.Open(Child())); }));
    });
    while (modal.Accept()) {
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  // Input reaches the modal window only.
  EXPECT_FALSE(d.Click(d.Find("Plain"), 1));
  EXPECT_FALSE(d.CloseBox(d.Find("Test Frame")));
  ASSERT_TRUE(d.CloseBox(d.Find("Modal")));
  ASSERT_TRUE(d.WaitEnd());
  // With the modal reopened: Accept on plain gives 540, CreateControl 541, SetText 542, and
  // opening a child on a started thread 531.
  EXPECT_EQ(codes, (std::vector<int>{527, 540, 541, 542, 531}));
}

TEST(WindowRules, DisabledAndHiddenControlsTakeNoInput) {
  Driver d;
  d.Start([&] {
    Window w;
    ASSERT_TRUE(w.Open(testing::Form()));
    w.Disable(6);
    w.Hide(7);
    while (w.Accept()) {
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("Form");
  EXPECT_FALSE(d.Click(w, 6));
  EXPECT_FALSE(d.Click(w, 7));
  // A field number that no control has is refused too.
  EXPECT_FALSE(d.Click(w, 99));
  ASSERT_TRUE(d.CloseBox(w));
  ASSERT_TRUE(d.WaitEnd());
}

TEST(WindowRules, ControlsMadeAndDestroyedAtRunTime) {
  std::vector<int> fields;
  Driver d;
  d.Start([&] {
    Window w;
    ASSERT_TRUE(w.Open(Plain()));
    ASSERT_TRUE(w.CreateControl({.kind = ControlKind::kBox, .field = 204, .alerts = {1}}));
    // The second argument places the image inside box 204, so the image belongs to the box.
    ASSERT_TRUE(w.CreateControl({.kind = ControlKind::kImage, .field = 104}, 204));
    // Field 204 is already in use, so creating another control with it fails.
    EXPECT_FALSE(w.CreateControl({.kind = ControlKind::kBox, .field = 204}));  // taken
    while (w.Accept()) {
      if (Event() == EVENT::AlertKey) {
        fields.push_back(Field());
        w.DestroyControl(204);  // its picture goes with it
      }
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  int w = d.Find("Plain");
  // The three controls are the OK button, the box and the image.
  EXPECT_EQ(d.Window(w)->controls.size(), 3u);
  ASSERT_TRUE(d.Key(w, KEY::MouseLeft, 204));
  ASSERT_TRUE(d.WaitIdle());
  // Destroying the box removes its image as well, which leaves only OK.
  EXPECT_EQ(d.Window(w)->controls.size(), 1u);
  ASSERT_TRUE(d.CloseBox(w));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(fields, (std::vector<int>{204}));
}

}  // namespace
}  // namespace kv
