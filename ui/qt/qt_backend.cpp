// The Qt backend: notifications and requests carried to the Qt thread, input from the
// person, the clipboard, the signals that end the program.
#include "ui/qt/qt_backend.h"

#include <fcntl.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDropEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QThread>
#include <QTreeWidget>
#include <csignal>

#include "ui/events.h"
#include "ui/qt/list_view.h"
#include "ui/qt/qt_printer.h"
#include "ui/qt/text_codec.h"
#include "ui/qt/window_view.h"

namespace kv {
namespace {

int g_signal_pipe[2] = {-1, -1};

// Text for the system clipboard with the hint that asks clipboard managers to keep it out
// of their history (passwords pass through it). The selection (X11's middle-button
// buffer) is never set here: it follows the person's own selecting, as Qt does.
QMimeData* SecretText(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  data->setData(QString::fromLatin1(kClipboardHintFormat), QByteArray(kClipboardHintValue));
  return data;
}

void OnTerminateSignal(int) {
  char byte = 1;
  ssize_t written = ::write(g_signal_pipe[1], &byte, 1);
  (void)written;
}

// Button bits in the order their buttons are laid out.
struct ButtonRow {
  int bit;
  QMessageBox::StandardButton button;
};
constexpr ButtonRow kButtons[] = {
    {BUTTON::Ok, QMessageBox::Ok},         {BUTTON::Yes, QMessageBox::Yes},
    {BUTTON::No, QMessageBox::No},         {BUTTON::Abort, QMessageBox::Abort},
    {BUTTON::Retry, QMessageBox::Retry},   {BUTTON::Ignore, QMessageBox::Ignore},
    {BUTTON::Cancel, QMessageBox::Cancel}, {BUTTON::Help, QMessageBox::Help},
};

QMessageBox::Icon IconFor(int icon) {
  switch (icon) {
    case ICON::Hand:
      return QMessageBox::Critical;
    case ICON::Question:
      return QMessageBox::Question;
    case ICON::Exclamation:
      return QMessageBox::Warning;
    case ICON::Asterisk:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Cut, copy and paste on a line or text edit, from the Edit menu or the edit's own keys.
// What is cut or copied goes through SecretText, so that it carries the hint too. A
// masked entry copies its contents like any other: the dots are only what it shows.
// False when `widget` is not such an edit.
bool EditAction(QWidget* widget, StdAction action) {
  if (auto* e = qobject_cast<QLineEdit*>(widget)) {
    if (action == StdAction::kPaste) {
      e->paste();
    } else if (e->hasSelectedText()) {
      QGuiApplication::clipboard()->setMimeData(SecretText(e->selectedText()));
      if (action == StdAction::kCut && !e->isReadOnly()) e->del();
    }
    return true;
  }
  if (auto* t = qobject_cast<QPlainTextEdit*>(widget)) {
    QTextCursor cursor = t->textCursor();
    if (action == StdAction::kPaste) {
      t->paste();
    } else if (cursor.hasSelection()) {
      QString text = cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
      QGuiApplication::clipboard()->setMimeData(SecretText(text));
      if (action == StdAction::kCut && !t->isReadOnly()) {
        cursor.removeSelectedText();
        t->setTextCursor(cursor);
      }
    }
    return true;
  }
  return false;
}

}  // namespace

int KeyCodeFor(int qt_key, Qt::KeyboardModifiers modifiers) {
  int key = 0;
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) key = 'A' + (qt_key - Qt::Key_A);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) key = '0' + (qt_key - Qt::Key_0);
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) key = KEY::F1 + (qt_key - Qt::Key_F1);
  switch (qt_key) {
    case Qt::Key_Backspace:
      key = KEY::Backspace;
      break;
    case Qt::Key_Tab:
      key = KEY::Tab;
      break;
    case Qt::Key_Backtab:
      key = KEY::Tab;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      key = KEY::Enter;
      break;
    case Qt::Key_Escape:
      key = KEY::Escape;
      break;
    case Qt::Key_Space:
      key = KEY::Space;
      break;
    case Qt::Key_PageUp:
      key = KEY::PgUp;
      break;
    case Qt::Key_PageDown:
      key = KEY::PgDn;
      break;
    case Qt::Key_End:
      key = KEY::End;
      break;
    case Qt::Key_Home:
      key = KEY::Home;
      break;
    case Qt::Key_Left:
      key = KEY::Left;
      break;
    case Qt::Key_Up:
      key = KEY::Up;
      break;
    case Qt::Key_Right:
      key = KEY::Right;
      break;
    case Qt::Key_Down:
      key = KEY::Down;
      break;
    case Qt::Key_Insert:
      key = KEY::Insert;
      break;
    case Qt::Key_Delete:
      key = KEY::Delete;
      break;
    default:
      break;
  }
  if (key == 0) return 0;
  if (modifiers & Qt::ShiftModifier) key |= KEY::Shift;
  if (modifiers & Qt::ControlModifier) key |= KEY::Ctrl;
  if (modifiers & Qt::AltModifier) key |= KEY::Alt;
  return key;
}

QtBackend::QtBackend() : printer_(std::make_unique<qt::QtPrintDevice>(this)) {
  qApp->installEventFilter(this);
  SetPrintDevice(printer_.get());
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
    CloseDown();  // the desktop session ends: close through the normal path
  });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now) return;
    QVariant window = now->property("kv_window");
    for (QWidget* w = now; w && !window.isValid(); w = w->parentWidget())
      window = w->property("kv_window");
    if (!window.isValid()) return;
    qt::WindowView* view = View(window.toInt());
    if (!view || view->applying()) return;
    int field = view->FieldOf(now);
    if (field > 0) InputFocus(view->id(), field);
  });
}

QtBackend::~QtBackend() {
  SetPrintDevice(nullptr);
  qApp->removeEventFilter(this);
  views_.clear();
}

qt::WindowView* QtBackend::View(int window) const {
  auto it = views_.find(window);
  return it == views_.end() ? nullptr : it->second.get();
}

QMainWindow* QtBackend::Frame() const {
  qt::WindowView* view = View(frame_);
  return view ? view->main_window() : nullptr;
}

QWidget* QtBackend::WindowWidget(int window) const {
  qt::WindowView* view = View(window);
  return view ? view->top() : nullptr;
}

QWidget* QtBackend::ControlWidget(int window, int field) const {
  qt::WindowView* view = View(window);
  return view ? view->Control(field) : nullptr;
}

QRect QtBackend::Pixels(int window, const Rect& units) const {
  qt::WindowView* view = View(window);
  return view ? view->ToPixels(units) : QRect();
}

void QtBackend::Notify(const Notification& n) {
  QMetaObject::invokeMethod(
      this, [this, n] { Apply(n); }, Qt::QueuedConnection);
}

void QtBackend::Apply(const Notification& n) {
  if (n.change == Change::kProgramEnded) {
    views_.clear();
    frame_ = 0;
    emit ProgramEnded();
    return;
  }
  if (n.change == Change::kBeep) {
    QApplication::beep();
    return;
  }
  if (n.change == Change::kWindowClosed) {
    if (n.window == frame_) frame_ = 0;
    views_.erase(n.window);
    return;
  }
  WindowSnapshot s;
  if (!Snapshot(n.window, &s)) return;  // closed meanwhile
  qt::WindowView* view = View(n.window);
  if (n.change == Change::kWindowOpened) {
    if (view || s.kind == WindowKind::kReport) return;
    // The window it belongs to: the newest one its thread opened before it.
    qt::WindowView* owner = nullptr;
    for (auto it = views_.rbegin(); it != views_.rend() && !owner; ++it)
      if (it->second->thread() == s.thread && it->first != n.window) owner = it->second.get();
    auto created = std::make_unique<qt::WindowView>(s, View(frame_), owner);
    view = created.get();
    views_[n.window] = std::move(created);
    if (s.kind == WindowKind::kApplication) frame_ = n.window;
    view->top()->installEventFilter(this);
    view->Show(s);
    if (s.focus > 0) view->Focus(s.focus);
    return;
  }
  if (!view) return;
  switch (n.change) {
    case Change::kWindow:
      view->SyncWindow(s);
      break;
    case Change::kControl:
      view->SyncControl(s, n.field);
      break;
    case Change::kControlCreated:
    case Change::kControlDestroyed:
      view->RebuildControls(s);
      break;
    case Change::kMenu:
      view->SyncMenu(s, n.field);
      break;
    case Change::kFocus:
      view->Focus(n.field);
      break;
    case Change::kArrange:
      view->Arrange(n.action);
      break;
    case Change::kEditAction:
      EditAction(QApplication::focusWidget(), n.action);
      break;
    default:
      break;
  }
}

void QtBackend::ShowRequest(const Request& request) {
  QMetaObject::invokeMethod(
      this, [this, request] { Show(request); }, Qt::QueuedConnection);
}

void QtBackend::Show(const Request& r) {
  qt::WindowView* owner = View(r.window);
  QWidget* parent = owner ? owner->top() : (Frame() ? static_cast<QWidget*>(Frame()) : nullptr);
  switch (r.kind) {
    case RequestKind::kMessage: {
      QStringList lines;
      for (const std::string& line : r.lines)
        lines << qt::FromProgram(line);
      QMessageBox box(IconFor(r.icon), qt::FromProgram(r.caption), lines.join(QLatin1Char('\n')),
                      QMessageBox::NoButton, parent, qt::DialogFlags());
      // Modal to the window that asks, not to every window of the program.
      if (parent) box.setWindowModality(Qt::WindowModal);
      int escape_bit = 0;
      for (const ButtonRow& row : kButtons) {
        if (!(r.buttons & row.bit)) continue;
        box.addButton(row.button);
        if (row.bit == r.default_button) box.setDefaultButton(row.button);
        if (row.bit == BUTTON::Cancel || (!escape_bit && row.bit == BUTTON::No))
          escape_bit = row.bit;
      }
      if (escape_bit)
        box.setEscapeButton(static_cast<QMessageBox::StandardButton>(
            escape_bit == BUTTON::Cancel ? QMessageBox::Cancel : QMessageBox::No));
      // Wide enough for the whole caption. A minimum width on the text's label would keep the
      // box from growing in height for the label's wrapped lines (their tail was cut off), so
      // the width is asked for by an empty row under the box's own layout instead.
      if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // Title bars often set the caption in bold beside an icon and three buttons.
        QFont title_font = box.font();
        title_font.setBold(true);
        int caption_width = QFontMetrics(title_font).horizontalAdvance(box.windowTitle()) + 120;
        grid->addItem(new QSpacerItem(caption_width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
      }
      box.exec();
      int answer = r.default_button;
      for (const ButtonRow& row : kButtons) {
        if ((r.buttons & row.bit) && box.clickedButton() == box.button(row.button))
          answer = row.bit;
      }
      Answer(r.id, answer);
      break;
    }
    case RequestKind::kPopup: {
      QMenu menu(parent);
      std::map<QAction*, int> numbers;
      for (const PopupItem& item : r.items) {
        if (item.separator) {
          menu.addSeparator();
          continue;
        }
        QAction* a = menu.addAction(qt::FromProgram(item.text));
        a->setEnabled(item.enabled);
        a->setCheckable(item.checkable);
        a->setChecked(item.checked);
        numbers[a] = item.number;
      }
      QAction* chosen = menu.exec(QCursor::pos());
      Answer(r.id, chosen ? numbers[chosen] : 0);
      break;
    }
    case RequestKind::kPrintSetup: {
      Answer(r.id, qt::RunPrintSetup(parent) ? 1 : 0);
      break;
    }
  }
}

std::string QtBackend::ClipboardBlock() {
  QString text;
  auto read = [&text] { text = QGuiApplication::clipboard()->text(); };
  if (QThread::currentThread() == thread()) {
    read();
  } else {
    QMetaObject::invokeMethod(this, read, Qt::BlockingQueuedConnection);
  }
  if (text.isEmpty()) return {};
  return qt::ToProgram(text) + '\0';
}

void QtBackend::SetClipboardText(const std::string& text) {
  QString q = qt::FromProgram(text);
  auto write = [q] {
    if (q.isEmpty()) {
      QGuiApplication::clipboard()->clear();
    } else {
      QGuiApplication::clipboard()->setMimeData(SecretText(q));
    }
  };
  if (QThread::currentThread() == thread()) {
    write();
  } else {
    QMetaObject::invokeMethod(this, write, Qt::BlockingQueuedConnection);
  }
}

void QtBackend::DefaultKey(int window, int field, int keycode) {
  // A keystroke the program pressed for itself: delivered to the control as a real key.
  QMetaObject::invokeMethod(
      this,
      [this, window, field, keycode] {
        QWidget* target = ControlWidget(window, field);
        if (!target) target = WindowWidget(window);
        if (!target) return;
        char c = KEY::Character(keycode);
        int key = keycode & 0xFF;
        Qt::Key qt_key = c                   ? static_cast<Qt::Key>(QChar(c).toUpper().unicode())
                         : key == KEY::Enter ? Qt::Key_Return
                         : key == KEY::Tab   ? Qt::Key_Tab
                         : key == KEY::Backspace ? Qt::Key_Backspace
                                                 : Qt::Key_unknown;
        if (qt_key == Qt::Key_unknown) return;
        Qt::KeyboardModifiers mods;
        if (keycode & KEY::Shift) mods |= Qt::ShiftModifier;
        if (keycode & KEY::Ctrl) mods |= Qt::ControlModifier;
        QString text = c ? QString(QChar(c)) : QString();
        QKeyEvent press(QEvent::KeyPress, qt_key, mods, text);
        QKeyEvent release(QEvent::KeyRelease, qt_key, mods, text);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
      },
      Qt::QueuedConnection);
}

bool QtBackend::CloseDown() {
  if (frame_ == 0) {
    for (int id : OpenWindowIds()) {
      WindowSnapshot s;
      if (Snapshot(id, &s) && s.kind == WindowKind::kApplication) frame_ = id;
    }
  }
  return frame_ != 0 && InputEvent(frame_, EVENT::CloseDown);
}

void QtBackend::InstallSignalHandlers() {
  if (g_signal_pipe[0] < 0) {
    if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  }
  auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] { OnSignal(); });
  struct sigaction action = {};
  action.sa_handler = OnTerminateSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

void QtBackend::OnSignal() {
  char buffer[16];
  while (::read(g_signal_pipe[0], buffer, sizeof buffer) > 0) {
  }
  CloseDown();
}

bool QtBackend::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Close:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Drop:
    case QEvent::FocusOut:
      break;
    default:
      return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  QVariant window = widget->property("kv_window");
  for (QWidget* w = widget; w && !window.isValid(); w = w->parentWidget())
    window = w->property("kv_window");
  if (!window.isValid()) return false;
  qt::WindowView* view = View(window.toInt());
  if (!view) return false;
  int id = view->id();
  bool is_top = watched == view->top();
  switch (event->type()) {
    case QEvent::Close:
      if (!is_top || view->closing()) return false;
      event->ignore();
      InputEvent(id, EVENT::CloseWindow);
      return true;
    case QEvent::Move:
      if (is_top) view->ReportPlacement(true, false);
      return false;
    case QEvent::Resize:
      if (is_top) view->ReportPlacement(false, true);
      return false;
    case QEvent::WindowStateChange:
      if (is_top) view->ReportPlacement(false, false);
      return false;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      int code = KeyCodeFor(key->key(), key->modifiers());
      if (!code || (key->isAutoRepeat() && (code & 0xFF) == KEY::Enter)) return false;
      int field = view->FieldOf(widget);
      if (field < 0) return false;
      if (InputKey(id, field, code)) return true;
      if (code == KEY::Tab && field > 0 &&
          (view->KindOf(field) == ControlKind::kEntry ||
           view->KindOf(field) == ControlKind::kText)) {
        // Tab accepts the entry or text it leaves, changed or not, and says so (the
        // program may send the focus elsewhere); Qt then moves the focus on.
        widget->setProperty("kv_dirty", false);
        InputAccepted(id, field, code);
        return false;
      }
      if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
        return EditAction(widget,
                          key->matches(QKeySequence::Cut) ? StdAction::kCut : StdAction::kCopy);
      }
      if ((code & 0xFF) == KEY::Enter && field > 0 && view->KindOf(field) == ControlKind::kList) {
        InputAccepted(id, field);
        return true;
      }
      // An Alt key that no prompt, button, tab or menu took (say Alt+P on a tab that hides
      // "&Password:") types nothing: Qt would put its letter into the entry or text. AltGr
      // arrives without the Alt modifier and keeps typing.
      if ((key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier &&
          !key->text().isEmpty() && key->text().at(0).isPrint() && field > 0 &&
          (view->KindOf(field) == ControlKind::kEntry ||
           view->KindOf(field) == ControlKind::kText)) {
        return true;
      }
      return false;
    }
    case QEvent::Drop: {
      // Text dropped on a control that takes part in drag and drop goes to the program,
      // which decides what the control takes; a drag from one of the program's own
      // controls told it first where the text came from. The drop is a copy, so the
      // source keeps its text.
      auto* drop = static_cast<QDropEvent*>(event);
      int field = view->FieldOf(widget);
      QWidget* control = field > 0 ? view->Control(field) : nullptr;
      if (!control || !control->property("kv_drag_drop").toBool() || !drop->mimeData()->hasText())
        return false;
      if (auto* source = qobject_cast<QWidget*>(drop->source())) {
        int from = view->FieldOf(source);
        if (from > 0 && view->Control(from)->property("kv_drag_drop").toBool()) InputDrag(id, from);
      }
      InputDrop(id, field, qt::ToProgram(drop->mimeData()->text()));
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      return true;
    }
    case QEvent::FocusOut: {
      // A text changed and left by the mouse (or for another window) is accepted, as an
      // entry is when its editing finishes, so its use variable takes the typing before
      // anything redisplays the window. A popup menu over the text leaves it unaccepted.
      int field = view->FieldOf(widget);
      if (field <= 0 || view->KindOf(field) != ControlKind::kText ||
          static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason ||
          !widget->property("kv_dirty").toBool()) {
        return false;
      }
      widget->setProperty("kv_dirty", false);
      InputAccepted(id, field);
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      int field = view->FieldOf(widget);
      if (field < 0) return false;
      int code = event->type() == QEvent::MouseButtonDblClick ? KEY::MouseLeft2
                 : mouse->button() == Qt::RightButton         ? KEY::MouseRight
                 : mouse->button() == Qt::LeftButton          ? KEY::MouseLeft
                                                              : 0;
      if (!code) return false;
      // A right-button click on a list row selects the row before the button's alerts.
      if (code == KEY::MouseRight && field > 0 && view->KindOf(field) == ControlKind::kList) {
        if (auto* list = qobject_cast<qt::ListView*>(view->Control(field)))
          list->SelectAt(mouse->globalPosition().toPoint());
      }
      if (InputKey(id, field, code)) return true;
      if (code == KEY::MouseLeft2 && field > 0 && view->KindOf(field) == ControlKind::kList) {
        InputAccepted(id, field);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace kv
