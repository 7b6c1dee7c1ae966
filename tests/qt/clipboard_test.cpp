// The system clipboard through the Qt backend: the program's text carries the secret
// hint beside the plain text, trailing blanks go, an empty text empties the clipboard, and
// text copied from the program's own entries with their keys gets the hint as well; the
// frame's Edit > "Filter Clipboard Contents" cleans what another program put there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <string>

#include "app/main_frame.h"
#include "app/procedures.h"
#include "app/windows/main_windows.h"
#include "tests/qt/run_until.h"
#include "ui/qt/qt_backend.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

// Reads the program's hint format from the clipboard; missing MIME data gives an empty array.
QByteArray Hint() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? data->data(QString::fromLatin1(kClipboardHintFormat)) : QByteArray();
}

TEST(QtClipboard, TheProgramsTextCarriesTheSecretHintAndReadsBack) {
  QtBackend backend;
  std::string read_back;
  // Begin runs the lambda as the program on the backend; RunUntil keeps Qt's event loop turning
  // until the program has ended.
  Begin(&backend, [&] {
    // The two trailing blanks are dropped, so both the read-back and the system clipboard hold
    // "s3cr3t pass".
    SetClipboard("s3cr3t pass  ");
    read_back = ClipboardText();
  });
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
  EXPECT_EQ(read_back, "s3cr3t pass");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "s3cr3t pass");
  EXPECT_EQ(Hint(), QByteArray("secret"));
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasText());

  // An all-blank text trims to nothing, which empties the clipboard and removes the hint.
  Begin(&backend, [] { SetClipboard("    "); });
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  EXPECT_TRUE(Hint().isEmpty());
}

TEST(QtClipboard, TextAnEntryCopiesWithItsOwnKeysGetsTheHint) {
  static const WindowDef def{
      .name = "CLIPKEYS$WINDOW",
      .caption = "Keys",
      .at = {0, 0, 120, 40},
      .controls = {ControlDef{.kind = ControlKind::kEntry, .field = 1, .picture = "@s20"}},
  };
  QtBackend backend;
  Begin(&backend, [] {
    std::string text = "copied by keys";
    Window w;
    if (!w.Open(def)) return;
    // Binds control 1 to the local string with a length of 20, so the entry shows "copied by
    // keys".
    w.Use(1, UseRef::String(&text, 20));
    while (w.Accept()) {
    }
    w.Close();
  });
  QLineEdit* edit = nullptr;
  // Polls until the window is open and its line edit shows the bound text, so the copy below has
  // something to select.
  ASSERT_TRUE(RunUntil([&] {
    std::vector<int> ids = OpenWindowIds();
    if (!ids.empty()) edit = qobject_cast<QLineEdit*>(backend.ControlWidget(ids.back(), 1));
    return edit != nullptr && edit->text() == QStringLiteral("copied by keys");
  }));
  // Clearing first means the checks can only pass on text the key press copied.
  QGuiApplication::clipboard()->clear();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "copied by keys");
  EXPECT_EQ(Hint(), QByteArray("secret"));
  // The close event ends the Accept loop so the program can finish.
  InputEvent(OpenWindowIds().back(), EVENT::CloseWindow);
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
}

TEST(QtClipboard, EditFilterClipboardContentsCleansTheSystemClipboard) {
  RegisterProcedures();
  QtBackend backend;
  // For this text the filter's expected result drops the tab, the brackets, the newline, the
  // accented letters and one of the two spaces, giving "Hello,world 1t".
  QGuiApplication::clipboard()->setText(QStringLiteral("Hello,\tworld  [1]\n\u00e9t\u00e9"));
  Begin(&backend, ProgramBody);
  ASSERT_TRUE(RunUntil([&] { return backend.Frame() != nullptr; }));
  QAction* filter = nullptr;
  // The item is found by its text in any top-level menu of the frame.
  for (QAction* menu : backend.Frame()->menuBar()->actions()) {
    if (!menu->menu()) continue;
    for (QAction* item : menu->menu()->actions())
      if (item->text() == QStringLiteral("Filter Clipboard Contents")) filter = item;
  }
  ASSERT_NE(filter, nullptr);
  filter->trigger();
  // Polled instead of checked once, until the cleaned text appears on the clipboard.
  EXPECT_TRUE(RunUntil([] {
    return QGuiApplication::clipboard()->text() == QStringLiteral("Hello,world 1t");
  })) << QGuiApplication::clipboard()->text().toStdString();
  EXPECT_EQ(Hint(), QByteArray("secret"));
  // Ends the program started with ProgramBody so WaitEnd can return.
  backend.CloseDown();
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
}

}  // namespace
}  // namespace kv
