// The program's frame through the Qt backend on the offscreen platform: it opens with the
// whole menu, E&xit closes it cleanly, and SIGTERM ends the program through
// EVENT:CloseDown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/procedures.h"
#include "app/windows/main_windows.h"
#include "tests/app/main_menu_texts.h"
#include "tests/qt/run_until.h"
#include "ui/qt/qt_backend.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

// "&File" -> texts of every entry below it, depth first, "-" for separators.
void MenuTexts(const QList<QAction*>& actions, std::vector<std::string>& out) {
  // Entries are written as "text / status tip [shortcut]", with either part left out when empty.
  // Each submenu's entries follow directly after their parent's entry.
  for (QAction* a : actions) {
    if (a->isSeparator()) {
      out.push_back("-");
      continue;
    }
    std::string text = a->text().toStdString();
    if (!a->statusTip().isEmpty()) text += " / " + a->statusTip().toStdString();
    if (!a->shortcut().isEmpty()) text += " [" + a->shortcut().toString().toStdString() + "]";
    out.push_back(text);
    if (a->menu()) MenuTexts(a->menu()->actions(), out);
  }
}

// Each test starts the program with `ProgramBody` on a fresh backend and records the frame's
// events from the program thread.
class QtFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProcedures();
    backend_ = std::make_unique<QtBackend>();
    // The handlers are needed for the SIGTERM test, which raises the signal in this process.
    backend_->InstallSignalHandlers();
    // The observer runs on the frame's thread, so appends are guarded by the same mutex that
    // `Events` takes.
    SetFrameEventObserver([this](int event, int) {
      std::lock_guard lock(events_mu_);
      events_.push_back(event);
    });
  }
  void TearDown() override {
    // The observer captures `this`, so it is cleared before the program is ended and the fixture
    // is torn down.
    SetFrameEventObserver({});
    EndRun(*backend_);
    backend_.reset();
  }
  QMainWindow* StartAndWaitForFrame() {
    Begin(backend_.get(), ProgramBody);
    // This uses EXPECT, not ASSERT, so the frame pointer returned may still be null; every caller
    // checks it with ASSERT_NE.
    EXPECT_TRUE(RunUntil([this] { return backend_->Frame() != nullptr; }));
    return backend_->Frame();
  }
  std::unique_ptr<QtBackend> backend_;
  // The frame's events, as its thread saw them.
  std::vector<int> Events() {
    std::lock_guard lock(events_mu_);
    return events_;
  }
  std::mutex events_mu_;
  std::vector<int> events_;
};

TEST_F(QtFrameTest, TheFrameOpensWithEveryMenuText) {
  QMainWindow* frame = StartAndWaitForFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle().toStdString(), "Keyvora");
  std::vector<std::string> texts;
  MenuTexts(frame->menuBar()->actions(), texts);
  EXPECT_EQ(texts, testing::MainMenuTexts(" [Ctrl+P]"));
  // The splash comes up beside the frame, as its own top-level window, once its own
  // thread has opened it.
  EXPECT_TRUE(RunUntil([frame] {
    // The splash is any other visible top-level widget holding a label.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != frame && w->isVisible() && w->findChild<QLabel*>() != nullptr) return true;
    }
    return false;
  }));
}

TEST_F(QtFrameTest, ExitClosesTheProgramCleanly) {
  QMainWindow* frame = StartAndWaitForFrame();
  ASSERT_NE(frame, nullptr);
  QAction* exit = nullptr;
  for (QAction* menu : frame->menuBar()->actions()) {
    for (QAction* a : menu->menu()->actions()) {
      if (a->text() == "E&xit") exit = a;
    }
  }
  ASSERT_NE(exit, nullptr);
  // Triggering the action runs the same path as choosing E&xit from the menu.
  exit->trigger();
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  EXPECT_EQ(backend_->Frame(), nullptr);
  EXPECT_TRUE(OpenWindowIds().empty());
  std::vector<int> events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), EVENT::CloseWindow);
}

TEST_F(QtFrameTest, SizingTheFrameShowsInItsPropertiesAndSendsSized) {
  QMainWindow* frame = StartAndWaitForFrame();
  ASSERT_NE(frame, nullptr);
  std::vector<int> ids = OpenWindowIds();
  WindowSnapshot before;
  ASSERT_TRUE(Snapshot(ids.front(), &before));
  // The frame grows by 200 by 100 pixels, while the snapshot is only required to grow by more than
  // 50 and 20, so the check does not depend on exact sizes in the snapshot's units.
  frame->resize(frame->width() + 200, frame->height() + 100);
  ASSERT_TRUE(RunUntil([&] {
    WindowSnapshot now;
    return Snapshot(ids.front(), &now) && now.at.width > before.at.width + 50 &&
           now.at.height > before.at.height + 20;
  }));
  ASSERT_TRUE(RunUntil([&] {
    std::vector<int> events = Events();
    return std::find(events.begin(), events.end(), EVENT::Sized) != events.end();
  }));
}

TEST_F(QtFrameTest, SigtermEndsTheProgramThroughCloseDown) {
  ASSERT_NE(StartAndWaitForFrame(), nullptr);
  // The signal handlers installed in SetUp turn the signal into a `CloseDown` event for the frame.
  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  std::vector<int> events = Events();
  ASSERT_GE(events.size(), 2u);
  // `CloseDown` must come just before the final `CloseWindow`.
  EXPECT_EQ(events[events.size() - 2], EVENT::CloseDown);
  EXPECT_EQ(events.back(), EVENT::CloseWindow);
  EXPECT_TRUE(OpenWindowIds().empty());
}

TEST_F(QtFrameTest, AMessageBoxShowsTheTextAndAnswersWithTheButtonBit) {
  // The box runs its own modal loop: a timer inside that loop plays the person, who reads
  // the box and presses "No".
  std::string title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool yes_is_default = false;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    person.stop();
    title = box->windowTitle().toStdString();
    text = box->text().toStdString();
    icon = box->icon();
    yes_is_default = box->defaultButton() == box->button(QMessageBox::Yes);
    box->button(QMessageBox::No)->click();
  });
  person.start(10);
  int answer = -1;
  Begin(backend_.get(), [&] {
    // A "|" in the message text becomes a line break in the box, and Yes is named as the default
    // button.
    answer = Message("Passwords do not match.|Try again?", "Warning", ICON::Exclamation,
                     BUTTON::Yes | BUTTON::No, BUTTON::Yes);
  });
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  EXPECT_EQ(title, "Warning");
  EXPECT_EQ(text, "Passwords do not match.\nTry again?");
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_TRUE(yes_is_default);
  // The answer is the bit of the pressed button, here `BUTTON::No`.
  EXPECT_EQ(answer, BUTTON::No);
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  // These tests need no display (also when CTest lists them).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Without this, closing one test's last window would quit the application that the following
  // tests share.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
