// The program body, the frame and the splash, used through the headless driver.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/procedure.h"
#include "app/procedures.h"
#include "app/windows/main_windows.h"
#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "tests/app/main_menu_texts.h"
#include "ui/headless/driver.h"
#include "ui/window.h"

namespace kv {
namespace {

// In TestList, field 1 is bound to a 20-character string, and field 2 is the button whose press
// closes the window.
const WindowDef kTestList{
    .name = "TESTLIST$QUICKWINDOW",
    .kind = WindowKind::kMdiChild,
    .caption = "Test List",
    .at = {4, 4, 160, 100},
    .controls = {ControlDef{.kind = ControlKind::kEntry, .field = 1, .picture = "@s20"},
                 ControlDef{.kind = ControlKind::kButton, .field = 2, .text = "Cl&ose"}},
};

const WindowDef kTestForm{.name = "TESTFORM$WINDOW", .caption = "Test Form"};

// A small procedure of the standard shape, started from the menu in these tests.
void TestList() {
  // When the window cannot be opened, Open returns false and the procedure ends before its event
  // loop.
  ProcedureScope proc("TestList");
  // Twenty spaces, matching the length given to UseRef.
  std::string text(20, ' ');
  if (!proc.Open(kTestList)) return;
  Window& w = proc.window();
  w.Use(1, UseRef::String(&text, 20));
  // Each pass handles one event. Pressing field 2 posts CloseWindow instead of breaking out, so
  // closing goes through the event loop like any other close.
  while (w.Accept()) {
    if (Event() == EVENT::OpenWindow) proc.OpenWindowEvent({}, 1);
    if (Event() == EVENT::Accepted && Field() == 2) PostEvent(EVENT::CloseWindow);
  }
}

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProcedures();
    // Points the Passwords menu item at TestList, so both the menu and Ctrl+P open the test list.
    // TearDown clears this, the frame observer and the file-check hooks, because they outlive a
    // single test.
    SetMenuProcedure(MAINMENU::Passwords, {TestList, 50000});
  }
  void TearDown() override {
    SetMenuProcedure(MAINMENU::Passwords, {});
    SetFrameEventObserver({});
    SetStartupFileCheck({}, {});
  }
  // Runs the real program body on the driver and waits until it is idle; the returned frame id is
  // 0 when no MAIN$APPFRAME window exists.
  int StartProgram() {
    d.Start(ProgramBody);
    EXPECT_TRUE(d.WaitIdle());
    return d.Find("MAIN$APPFRAME");
  }
  int Count(const std::string& name) {
    int n = 0;
    for (const WindowSnapshot& w : d.Windows())
      n += w.name == name;
    return n;
  }
  Driver d;
};

TEST_F(MainFrameTest, TheFrameOpensWithItsWholeMenuAndTheSplashOnItsOwnThread) {
  int frame = StartProgram();
  ASSERT_NE(frame, 0);
  WindowSnapshot f = *d.Window(frame);
  EXPECT_EQ(f.kind, WindowKind::kApplication);
  std::vector<std::string> texts;
  for (const MenuSnapshot& m : f.menu)
    texts.push_back(m.separator ? "-" : m.text + (m.status.empty() ? "" : " / " + m.status));
  EXPECT_EQ(texts, testing::MainMenuTexts(""));
  // Fields -1 to -16 must each name a menu item, so all 16 are reachable by field number.
  for (int field = -1; field >= -16; --field)
    EXPECT_NE(f.MenuItem(field), nullptr) << field;
  EXPECT_EQ(f.MenuItem(MAINMENU::Passwords)->hotkey, KEY::Ctrl | 'P');

  int splash = d.Find("SPLASHR$WINDOW");
  ASSERT_NE(splash, 0);
  // The splash runs on a thread of its own, not on the frame's.
  EXPECT_NE(d.Window(splash)->thread, f.thread);
  EXPECT_EQ(d.Window(splash)->timer, 3000);  // 30 seconds
  ASSERT_TRUE(d.CloseBox(frame));
  ASSERT_TRUE(d.WaitEnd());
}

TEST_F(MainFrameTest, TheFirstAcceptedCommandClosesTheSplashAndIsCarriedOut) {
  int frame = StartProgram();
  ASSERT_NE(d.Find("SPLASHR$WINDOW"), 0);
  // One menu choice both closes the splash and still starts the list.
  ASSERT_TRUE(d.ChooseMenu(frame, {"File", "Passwords"}));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Find("SPLASHR$WINDOW"), 0);
  EXPECT_EQ(Count("TESTLIST$QUICKWINDOW"), 1);
  ASSERT_TRUE(d.ChooseMenu(frame, {"File", "Exit"}));
  ASSERT_TRUE(d.WaitEnd());
}

TEST_F(MainFrameTest, StartingTheSameItemTwiceGivesTwoIndependentWindows) {
  int frame = StartProgram();
  // Ctrl+P twice: each start must get its own thread and its own window.
  ASSERT_TRUE(d.Key(frame, KEY::Ctrl | 'P'));
  ASSERT_TRUE(d.Key(frame, KEY::Ctrl | 'P'));
  ASSERT_TRUE(d.WaitIdle());
  std::vector<WindowSnapshot> lists;
  for (const WindowSnapshot& w : d.Windows()) {
    if (w.name == "TESTLIST$QUICKWINDOW") lists.push_back(w);
  }
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_NE(lists[0].thread, lists[1].thread);
  // Typing into one leaves the other as it was; closing one leaves the other open.
  ASSERT_TRUE(d.Type(lists[0].id, 1, "first"));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Value(lists[0].id, 1), "first");
  EXPECT_EQ(d.Value(lists[1].id, 1), "");
  // Field 2 is the Close button; one list goes and the other stays.
  ASSERT_TRUE(d.Click(lists[0].id, 2));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(Count("TESTLIST$QUICKWINDOW"), 1);
  ASSERT_TRUE(d.CloseBox(frame));
  ASSERT_TRUE(d.WaitEnd());
  // After the program ends no thread is left, including those of the two lists.
  EXPECT_EQ(RunningThreads(), 0);
}

TEST_F(MainFrameTest, TheSplashClosesOnItsTimerOrAMouseClick) {
  int frame = StartProgram();
  int splash = d.Find("SPLASHR$WINDOW");
  ASSERT_TRUE(d.FireTimer(splash));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Find("SPLASHR$WINDOW"), 0);
  ASSERT_TRUE(d.CloseBox(frame));
  ASSERT_TRUE(d.WaitEnd());

  // A second driver runs the program again to test the mouse-click path, since the first program
  // has already ended.
  Driver again;
  again.Start(ProgramBody);
  ASSERT_TRUE(again.WaitIdle());
  ASSERT_TRUE(again.Key(again.Find("SPLASHR$WINDOW"), KEY::MouseLeft));
  ASSERT_TRUE(again.WaitIdle());
  EXPECT_EQ(again.Find("SPLASHR$WINDOW"), 0);
  ASSERT_TRUE(again.CloseBox(again.Find("MAIN$APPFRAME")));
  ASSERT_TRUE(again.WaitEnd());
}

TEST_F(MainFrameTest, CloseDownClosesTheFrameAndEveryWindowThroughTheNormalPath) {
  std::vector<int> events;
  // Records every event the frame sees; close-down must reach the frame as CloseDown followed by
  // CloseWindow, its last two events.
  SetFrameEventObserver([&](int event, int) { events.push_back(event); });
  int frame = StartProgram();
  ASSERT_TRUE(d.ChooseMenu(frame, MAINMENU::Passwords));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.Post(frame, EVENT::CloseDown));
  ASSERT_TRUE(d.WaitEnd());
  // The list opened from the menu is gone as well, not only the frame.
  EXPECT_TRUE(d.Windows().empty());
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], EVENT::CloseDown);
  EXPECT_EQ(events.back(), EVENT::CloseWindow);
}

TEST_F(MainFrameTest, AStartThatFailsSaysSoAndNothingElseHappens) {
  int frame = StartProgram();
  // The first command closes the splash; then 64 lists take every thread entry.
  ASSERT_TRUE(d.ChooseMenu(frame, MAINMENU::Passwords));
  ASSERT_TRUE(d.WaitIdle());
  // The first start already made one list, so these 63 bring the total to 64.
  for (int i = 1; i < 64; ++i)
    ASSERT_TRUE(d.ChooseMenu(frame, MAINMENU::Passwords));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Find("SPLASHR$WINDOW"), 0);
  EXPECT_EQ(Count("TESTLIST$QUICKWINDOW"), 64);
  // The 65th start fails with a message box that waits for an answer; after OK the count must
  // still be 64.
  ASSERT_TRUE(d.ChooseMenu(frame, MAINMENU::Passwords));
  std::optional<Request> box = d.WaitForRequest();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->lines.at(0), "The window could not be opened: too many windows are open.");
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.AnswerMessage(BUTTON::Ok));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(Count("TESTLIST$QUICKWINDOW"), 64);
  ASSERT_TRUE(d.ChooseMenu(frame, {"File", "Exit"}));
  ASSERT_TRUE(d.WaitEnd());
}

TEST_F(MainFrameTest, TheUpgradeRunsBeforeTheFrameWhenTheFileTestAsksForIt) {
  std::vector<std::string> order;
  // The file test reports that an upgrade is needed; the upgrade callback and the frame's
  // OpenWindow event each log, in the order they run.
  SetStartupFileCheck([] { return true; }, [&] { order.push_back("upgrade"); });
  SetFrameEventObserver([&](int event, int) {
    if (event == EVENT::OpenWindow) order.push_back("frame");
  });
  int frame = StartProgram();
  ASSERT_TRUE(d.CloseBox(frame));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(order, (std::vector<std::string>{"upgrade", "frame"}));
}

TEST(ProcedurePattern, RequestInResponseOutAndTheHooksInOrder) {
  std::vector<std::string> log;
  // Each hook appends to log, so the expected list at the end fixes the order in which the
  // procedure machinery calls them.
  SetProcedureHooks({
      .push_scope = [&] { log.push_back("push"); },
      .pop_scope = [&] { log.push_back("pop"); },
      .restore_placement = [&](Window&,
                               const std::string& name) { log.push_back("restore " + name); },
      .save_placement = [&](Window&, const std::string& name) { log.push_back("save " + name); },
  });
  int32_t seen_request = -1, seen_call_request = -1, first_response = -1, second_response = -1;
  Driver d;
  d.Start([&] {
    first_response = CallProcedure(
        [&] {
          ProcedureScope proc("UpdateThing");
          seen_request = proc.request;
          // Read inside the procedure after ProcedureScope is built; the test expects 0 here while
          // proc.request keeps Change.
          seen_call_request = CallRequest;
          // The open callback runs here, and the release callback runs when the scope ends, before
          // the placement is saved.
          ASSERT_TRUE(proc.UseFile({"Things",
                                    [&] {
                                      log.push_back("open Things");
                                      return true;
                                    },
                                    [&] { log.push_back("release Things"); }}));
          ASSERT_TRUE(proc.Open(kTestForm));
          proc.response = RESPONSE::Completed;
        },
        REQUEST::Change);
    second_response = CallProcedure([] {
      ProcedureScope proc("Other");
      proc.response = 0;
    });
  });
  ASSERT_TRUE(d.WaitEnd());
  SetProcedureHooks({});
  EXPECT_EQ(seen_request, REQUEST::Change);
  EXPECT_EQ(seen_call_request, 0);
  EXPECT_EQ(first_response, RESPONSE::Completed);
  EXPECT_EQ(second_response, RESPONSE::Cancelled);  // 0 becomes cancelled
  // Placement is restored when the window opens and saved after the file is released; the second
  // procedure opened neither a file nor a window, so it logs only push and pop.
  EXPECT_EQ(
      log, (std::vector<std::string>{"push", "open Things", "restore UpdateThing", "release Things",
                                     "save UpdateThing", "pop", "push", "pop"}));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The start-up file test over real files in a scratch working directory.
class StartupFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unlike DataDirectory, only /tmp is used and no data file is created, so each test starts in
    // an empty directory.
    char pattern[] = "/tmp/kvstartupXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_), 0);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  char old_cwd_[4096];
};

TEST_F(StartupFileTest, OnlyAFileInThePreviousLayoutAsksForTheUpgrade) {
  EXPECT_FALSE(PasswordFileNeedsUpgrade());  // no file: nothing to convert, none created
  // Confirms that the check created no file.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));

  Create(PasswordsOld);
  ASSERT_EQ(ErrorCode(), 0);
  // A file created through the previous layout's declaration asks for the upgrade, and the check
  // leaves no error code.
  EXPECT_TRUE(PasswordFileNeedsUpgrade());
  EXPECT_EQ(ErrorCode(), 0);

  Remove(Passwords);
  ASSERT_EQ(ErrorCode(), 0);
  // After Remove and Create through the current declaration, the file must not ask for the
  // upgrade.
  Create(Passwords);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(PasswordFileNeedsUpgrade());
  Open(Passwords, kOpenReadWriteDenyNone);  // the test left the file closed
  EXPECT_EQ(ErrorCode(), 0);
  Close(Passwords);
}

}  // namespace
}  // namespace kv
