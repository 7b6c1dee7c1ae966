// The Qt 6 Widgets backend: shows the window runtime's model to a person and turns real
// input into the runtime's events.
//
// Qt's event loop runs on the process's main thread. Program threads reach this backend
// through Notify (model changes), ShowRequest (message boxes, popups, printer set-up) and
// the clipboard calls; each is carried to the Qt thread (queued, or blocking for the
// clipboard), so no widget is touched off the Qt thread. Widgets are built from window
// snapshots: the frame is a QMainWindow with an MDI area, menu bar and status bar; MDI
// children are QMdiSubWindows in it; other windows are top-level widgets. Geometry in
// dialog units is scaled by the window's font (a quarter of the average character width
// across, an eighth of the line height down).
//
// Input: buttons, entries, lists, tabs ... become InputValue / InputAccepted /
// InputEvent; keys and mouse buttons become key codes (virtual-key numbers plus the
// modifier bits; mouse 1 left, 2 right, 5 double-click) offered to InputKey first; the
// close box sends EVENT:CloseWindow; moving and sizing update the window's placement.
// SIGTERM, SIGHUP and the desktop session's end post EVENT:CloseDown to the frame.
#pragma once

#include <QObject>
#include <QRect>
#include <map>
#include <memory>
#include <string>

#include "ui/backend.h"

class QMainWindow;
class QWidget;

namespace kv::qt {
class QtPrintDevice;
class WindowView;
}  // namespace kv::qt

namespace kv {

class QtBackend : public QObject, public Backend {
  Q_OBJECT

 public:
  QtBackend();
  ~QtBackend() override;

  void Notify(const Notification& n) override;
  void ShowRequest(const Request& request) override;
  std::string ClipboardBlock() override;
  void SetClipboardText(const std::string& text) override;
  void DefaultKey(int window, int field, int keycode) override;

  // SIGTERM and SIGHUP post EVENT:CloseDown to the frame (call once, on the Qt thread).
  void InstallSignalHandlers();
  // Posts EVENT:CloseDown to the open application frame; false when there is none.
  bool CloseDown();

  // For tests and the screenshot tool (Qt thread).
  QMainWindow* Frame() const;
  QWidget* WindowWidget(int window) const;
  QWidget* ControlWidget(int window, int field) const;
  // Dialog units of a window in pixels (its font's units); empty when it is not shown.
  QRect Pixels(int window, const Rect& units) const;

 signals:
  void ProgramEnded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply(const Notification& n);
  void Show(const Request& request);
  void OnSignal();
  qt::WindowView* View(int window) const;

  std::map<int, std::unique_ptr<qt::WindowView>> views_;
  std::unique_ptr<qt::QtPrintDevice> printer_;  // the chosen printer, for reports
  int frame_ = 0;
  int signal_fd_ = -1;
};

// Qt key event -> key code (virtual-key number + modifier bits), 0 when none.
int KeyCodeFor(int qt_key, Qt::KeyboardModifiers modifiers);

}  // namespace kv
