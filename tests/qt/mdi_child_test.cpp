// An MDI child, or a window with a menu and a status bar, that is still open when the frame
// closes at the end of the run: the frame's widgets take the window's with them, and what
// its procedure changes on its way out (its list's rows, a control's text, a menu item,
// a status zone) must not reach widgets that are gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/procedure.h"
#include "app/windows/main_windows.h"
#include "tests/app/config_sandbox.h"
#include "tests/qt/run_until.h"
#include "ui/qt/qt_backend.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

const WindowDef kChild{
    .name = "QTLISTCHILD$QUICKWINDOW",
    .kind = WindowKind::kMdiChild,
    .caption = "List Child",
    .at = {4, 4, 120, 90},
    .resizable = true,
    .controls =
        {ControlDef{.kind = ControlKind::kSheet,
                    .field = 2,
                    .at = {2, 2, 116, 70},
                    .children = {ControlDef{.kind = ControlKind::kTab,
                                            .text = "Browsing Records",
                                            .children = {ControlDef{.kind = ControlKind::kList,
                                                                    .field = 1,
                                                                    .format = "60L~Name~@s20@",
                                                                    .at = {6, 16, 108, 52}}}}}},
         ControlDef{
             .kind = ControlKind::kButton, .field = 3, .text = "Cl&ose", .at = {78, 74, 40, 14}}},
};

bool g_child_closed = false;

// A window of its own with a menu and a status bar, as the report preview is one.
const WindowDef kDialog{
    .name = "QTMENUDIALOG$WINDOW",
    .caption = "Menu Dialog",
    .at = {0, 0, 120, 60},
    .status_zones = {-1, 60},
    .menu = {MenuDef{.text = "&View", .field = 1, .items = {MenuDef{.text = "&Next", .field = 2}}}},
    .controls = {ControlDef{
        .kind = ControlKind::kButton, .field = 3, .text = "Cl&ose", .at = {40, 20, 40, 14}}},
};

bool g_dialog_closed = false;

void MenuDialog() {
  ProcedureScope proc("QtMenuDialog");
  if (!proc.Open(kDialog)) return;
  Window& w = proc.window();
  while (w.Accept()) {
    if (Event() == EVENT::CloseWindow) {
      // The way out changes the menu and the status bar, as the preview's drawing does.
      w.Set(2, PROP::Text, "&Closed");
      w.Disable(2);
      w.Set(0, PROP::StatusText, "Closed", 2);
      g_dialog_closed = true;
    }
  }
}

void ListChild() {
  ProcedureScope proc("QtListChild");
  if (!proc.Open(kChild)) return;
  Window& w = proc.window();
  w.SetRows(1, {"Ann", "Bob"});
  while (w.Accept()) {
    if (Event() == EVENT::CloseWindow) {
      // The way out changes the window: the rows go, the button's text changes.
      w.SetRows(1, {});
      w.SetText(3, "Closed");
      w.Set(1, PROP::Height, 40);
      g_child_closed = true;
    }
  }
}

int WindowNamed(const std::string& name) {
  for (int id : OpenWindowIds()) {
    WindowSnapshot s;
    if (Snapshot(id, &s) && s.name == name) return id;
  }
  return 0;
}

// Starts `procedure` from File > Passwords, waits for its window `name` on the screen,
// then ends the run while it is open: the frame closes first.
void CloseTheFrameWhileOpen(Procedure procedure, const std::string& name) {
  (void)testing::kConfigSandboxInstalled;
  RegisterMainWindows();
  SetStartupFileCheck([] { return false; }, {});
  SetMenuProcedure(MAINMENU::Passwords, {std::move(procedure), 50000});
  auto backend = std::make_unique<QtBackend>();
  Begin(backend.get(), ProgramBody);
  ASSERT_TRUE(RunUntil([&] { return backend->Frame() != nullptr; }));
  ASSERT_TRUE(InputAccepted(WindowNamed("MAIN$APPFRAME"), MAINMENU::Passwords));
  ASSERT_TRUE(RunUntil([&] {
    int window = WindowNamed(name);
    return window != 0 && backend->WindowWidget(window) != nullptr;
  }));
  backend->CloseDown();
  EXPECT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
  QApplication::processEvents();
  backend.reset();
  SetMenuProcedure(MAINMENU::Passwords, {});
  SetStartupFileCheck({}, {});
}

TEST(QtMdiChild, AChildOpenAtTheEndClosesAfterTheFrameWithoutHarm) {
  CloseTheFrameWhileOpen(ListChild, kChild.name);
  EXPECT_TRUE(g_child_closed);
}

TEST(QtMdiChild, ADialogWithAMenuOpenAtTheEndClosesAfterTheFrameWithoutHarm) {
  CloseTheFrameWhileOpen(MenuDialog, kDialog.name);
  EXPECT_TRUE(g_dialog_closed);
}

}  // namespace
}  // namespace kv
