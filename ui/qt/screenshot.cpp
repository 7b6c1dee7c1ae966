// The screenshot steps, driven by single-shot timers on the Qt thread.
#include "ui/qt/screenshot.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/events.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/text_codec.h"
#include "ui/threads.h"
#include "ui/window_def.h"

namespace kv {
namespace {

QAction* FindAction(const QList<QAction*>& actions, const QString& text) {
  for (QAction* a : actions) {
    QString plain = a->text();
    plain.remove(QLatin1Char('&'));
    if (plain.trimmed() == text.trimmed()) return a;
  }
  return nullptr;
}

void OpenMenus(QMainWindow* frame, const QStringList& path) {
  QList<QAction*> actions = frame->menuBar()->actions();
  QMenu* open = nullptr;
  for (int i = 0; i < path.size(); ++i) {
    QAction* a = FindAction(open ? open->actions() : actions, path[i]);
    if (!a) {
      std::fprintf(stderr, "screenshot: no menu entry \"%s\"\n", path[i].toUtf8().constData());
      return;
    }
    if (!a->menu()) {
      a->trigger();  // the last entry is an item: choose it
      if (open) open->close();
      return;
    }
    if (!open) {
      frame->menuBar()->setActiveAction(a);
    } else {
      open->setActiveAction(a);
      a->menu()->popup(open->actionGeometry(a).topRight() + open->pos());
    }
    open = a->menu();
    actions = open->actions();
  }
}

// Closes whatever is up, then the program through its normal path: the frame by
// EVENT:CloseDown, or windows shown before it (the file upgrade) by their close box, and
// again while the program runs on, since closing one may bring up a message or the frame.
void CloseAll(QtBackend* backend, int tries) {
  while (QWidget* popup = QApplication::activePopupWidget())
    popup->close();
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  if (!backend->CloseDown()) {
    for (int id : OpenWindowIds())
      InputEvent(id, EVENT::CloseWindow);
  }
  if (tries > 0) QTimer::singleShot(200, backend, [=] { CloseAll(backend, tries - 1); });
}

// A click on the window opened last that has a control of the text (without '&') given,
// as a person's would: `text` presses a button or chooses a tab; "right:" and a text
// right-clicks the control of that text (a group box, say), bringing up its popup.
void Click(const QString& click) {
  const bool right = click.startsWith(QStringLiteral("right:"));
  const QString text = right ? click.mid(6) : click;
  const std::string wanted = qt::ToProgram(text);
  std::vector<int> ids = OpenWindowIds();
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
    WindowSnapshot s;
    if (!Snapshot(*id, &s)) continue;
    for (const ControlSnapshot& c : s.controls) {
      if (StripMnemonic(c.text) != wanted) continue;
      if (right && c.field > 0) {
        InputKey(*id, c.field, KEY::MouseRight);
        return;
      }
      if (!right && c.kind == ControlKind::kButton) {
        InputAccepted(*id, c.field);
        return;
      }
      if (!right && c.kind == ControlKind::kTab && c.parent > 0) {
        int tab = 0;  // its number among its sheet's tabs, from 1
        for (const ControlSnapshot& t : s.controls) {
          if (t.kind == ControlKind::kTab && t.parent == c.parent) ++tab;
          if (&t == &c) break;
        }
        const int sheet = s.controls[size_t(c.parent) - 1].field;
        InputValue(*id, sheet, std::to_string(tab));
        InputEvent(*id, EVENT::NewSelection, sheet);
        return;
      }
    }
  }
  std::fprintf(stderr, "screenshot: nothing to click named \"%s\"\n", text.toUtf8().constData());
}

void Finish(QtBackend* backend, const QString& path) {
  QScreen* screen = QGuiApplication::primaryScreen();
  QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
  if (shot.isNull() || !shot.save(path, "PNG")) {
    std::fprintf(stderr, "screenshot: could not write %s\n", path.toUtf8().constData());
  }
  CloseAll(backend, 50);
}

// The buttons to press, one after the other once the program waits for input; then the
// screenshot.
void Clicks(QtBackend* backend, const QString& path, QStringList clicks, int tries) {
  if (!IsIdle() && tries > 0) {
    QTimer::singleShot(100, backend, [=] { Clicks(backend, path, clicks, tries - 1); });
    return;
  }
  if (clicks.isEmpty()) {
    QTimer::singleShot(800, backend, [=] { Finish(backend, path); });
    return;
  }
  Click(clicks.takeFirst());
  QTimer::singleShot(300, backend, [=] { Clicks(backend, path, clicks, 100); });
}

void Steps(QtBackend* backend, const QString& path, int tries) {
  // The frame, or the one procedure that runs instead of it, is up and waits for input.
  if ((!backend->Frame() && OpenWindowIds().empty()) || !IsIdle()) {
    if (tries > 0) QTimer::singleShot(100, backend, [=] { Steps(backend, path, tries - 1); });
    return;
  }
  QString menu = qEnvironmentVariable("KEYVORA_SCREENSHOT_MENU");
  QString message = qEnvironmentVariable("KEYVORA_SCREENSHOT_MESSAGE");
  QStringList clicks =
      qEnvironmentVariable("KEYVORA_SCREENSHOT_CLICKS").split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QTimer::singleShot(500, backend, [=] {
    if (!menu.isEmpty()) OpenMenus(backend->Frame(), menu.split(QLatin1Char('/')));
    if (!clicks.isEmpty()) {
      Clicks(backend, path, clicks, 100);
      return;
    }
    if (!message.isEmpty()) {
      QStringList parts = message.split(QLatin1Char('|'));
      Request r;
      r.kind = RequestKind::kMessage;
      r.caption = qt::ToProgram(parts.size() > 1 ? parts.takeLast() : QStringLiteral("Keyvora"));
      for (const QString& line : parts)
        r.lines.push_back(qt::ToProgram(line));
      r.icon = ICON::Exclamation;
      r.buttons = BUTTON::Ok | BUTTON::Cancel;
      r.default_button = BUTTON::Ok;
      backend->ShowRequest(r);  // answered by nobody: its id belongs to no thread
    }
    QTimer::singleShot(800, backend, [=] { Finish(backend, path); });
  });
}

}  // namespace

bool ScheduleScreenshot(QtBackend& backend) {
  QString path = qEnvironmentVariable("KEYVORA_SCREENSHOT");
  if (path.isEmpty()) return false;
  QTimer::singleShot(300, &backend, [&backend, path] { Steps(&backend, path, 100); });
  return true;
}

}  // namespace kv
