// Every control kind through the Qt backend: built from the definition, showing the model,
// and a person's typing and clicking turned into the program's events and variables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/run_until.h"
#include "ui/qt/qt_backend.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

// One control of every kind, each with its own field number; the test finds each widget by that
// number through the backend. The radio buttons carry no field and belong to the option group
// (field 4), and the OK button (field 12) is the last control built.
const WindowDef kAllKinds{
    .name = "CONTROLS$WINDOW",
    .caption = "Every Control",
    .at = {0, 0, 260, 200},
    .controls =
        {
            ControlDef{
                .kind = ControlKind::kPrompt, .field = 1, .text = "&Name:", .at = {4, 4, 40, 10}},
            ControlDef{.kind = ControlKind::kEntry,
                       .field = 2,
                       .picture = "@s10",
                       .tip = "Login Name",
                       .at = {48, 4, 80, 12}},
            ControlDef{
                .kind = ControlKind::kCheck, .field = 3, .text = "&Show", .at = {140, 4, 60, 12}},
            ControlDef{.kind = ControlKind::kOption,
                       .field = 4,
                       .text = "Type",
                       .at = {4, 20, 120, 40},
                       .children = {ControlDef{.kind = ControlKind::kRadio,
                                               .text = "&Word",
                                               .at = {10, 32, 100, 10}},
                                    ControlDef{.kind = ControlKind::kRadio,
                                               .text = "Alpha&numeric",
                                               .at = {10, 44, 100, 10}}}},
            ControlDef{.kind = ControlKind::kSpin,
                       .field = 5,
                       .picture = "@n2",
                       .at = {140, 20, 40, 12},
                       .range_low = 3,
                       .range_high = 30},
            ControlDef{.kind = ControlKind::kList,
                       .field = 6,
                       .format = "80L(2)|M~Service~@s30@60R~Count~@n3@",
                       .at = {4, 64, 160, 50}},
            ControlDef{.kind = ControlKind::kSheet,
                       .field = 7,
                       .at = {170, 64, 86, 50},
                       .children = {ControlDef{.kind = ControlKind::kTab, .text = "&General"},
                                    ControlDef{.kind = ControlKind::kTab, .text = "&Notes"}}},
            ControlDef{.kind = ControlKind::kDrop,
                       .field = 8,
                       .at = {4, 120, 60, 12},
                       .items = {"one", "two"}},
            ControlDef{.kind = ControlKind::kProgress,
                       .field = 9,
                       .at = {70, 120, 90, 10},
                       .range_high = 100},
            ControlDef{.kind = ControlKind::kText, .field = 10, .at = {4, 136, 160, 30}},
            ControlDef{.kind = ControlKind::kString,
                       .field = 11,
                       .text = "Info",
                       .at = {170, 120, 80, 10}},
            ControlDef{.kind = ControlKind::kButton,
                       .field = 12,
                       .text = "&OK",
                       .at = {200, 180, 50, 14},
                       .default_button = true},
        },
};

// The program body runs apart from the test below, which drives the widgets and reads the
// program's variables only after the program has ended.
TEST(QtControls, EveryKindShowsTheModelAndTakesInput) {
  QtBackend backend;
  // Each string is as long as the length passed to `Use`, and the expected results are
  // blank-padded to those lengths: "Dear diary" (10 characters) comes back as "Dear diary  " in
  // the 12 given for notes.
  std::string name(10, ' '), show = "0", type(20, ' '), notes(12, ' ');
  // The spin box must start at this value, inside its 3..30 range.
  int32_t size = 8;
  std::vector<std::pair<int, int>> events;
  // Each alert is encoded as field * 0x10000 + key code. The window-level right-button alert has
  // field 0, so only its code 2 is stored, while a double-click on the list gives 6 * 0x10000 + 5
  // = 0x60005.
  std::vector<int> alert_keys;
  Begin(&backend, [&] {
    Window w;
    // A failed ASSERT inside the lambda only returns from the body, which then ends without
    // opening the window.
    ASSERT_TRUE(w.Open(kAllKinds));
    w.Use(2, UseRef::String(&name, 10));
    w.Use(3, UseRef::String(&show, 1));
    w.Use(4, UseRef::String(&type, 20));
    w.Use(5, UseRef::Long(&size));
    w.Use(10, UseRef::String(&notes, 12));
    // Each row's columns are separated by a tab, so "Bank\t12" fills Service with "Bank" and Count
    // with "12".
    w.SetRows(6, {"Mail\t3", "Bank\t12"});
    w.Set(9, PROP::Selected, 40);
    // These alerts name the presses the test makes later, and each reaches the loop as an
    // `AlertKey` event.
    w.Alert(6, KEY::MouseLeft2);
    w.Alert(6, KEY::Insert);
    w.Alert(6, KEY::CtrlEnter);
    w.Alert(KEY::MouseRight);
    // Every event is recorded as an (event, field) pair until `Accept` returns false after
    // `CloseWindow`.
    while (w.Accept()) {
      events.emplace_back(Event(), Field());
      if (Event() == EVENT::AlertKey) alert_keys.push_back(Field() * 0x10000 + KeyCode());
      // Pressing OK posts `CloseWindow`, which ends the loop; the test later checks that this was
      // the last event.
      if (Event() == EVENT::Accepted && Field() == 12) PostEvent(EVENT::CloseWindow);
    }
  });
  QWidget* top = nullptr;
  int id = 0;
  // This waits until the window is visible and its last control exists, so every earlier control
  // has been built too. If no window is open yet, `id` stays 0.
  ASSERT_TRUE(RunUntil([&] {
    std::vector<int> ids = OpenWindowIds();
    id = ids.empty() ? 0 : ids.front();
    top = backend.WindowWidget(id);
    return top && top->isVisible() && backend.ControlWidget(id, 12);
  }));
  EXPECT_EQ(top->windowTitle().toStdString(), "Every Control");
  // `qobject_cast` yields null for a widget of another class, so the combined ASSERT below checks
  // that each kind maps to the expected Qt widget as well as that it exists.
  auto* entry = qobject_cast<QLineEdit*>(backend.ControlWidget(id, 2));
  auto* check = qobject_cast<QCheckBox*>(backend.ControlWidget(id, 3));
  auto* option = qobject_cast<QGroupBox*>(backend.ControlWidget(id, 4));
  auto* spin = qobject_cast<QSpinBox*>(backend.ControlWidget(id, 5));
  auto* list = qobject_cast<QTreeWidget*>(backend.ControlWidget(id, 6));
  auto* sheet = qobject_cast<QTabWidget*>(backend.ControlWidget(id, 7));
  auto* drop = qobject_cast<QComboBox*>(backend.ControlWidget(id, 8));
  auto* progress = qobject_cast<QProgressBar*>(backend.ControlWidget(id, 9));
  auto* text = qobject_cast<QPlainTextEdit*>(backend.ControlWidget(id, 10));
  auto* prompt = qobject_cast<QLabel*>(backend.ControlWidget(id, 1));
  auto* ok = qobject_cast<QPushButton*>(backend.ControlWidget(id, 12));
  ASSERT_TRUE(entry && check && option && spin && list && sheet && drop && progress && text &&
              prompt && ok);

  // The model as shown.
  EXPECT_EQ(entry->toolTip().toStdString(), "Login Name");
  // The prompt comes just before the entry in the definition, and its mnemonic label is tied to
  // that entry.
  EXPECT_EQ(prompt->buddy(), entry);
  EXPECT_EQ(spin->minimum(), 3);
  EXPECT_EQ(spin->maximum(), 30);
  EXPECT_EQ(spin->value(), 8);
  ASSERT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Service");
  EXPECT_EQ(list->headerItem()->text(1).toStdString(), "Count");
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), "Bank");
  EXPECT_EQ(sheet->count(), 2);
  // Tab text keeps the `&` from the definition, because Qt draws it as a mnemonic.
  EXPECT_EQ(sheet->tabText(1).toStdString(), "&Notes");
  EXPECT_EQ(drop->count(), 2);
  EXPECT_EQ(progress->value(), 40);
  EXPECT_EQ(option->findChildren<QRadioButton*>().size(), 2);

  // Mouse and keys on the list become the key codes it alerts: double-click 5, Insert 2Dh,
  // Ctrl+Enter 20Dh; the right button (alerted on the window) 2.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
  // Focus first, so the key clicks below go to the list and not to whatever control had focus.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Insert);
  QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
  // The right click goes to the window itself, not to a control, matching the window-level alert.
  QTest::mouseClick(top, Qt::RightButton, {}, QPoint(2, 2));
  // Waiting for idle lets the program take in all four alerts before the typing below starts.
  ASSERT_TRUE(RunUntil([&] { return IsIdle(); }));

  // An Alt key that nothing on the window takes types no letter into an entry or a text.
  // A text left for another control (by the mouse) is accepted with what was typed.
  text->setFocus();
  // No control's mnemonic uses Q, so the Alt press must not fall through and insert a "q".
  QTest::keyClick(text, Qt::Key_Q, Qt::AltModifier);
  EXPECT_EQ(text->toPlainText().toStdString(), "");
  QTest::keyClicks(text, "Dear diary");

  // A person types, checks, chooses and presses OK.
  entry->setFocus();
  QTest::keyClick(entry, Qt::Key_Q, Qt::AltModifier);
  // Of these 19 characters only the first ten fit the @s10 picture, leaving "Alexander ".
  QTest::keyClicks(entry, "Alexander the Great");  // the picture holds ten characters
  // Leaving the entry by Tab accepts field 2; the loop at the end of the test looks for that
  // `Accepted` event.
  QTest::keyClick(entry, Qt::Key_Tab);
  check->click();
  // The chosen radio's text is stored without its `&` and padded to 20 characters: "Alphanumeric"
  // plus 8 blanks.
  option->findChildren<QRadioButton*>().at(1)->click();
  // The check and radio changes must reach the program before OK ends it, or they would be missing
  // from the variables.
  ASSERT_TRUE(RunUntil([&] { return IsIdle(); }));
  ok->click();
  // The variables are read only after the program thread has ended, so they are not being written
  // while they are compared.
  ASSERT_TRUE(RunUntil([] { return !ProgramRunning(); }));
  WaitEnd();
  EXPECT_EQ(name, "Alexander ");
  EXPECT_EQ(notes, "Dear diary  ");
  EXPECT_EQ(show, "1");
  EXPECT_EQ(type, "Alphanumeric        ");
  EXPECT_EQ(events.back(), std::make_pair(EVENT::CloseWindow, 0));
  EXPECT_EQ(alert_keys,
            (std::vector<int>{6 * 0x10000 + 5, 6 * 0x10000 + 0x2D, 6 * 0x10000 + 0x20D, 2}));
  bool entry_accepted = false;
  for (auto [event, field] : events)
    entry_accepted |= event == EVENT::Accepted && field == 2;
  EXPECT_TRUE(entry_accepted);
}

// The password controls: a masked entry with its reveal button and the strength line
// under it, a text that holds ten characters, and a drop that goes to the program.
TEST(QtControls, PasswordEntriesNotesAndDrops) {
  // Field 2 shows the strength of field 1's value, the text field holds at most 10 characters, and
  // field 4 is the last control, used below to tell when the window is fully built.
  const WindowDef def{
      .name = "PASSWORDS$WINDOW",
      .caption = "Passwords",
      .at = {0, 0, 200, 100},
      .controls =
          {
              ControlDef{.kind = ControlKind::kEntry,
                         .field = 1,
                         .picture = "@s20",
                         .at = {4, 4, 120, 12},
                         .masked = true,
                         .drag_drop = true},
              ControlDef{.kind = ControlKind::kString,
                         .field = 2,
                         .at = {4, 18, 120, 10},
                         .strength_of = 1},
              ControlDef{.kind = ControlKind::kText,
                         .field = 3,
                         .at = {4, 30, 120, 40},
                         .max_length = 10,
                         .drag_drop = true},
              ControlDef{.kind = ControlKind::kEntry,
                         .field = 4,
                         .picture = "@s20",
                         .at = {4, 74, 120, 12}},
          },
  };
  QtBackend backend;
  // A 20-character buffer, so the five typed characters come back blank-padded.
  std::string secret(20, ' ');
  std::vector<std::string> seen;
  Begin(&backend, [&] {
    Window w;
    ASSERT_TRUE(w.Open(def));
    w.Use(1, UseRef::String(&secret, 20));
    while (w.Accept()) {
      if (Event() == EVENT::Accepted && Field() == 1)
        seen.push_back("Accepted 1 key " + std::to_string(KeyCode()));
      // The program writes the dropped text into the field itself; without `Change` the text
      // control would keep what was typed.
      if (Event() == EVENT::Drop) {
        seen.push_back("Drop " + std::to_string(Field()) + " " + DropText());
        w.Change(Field(), DropText());
      }
    }
  });
  int id = 0;
  ASSERT_TRUE(RunUntil([&] {
    std::vector<int> ids = OpenWindowIds();
    id = ids.empty() ? 0 : ids.front();
    // Field 4 is the last control, so once it exists fields 1 to 3 exist as well.
    return id && backend.ControlWidget(id, 4) && backend.WindowWidget(id)->isVisible();
  }));
  auto* entry = qobject_cast<QLineEdit*>(backend.ControlWidget(id, 1));
  auto* strength = qobject_cast<QLabel*>(backend.ControlWidget(id, 2));
  auto* text = qobject_cast<QPlainTextEdit*>(backend.ControlWidget(id, 3));
  ASSERT_TRUE(entry && strength && text);
  // A masked entry hides its characters with Qt's password echo mode.
  EXPECT_EQ(entry->echoMode(), QLineEdit::Password);

  entry->setFocus();
  QTest::keyClicks(entry, "abcD7");
  // The strength line follows each keystroke, so this waits for the text that matches the five
  // characters typed.
  ASSERT_TRUE(RunUntil([&] { return strength->text() == "Strength: 29 bits, weak"; }));
  QTest::keyClick(entry, Qt::Key_Tab);  // accepted by the Tab key, which the program hears
  ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen.back(), "Accepted 1 key " + std::to_string(KEY::Tab));
  // Only the first six characters are compared: the typed five plus the first blank of the
  // padding.
  EXPECT_EQ(secret.substr(0, 6), "abcD7 ");

  // A click on the reveal button keeps the password shown; another hides it again.
  QToolButton* reveal = nullptr;
  // The loop keeps the last `QToolButton` found among the entry's children and uses it as the
  // reveal button.
  for (QToolButton* b : entry->findChildren<QToolButton*>())
    reveal = b;
  ASSERT_NE(reveal, nullptr);
  QTest::mouseClick(reveal, Qt::LeftButton);
  // Waiting is needed because the echo-mode change may arrive after the click returns.
  ASSERT_TRUE(RunUntil([&] { return entry->echoMode() == QLineEdit::Normal; }));
  QTest::mouseClick(reveal, Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return entry->echoMode() == QLineEdit::Password; }));

  // Typing and pasting stop at the text's limit.
  text->setFocus();
  // Thirteen characters are typed and only the first ten stay, shown by the next check.
  QTest::keyClicks(text, "0123456789abc");
  EXPECT_EQ(text->toPlainText().toStdString(), "0123456789");

  // A drop reaches the program, which replaces the field's contents.
  QMimeData data;
  data.setText(QStringLiteral("dropped"));
  QPoint at = text->viewport()->rect().center();
  // The enter event is sent before the drop, in the order a real drag would deliver them.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(text->viewport(), &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(text->viewport(), &drop);
  // "dropped" replaces all ten typed characters, because the program's `Change` sets the whole
  // field.
  ASSERT_TRUE(RunUntil([&] { return text->toPlainText() == "dropped"; }));
  EXPECT_EQ(seen.back(), "Drop 3 dropped");
  InputEvent(id, EVENT::CloseWindow);  // the close box
  EndRun(backend);
}

}  // namespace
}  // namespace kv
