// Free-standing windows and message boxes are dialogs to the window manager: no minimize
// or maximize button, transient for the window they belong to, and modal to it when their
// thread opened them over another of its windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "tests/qt/run_until.h"
#include "ui/qt/qt_backend.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

const WindowDef kOwner{.name = "OWNER$WINDOW", .caption = "Owner", .at = {0, 0, 160, 80}};
const WindowDef kForm{.name = "FORM$WINDOW", .caption = "Form", .at = {10, 10, 120, 60}};
const WindowDef kSizable{
    .name = "SIZABLE$WINDOW", .caption = "Sizable", .at = {0, 0, 100, 50}, .maximize_box = true};

// Qt names a window-modal message box a sheet, a dialog on X11.
bool LooksLikeADialog(QWidget* w) {
  Qt::WindowFlags f = w->windowFlags();
  bool dialog = w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet;
  return w->isWindow() && dialog && !(f & Qt::WindowMinimizeButtonHint) &&
         !(f & Qt::WindowMaximizeButtonHint) && (f & Qt::WindowCloseButtonHint) &&
         (f & Qt::WindowTitleHint);
}

TEST(QtDialogs, AWindowOverItsThreadsWindowAndAMessageBoxAreModalDialogsToTheirOwner) {
  QtBackend backend;
  struct Seen {
    bool owner_dialog = false, owner_modal = true;
    bool form_dialog = false, form_above_owner = false;
    Qt::WindowModality form_modality = Qt::NonModal;
    bool box_dialog = false, box_above_form = false;
    Qt::WindowModality box_modality = Qt::NonModal;
  } seen;
  // The person looks at the windows while the box is up, then answers it.
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    std::vector<int> ids = OpenWindowIds();
    if (!box || ids.size() != 2) return;
    person.stop();
    QWidget* owner = backend.WindowWidget(ids[0]);
    QWidget* form = backend.WindowWidget(ids[1]);
    seen.owner_dialog = LooksLikeADialog(owner);
    seen.owner_modal = owner->isModal();
    seen.form_dialog = LooksLikeADialog(form);
    seen.form_above_owner = form->parentWidget() == owner;
    seen.form_modality = form->windowModality();
    seen.box_dialog = LooksLikeADialog(box);
    seen.box_above_form = box->parentWidget() == form;
    seen.box_modality = box->windowModality();
    box->button(QMessageBox::Ok)->click();
  });
  person.start(10);
  Begin(&backend, [] {
    Window owner;
    ASSERT_TRUE(owner.Open(kOwner));
    while (owner.Accept()) {
      if (Event() != EVENT::OpenWindow) continue;
      {
        Window form;  // closed when it goes out of scope, as a called procedure's is
        ASSERT_TRUE(form.Open(kForm));
        while (form.Accept()) {
          if (Event() != EVENT::OpenWindow) continue;
          Message("Saved.", "Form", ICON::Asterisk, BUTTON::Ok);
          PostEvent(EVENT::CloseWindow);
        }
      }
      PostEvent(EVENT::CloseWindow);
    }
  });
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  EXPECT_TRUE(seen.owner_dialog);
  EXPECT_FALSE(seen.owner_modal) << "a thread's first window blocks nothing";
  EXPECT_TRUE(seen.form_dialog);
  EXPECT_TRUE(seen.form_above_owner);
  EXPECT_EQ(seen.form_modality, Qt::WindowModal);
  EXPECT_TRUE(seen.box_dialog);
  EXPECT_TRUE(seen.box_above_form);
  EXPECT_EQ(seen.box_modality, Qt::WindowModal);
}

TEST(QtDialogs, AWindowDefinedWithAMaximizeBoxKeepsIt) {
  QtBackend backend;
  Begin(&backend, [] {
    Window w;
    ASSERT_TRUE(w.Open(kSizable));
    while (w.Accept()) {
    }
  });
  QWidget* top = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    std::vector<int> ids = OpenWindowIds();
    top = ids.empty() ? nullptr : backend.WindowWidget(ids.front());
    return top != nullptr;
  }));
  EXPECT_TRUE(top->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(top->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(top->isModal());
  InputEvent(OpenWindowIds().front(), EVENT::CloseWindow);
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
}

}  // namespace
}  // namespace kv
