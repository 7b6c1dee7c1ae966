// Window placements through KVR32.INI, used through the headless driver: a small
// procedure is started from the frame's menu, the person moves, sizes, maximizes and
// minimizes its window and the frame, and the next run finds them where they were left.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/procedure.h"
#include "app/window_placement.h"
#include "app/windows/main_windows.h"
#include "runtime/errors.h"
#include "tests/app/config_sandbox.h"
#include "ui/headless/driver.h"
#include "ui/window.h"

namespace kv {

// gtest finds this overload by argument-dependent lookup in namespace kv, so a failing comparison
// of Rect values prints as {30, 40, 200, 150}; PrintToString in the edge-at-0 test uses it for its
// trace label as well.
static void PrintTo(const Rect& r, std::ostream* out) {
  *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

// An MDI child with a sizing border and a maximize box; its defined rectangle {4, 4, 160, 100} is
// what an untouched window saves and where it opens when a stored placement is not used.
const WindowDef kSizable{
    .name = "PLACEDLIST$QUICKWINDOW",
    .kind = WindowKind::kMdiChild,
    .caption = "Placed List",
    .at = {4, 4, 160, 100},
    .resizable = true,
    .maximize_box = true,
};
// Not resizable, so the restore and save cases expect it to keep its defined 120 x 60 while only
// its position follows the file or a drag.
const WindowDef kFixed{
    .name = "PLACEDFORM$WINDOW",
    .kind = WindowKind::kWindow,
    .caption = "Placed Form",
    .at = {10, 12, 120, 60},
};

// The same rectangle as kFixed but centred; with no saved section the restore case expects it at
// {0, 0, 120, 60}.
const WindowDef kCentred{
    .name = "PLACEDDIALOG$WINDOW",
    .kind = WindowKind::kWindow,
    .caption = "Placed Dialog",
    .at = {10, 12, 120, 60},
    .centered = true,
};

// The window the test procedure opens and the procedure name it goes by.
const WindowDef* g_window = &kSizable;
// The procedure name doubles as the INI section name; any definition other than kFixed or kCentred
// maps to PlacedList.
const char* ProcedureName() {
  return g_window == &kFixed ? "PlacedForm" : g_window == &kCentred ? "PlacedDialog" : "PlacedList";
}

// Runs as the frame's Passwords menu item; it opens whatever g_window points at and stays in the
// Accept loop until that loop reports the window finished, or returns at once if the window fails
// to open.
void PlacedProcedure() {
  ProcedureScope proc(ProcedureName());
  if (!proc.Open(*g_window)) return;
  while (proc.window().Accept()) {
  }
}

// A file that does not exist yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Binary mode writes the text byte for byte and truncates any earlier file.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The lines of one section of the file, in file order.
std::vector<std::string> SectionLines(const std::string& path, const std::string& section) {
  std::vector<std::string> out;
  std::istringstream in(ReadFile(path));
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // Any line starting with '[' ends the current section, and only an exact "[Name]" starts the
    // wanted one; blank lines are skipped. For "; kept\n[PlacedList]\nMaximize=No\n" and
    // PlacedList the result is {"Maximize=No"}.
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + section + "]";
    } else if (inside && !line.empty()) {
      out.push_back(line);
    }
  }
  return out;
}

class WindowPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)testing::kConfigSandboxInstalled;
    // Every case writes, removes and reads this one placement file.
    ini_ = PlacementFilePath();
    SetStartupFileCheck([] { return false; }, {});
    // Reroutes File > Passwords to PlacedProcedure, which is how OpenPlaced reaches the window
    // under test.
    SetMenuProcedure(MAINMENU::Passwords, {PlacedProcedure, 50000});
    // Resets the shared window choice so one test's pick never leaks into the next.
    g_window = &kSizable;
  }
  // Both hooks are set back to empty values so later tests in the binary do not run the test
  // procedure.
  void TearDown() override {
    SetMenuProcedure(MAINMENU::Passwords, {});
    SetStartupFileCheck({}, {});
  }

  // Starts the program; returns the frame.
  int StartProgram() {
    // Waiting for idle lets the frame appear before it is looked up by name.
    d_.Start(ProgramBody);
    EXPECT_TRUE(d_.WaitIdle());
    return d_.Find("MAIN$APPFRAME");
  }
  // Starts the program and opens the test procedure's window; returns it.
  int OpenPlaced(const WindowDef* def = &kSizable) {
    // Must be set before the menu is chosen, because PlacedProcedure reads g_window when it
    // starts.
    g_window = def;
    frame_ = StartProgram();
    EXPECT_TRUE(d_.ChooseMenu(frame_, {"File", "Passwords"}));
    EXPECT_TRUE(d_.WaitIdle());
    return d_.Find(def->name);
  }
  // The window is closed and allowed to settle before the frame is closed, so the window's own
  // close finishes before the program ends; each step is an ASSERT, so a failure returns from the
  // helper.
  void CloseAndEnd(int window) {
    ASSERT_TRUE(d_.CloseBox(window));
    ASSERT_TRUE(d_.WaitIdle());
    ASSERT_TRUE(d_.CloseBox(frame_));
    ASSERT_TRUE(d_.WaitEnd());
  }
  // A missing snapshot records a failure and returns a default WindowSnapshot, so the caller's
  // comparisons still run.
  WindowSnapshot Shown(int window) {
    std::optional<WindowSnapshot> w = d_.Window(window);
    EXPECT_TRUE(w.has_value());
    return w.value_or(WindowSnapshot{});
  }

  Driver d_;
  std::string ini_;
  int frame_ = 0;
};

// One restore case: the placement file's text (empty means the file is removed) and the rectangle
// and maximized state the opened window must show.
struct RestoreCase {
  const char* what;
  const WindowDef* window;
  std::string ini;  // "": no file
  Rect at;
  bool maximized;
};

// "Maximize=No XPosit=4" -> {"Maximize=No", "XPosit=4"}.
std::vector<std::string> Keys(const std::string& keys) {
  // Splitting on whitespace means no key here can contain a space, which is why the padded
  // Maximize value is appended as raw text.
  std::vector<std::string> out;
  std::istringstream in(keys);
  for (std::string key; in >> key;)
    out.push_back(key);
  return out;
}

// "[Section]" and a line for each key.
std::string Ini(const std::string& section, const std::string& keys) {
  // For example, Ini("PlacedList", "Maximize=No XPosit=4") gives
  // "[PlacedList]\nMaximize=No\nXPosit=4\n".
  std::string text = "[" + section + "]\n";
  for (const std::string& key : Keys(keys))
    text += key + "\n";
  return text;
}

TEST_F(WindowPlacementTest, TheSavedPlacementIsRestoredWhenTheWindowOpens) {
  const Rect sizable = kSizable.at;
  const int fw = kFixed.at.width, fh = kFixed.at.height;
  const std::string list = "PlacedList";
  const std::string all = "XPosit=30 YPosit=40 Width=200 Height=150";
  // Builds a quoted value of Yes, 17 spaces and No; if only its first 20 characters are read, the
  // value is Yes followed by blanks and the No is dropped, so that case expects a maximized
  // window.
  const std::string twenty = "\"Yes" + std::string(17, ' ') + "No\"";
  // clang-format off
  const RestoreCase cases[] = {
      {"no file", &kSizable, "", sizable, false},
      {"another procedure's section", &kSizable,
       Ini("Other", "Maximize=Yes XPosit=30 YPosit=40 Width=200 Height=150"), sizable, false},
      {"every key", &kSizable, Ini(list, "Maximize=No " + all), {30, 40, 200, 150}, false},
      {"maximized", &kSizable, Ini(list, "Maximize=Yes " + all), {30, 40, 200, 150}, true},
      {"left edge 0: neither placed nor maximized", &kSizable,
       Ini(list, "Maximize=Yes XPosit=0 YPosit=40 Width=200 Height=150"), sizable, false},
      {"no left edge: neither placed nor maximized", &kSizable,
       Ini(list, "Maximize=Yes YPosit=40 Width=200 Height=150"), sizable, false},
      {"top edge 0: not placed, still maximized", &kSizable,
       Ini(list, "Maximize=Yes XPosit=30 YPosit=0 Width=200 Height=150"), sizable, true},
      {"height 0: not placed", &kSizable,
       Ini(list, "Maximize=No XPosit=30 YPosit=40 Width=200 Height=0"), sizable, false},
      {"negative edges count", &kSizable,
       Ini(list, "Maximize=No XPosit=-20 YPosit=-8 Width=200 Height=150"),
       {-20, -8, 200, 150}, false},
      {"Maximize other than Yes", &kSizable,
       Ini(list, "Maximize=yes " + all), {30, 40, 200, 150}, false},
      {"Maximize read as 20 characters", &kSizable,
       Ini(list, all) + "Maximize=" + twenty + "\n", {30, 40, 200, 150}, true},
      {"fixed size: moved, never resized", &kFixed,
       Ini("PlacedForm", "Maximize=No XPosit=30 YPosit=40 Width=200 Height=150"),
       {30, 40, fw, fh}, false},
      {"fixed size needs no size", &kFixed,
       Ini("PlacedForm", "XPosit=30 YPosit=40"), {30, 40, fw, fh}, false},
      {"centred: no position of its own", &kCentred, "", {0, 0, fw, fh}, false},
      {"centred, then moved", &kCentred,
       Ini("PlacedDialog", "XPosit=30 YPosit=40"), {30, 40, fw, fh}, false},
  };
  // clang-format on
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Closing the window in the previous case writes a placement, so the file is removed first or
    // the no-file cases would see it.
    std::filesystem::remove(ini_);
    if (!c.ini.empty()) WriteFile(ini_, c.ini);
    // Each case starts a fresh program run, so the file is read anew when the window opens.
    int window = OpenPlaced(c.window);
    ASSERT_NE(window, 0);
    WindowSnapshot w = Shown(window);
    EXPECT_EQ(w.at, c.at);
    EXPECT_EQ(w.maximized, c.maximized);
    // No case stores a minimized state, so a window never opens iconized.
    EXPECT_FALSE(w.iconized);
    CloseAndEnd(window);
  }
}

// One save case: person acts on the opened window through the driver before it closes, and saved
// lists the keys expected afterwards.
struct SaveCase {
  const char* what;
  const WindowDef* window;
  std::function<void(Driver&, int)> person;
  std::string saved;  // the section's keys in file order; "": the older placement stays
};

TEST_F(WindowPlacementTest, ClosingTheWindowSavesItsNormalPlacement) {
  // An older placement that leaves the window where it is defined (left edge 0).
  const std::string older = "Maximize=Yes XPosit=0 YPosit=9 Width=300 Height=200";
  const Rect moved{30, 40, 200, 150};
  // ASSERT_TRUE inside the lambda only returns from the lambda, so a failed Place still lets the
  // case go on to close.
  auto move = [&](Driver& d, int w) { ASSERT_TRUE(d.Place(w, moved)); };
  // clang-format off
  const SaveCase cases[] = {
      {"untouched", &kSizable, [](Driver&, int) {},
       "Maximize=No XPosit=4 YPosit=4 Width=160 Height=100"},
      {"moved and sized", &kSizable, move,
       "Maximize=No XPosit=30 YPosit=40 Width=200 Height=150"},
      {"maximized", &kSizable,
       [&](Driver& d, int w) { move(d, w); ASSERT_TRUE(d.Maximize(w)); },
       "Maximize=Yes XPosit=30 YPosit=40 Width=200 Height=150"},
      {"maximized, then restored", &kSizable,
       [&](Driver& d, int w) {
         // Restoring after maximize returns to the moved rectangle, so the saved placement is that
         // normal rectangle with Maximize=No.
         move(d, w); ASSERT_TRUE(d.Maximize(w)); ASSERT_TRUE(d.RestoreNormal(w)); },
       "Maximize=No XPosit=30 YPosit=40 Width=200 Height=150"},
      {"minimized", &kSizable,
       [&](Driver& d, int w) { move(d, w); ASSERT_TRUE(d.Minimize(w)); }, ""},
      {"minimized from maximized", &kSizable,
       [&](Driver& d, int w) { ASSERT_TRUE(d.Maximize(w)); ASSERT_TRUE(d.Minimize(w)); }, ""},
      {"fixed size, dragged bigger", &kFixed, move,
       "Maximize=No XPosit=30 YPosit=40 Width=120 Height=60"},
  };
  // clang-format on
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Mirrors ProcedureName for the two definitions these cases use.
    const std::string section = c.window == &kFixed ? "PlacedForm" : "PlacedList";
    std::filesystem::remove(ini_);
    // The comment line precedes any section; the check below proves a rewrite of the section
    // leaves it in place.
    WriteFile(ini_, "; kept\n" + Ini(section, older));
    int window = OpenPlaced(c.window);
    ASSERT_NE(window, 0);
    c.person(d_, window);
    // Lets the person's actions settle before the close that triggers the save.
    ASSERT_TRUE(d_.WaitIdle());
    CloseAndEnd(window);
    // The saved keys are compared in file order: Maximize, XPosit, YPosit, Width, Height. The
    // minimized cases expect the older five lines unchanged, including their Maximize=Yes.
    EXPECT_EQ(SectionLines(ini_, section), Keys(c.saved.empty() ? older : c.saved));
    // rfind with position 0 only matches at the start, so this checks the file still begins with
    // the comment.
    EXPECT_EQ(ReadFile(ini_).rfind("; kept\n", 0), 0u);  // other lines stay
  }
}

TEST_F(WindowPlacementTest, AMaximizedWindowReopensMaximizedAndRestoresToItsPlacement) {
  const Rect moved{30, 40, 200, 150};
  int window = OpenPlaced();
  ASSERT_TRUE(d_.Place(window, moved));
  // Maximizing after the move makes the moved rectangle the normal placement that is saved
  // alongside Maximize=Yes.
  ASSERT_TRUE(d_.Maximize(window));
  CloseAndEnd(window);

  window = OpenPlaced();
  // The second run opens it maximized; restoring must then give the rectangle saved before
  // maximizing.
  EXPECT_TRUE(Shown(window).maximized);
  ASSERT_TRUE(d_.RestoreNormal(window));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_FALSE(Shown(window).maximized);
  EXPECT_EQ(Shown(window).at, moved);
  CloseAndEnd(window);
}

TEST_F(WindowPlacementTest, AWindowClosedMinimizedReopensAtTheOlderPlacement) {
  const Rect first{30, 40, 200, 150};
  int window = OpenPlaced();
  ASSERT_TRUE(d_.Place(window, first));
  CloseAndEnd(window);

  window = OpenPlaced();
  ASSERT_EQ(Shown(window).at, first);
  // This new rectangle is followed by a minimize, so closing writes nothing and the third run must
  // show the first placement again.
  ASSERT_TRUE(d_.Place(window, {50, 60, 100, 80}));
  ASSERT_TRUE(d_.Minimize(window));
  CloseAndEnd(window);

  window = OpenPlaced();
  EXPECT_EQ(Shown(window).at, first);
  EXPECT_FALSE(Shown(window).iconized);
  CloseAndEnd(window);
}

TEST_F(WindowPlacementTest, AnEdgeSavedAt0IsNotRestored) {
  // One rectangle has a left edge of 0, the other a top edge of 0; either way the window reopens
  // at its defined rectangle.
  for (const Rect& at : {Rect{0, 40, 200, 150}, Rect{30, 0, 200, 150}}) {
    SCOPED_TRACE(::testing::PrintToString(at));
    // Cleared per iteration so the first rectangle's save cannot affect the second.
    std::filesystem::remove(ini_);
    int window = OpenPlaced();
    ASSERT_TRUE(d_.Place(window, at));
    CloseAndEnd(window);
    window = OpenPlaced();
    EXPECT_EQ(Shown(window).at, kSizable.at);
    CloseAndEnd(window);
  }
}

TEST_F(WindowPlacementTest, TheFrameKeepsItsPlacementUnderMainAlsoWhenTheSessionEnds) {
  const Rect frame_at{20, 16, 500, 300};
  const Rect list_at{30, 40, 200, 150};
  int list = OpenPlaced();
  ASSERT_TRUE(d_.Place(frame_, frame_at));
  ASSERT_TRUE(d_.Place(list, list_at));
  ASSERT_TRUE(d_.WaitIdle());
  // The desktop session ends with the list still open: both placements are saved.
  ASSERT_TRUE(d_.Post(frame_, EVENT::CloseDown));
  ASSERT_TRUE(d_.WaitEnd());
  EXPECT_EQ(SectionLines(ini_, "Main"),
            (std::vector<std::string>{"Maximize=No", "XPosit=20", "YPosit=16", "Width=500",
                                      "Height=300"}));

  list = OpenPlaced();
  EXPECT_EQ(Shown(frame_).at, frame_at);
  EXPECT_EQ(Shown(list).at, list_at);
  // The maximized frame is saved on close with its normal rectangle kept, so the next start opens
  // maximized and restores to frame_at.
  ASSERT_TRUE(d_.Maximize(frame_));
  ASSERT_TRUE(d_.WaitIdle());
  CloseAndEnd(list);

  // Only the frame is started here, without opening the list.
  frame_ = StartProgram();
  EXPECT_TRUE(Shown(frame_).maximized);
  ASSERT_TRUE(d_.RestoreNormal(frame_));
  ASSERT_TRUE(d_.WaitIdle());
  EXPECT_EQ(Shown(frame_).at, frame_at);
  ASSERT_TRUE(d_.CloseBox(frame_));
  ASSERT_TRUE(d_.WaitEnd());
}

TEST_F(WindowPlacementTest, APlacementThatCannotBeWrittenLeavesTheErrorStateAlone) {
  // The configuration "directory" is a file: nothing can be written below it.
  std::string blocker = ini_ + ".blocker";
  WriteFile(blocker, "");
  const std::string unwritable = blocker + "/KVR32.INI";
  int code_after_save = -1;
  d_.Start([&] {
    Window w;
    ASSERT_TRUE(w.Open(kFixed));
    // Puts error code 33 in place before the save; the save must leave it there, as
    // code_after_save shows.
    Post(33);
    SaveWindowPlacement(w, "PlacedForm", unwritable);
    code_after_save = ErrorCode();
    // With the error cleared, the failed save and restore that follow must not set a new one.
    Clear();
    SaveWindowPlacement(w, "PlacedForm", unwritable);
    RestoreWindowPlacement(w, "PlacedForm", unwritable);
    EXPECT_EQ(ErrorCode(), 0);
    w.Close();
  });
  ASSERT_TRUE(d_.WaitEnd());
  EXPECT_EQ(code_after_save, 33);
  // The failed writes create no file at that path.
  EXPECT_FALSE(std::filesystem::exists(unwritable));
}

}  // namespace
}  // namespace kv
