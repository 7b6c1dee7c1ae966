// Window placements on real widgets: the frame and an MDI child open where KVR32.INI says,
// a child saved maximized opens maximized and a person's restore brings it back to its
// placement, where the person moves it is what its close writes, and a frame maximized
// at the session's end saves the placement it would return to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/main_frame.h"
#include "app/procedure.h"
#include "app/procedures.h"
#include "app/window_placement.h"
#include "app/windows/main_windows.h"
#include "tests/app/config_sandbox.h"
#include "tests/qt/run_until.h"
#include "ui/qt/qt_backend.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

const WindowDef kChild{
    .name = "QTPLACED$QUICKWINDOW",
    .kind = WindowKind::kMdiChild,
    .caption = "Placed",
    .at = {4, 4, 100, 60},
    .resizable = true,
    .maximize_box = true,
};

void PlacedChild() {
  ProcedureScope proc("QtPlaced");
  if (!proc.Open(kChild)) return;
  while (proc.window().Accept()) {
  }
}

int WindowNamed(const std::string& name) {
  for (int id : OpenWindowIds()) {
    WindowSnapshot s;
    if (Snapshot(id, &s) && s.name == name) return id;
  }
  return 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class QtPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)testing::kConfigSandboxInstalled;
    RegisterProcedures();
    SetStartupFileCheck([] { return false; }, {});
    SetMenuProcedure(MAINMENU::Passwords, {PlacedChild, 50000});
    backend_ = std::make_unique<QtBackend>();
  }
  void TearDown() override {
    EndRun(*backend_);
    backend_.reset();
    SetMenuProcedure(MAINMENU::Passwords, {});
    SetStartupFileCheck({}, {});
  }
  std::unique_ptr<QtBackend> backend_;
};

TEST_F(QtPlacementTest, TheFrameAndAChildSitWhereTheirPlacementsSay) {
  const std::string ini = PlacementFilePath();
  std::ofstream(ini, std::ios::binary)
      << "[Main]\nMaximize=No\nXPosit=40\nYPosit=30\nWidth=300\nHeight=200\n"
         "[QtPlaced]\nMaximize=Yes\nXPosit=30\nYPosit=20\nWidth=150\nHeight=90\n";
  QtBackend* backend = backend_.get();
  Begin(backend, ProgramBody);
  ASSERT_TRUE(RunUntil([&] { return backend->Frame() != nullptr; }));
  int frame_id = WindowNamed("MAIN$APPFRAME");
  QMainWindow* frame = backend->Frame();
  QRect frame_want = backend->Pixels(frame_id, {40, 30, 300, 200});
  ASSERT_TRUE(RunUntil([&] { return frame->pos() == frame_want.topLeft(); }));
  EXPECT_EQ(frame->centralWidget()->size(), frame_want.size());

  ASSERT_TRUE(InputAccepted(frame_id, MAINMENU::Passwords));
  int child_id = 0;
  ASSERT_TRUE(RunUntil([&] {
    child_id = WindowNamed(kChild.name);
    return child_id != 0 && backend->WindowWidget(child_id) != nullptr;
  }));
  auto* sub = qobject_cast<QMdiSubWindow*>(backend->WindowWidget(child_id));
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(RunUntil([&] { return sub->isMaximized(); }));

  // The person restores it: it sits at its saved placement.
  QRect want = backend->Pixels(child_id, {30, 20, 150, 90});
  sub->showNormal();
  ASSERT_TRUE(RunUntil([&] {
    WindowSnapshot s;
    return Snapshot(child_id, &s) && !s.maximized;
  }));
  EXPECT_EQ(sub->pos(), want.topLeft());
  EXPECT_EQ(sub->widget()->size(), want.size());

  // The person drags it elsewhere and closes it: the new place is written.
  sub->move(backend->Pixels(child_id, {50, 40, 0, 0}).topLeft());
  ASSERT_TRUE(RunUntil([&] {
    WindowSnapshot s;
    return Snapshot(child_id, &s) && s.at.x == 50 && s.at.y == 40;
  }));
  ASSERT_TRUE(InputEvent(child_id, EVENT::CloseWindow));
  ASSERT_TRUE(RunUntil([&] { return WindowNamed(kChild.name) == 0; }));
  EXPECT_NE(ReadFile(ini).find("[QtPlaced]\nMaximize=No\nXPosit=50\nYPosit=40\nWidth=150\n"
                               "Height=90\n"),
            std::string::npos)
      << ReadFile(ini);

  // The person maximizes the frame and the session ends: the frame's normal placement is
  // saved with Maximize=Yes, not the maximized geometry.
  frame->showMaximized();
  ASSERT_TRUE(RunUntil([&] {
    WindowSnapshot s;
    return Snapshot(frame_id, &s) && s.maximized;
  }));
  ASSERT_TRUE(backend->CloseDown());
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  EXPECT_NE(ReadFile(ini).find("[Main]\nMaximize=Yes\nXPosit=40\nYPosit=30\nWidth=300\n"
                               "Height=200\n"),
            std::string::npos)
      << ReadFile(ini);
}

}  // namespace
}  // namespace kv
