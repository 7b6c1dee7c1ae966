// An MDI child that is still open when the frame closes at the end of the run: the frame's
// widgets take the child's with them, and what the child's procedure changes on its way
// out (its list's rows, a control's text) must not reach widgets that are gone.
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

TEST(QtMdiChild, AChildOpenAtTheEndClosesAfterTheFrameWithoutHarm) {
  (void)testing::kConfigSandboxInstalled;
  RegisterMainWindows();
  SetStartupFileCheck([] { return false; }, {});
  SetMenuProcedure(MAINMENU::Passwords, {ListChild, 50000});
  auto backend = std::make_unique<QtBackend>();
  Begin(backend.get(), ProgramBody);
  ASSERT_TRUE(RunUntil([&] { return backend->Frame() != nullptr; }));
  ASSERT_TRUE(InputAccepted(WindowNamed("MAIN$APPFRAME"), MAINMENU::Passwords));
  ASSERT_TRUE(RunUntil([&] {
    int child = WindowNamed(kChild.name);
    return child != 0 && backend->WindowWidget(child) != nullptr;
  }));
  backend->CloseDown();
  EXPECT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
  QApplication::processEvents();
  EXPECT_TRUE(g_child_closed);
  backend.reset();
  SetMenuProcedure(MAINMENU::Passwords, {});
  SetStartupFileCheck({}, {});
}

}  // namespace
}  // namespace kv
