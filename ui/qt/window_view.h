// One open window of the model as Qt widgets (internal to the Qt backend).
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

#include "ui/backend.h"

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QStatusBar;
class QTimer;

namespace kv::qt {

// Pixels per dialog unit for a font.
struct Units {
  double x = 1.5;
  double y = 2.0;
};

// The window flags of a dialog: title, system menu and close box; no minimize or maximize.
Qt::WindowFlags DialogFlags();

class WindowView : public QObject {
  Q_OBJECT

 public:
  // `frame` is the frame's view (for MDI children and the owner of other windows).
  // `owner`: the window the new one belongs to, the last one its thread opened before it
  // (null for a thread's first window). A window with an owner is modal to it.
  WindowView(const WindowSnapshot& s, WindowView* frame, WindowView* owner = nullptr);
  ~WindowView() override;

  int id() const { return id_; }
  WindowKind kind() const { return kind_; }
  int thread() const { return thread_; }
  QWidget* top() const { return top_; }
  QMainWindow* main_window() const;
  QMdiArea* mdi() const { return mdi_.data(); }
  QWidget* Control(int field) const;
  // The field of the control that `widget` belongs to (0 = the window itself), or -1.
  int FieldOf(const QObject* widget) const;
  ControlKind KindOf(int field) const;

  void Show(const WindowSnapshot& s);
  void SyncWindow(const WindowSnapshot& s);
  void SyncControl(const WindowSnapshot& s, int field);
  void SyncMenu(const WindowSnapshot& s, int field);
  void RebuildControls(const WindowSnapshot& s);
  void Focus(int field);
  void Arrange(StdAction action);
  // While true, the view is changing widgets itself: their signals are not input.
  bool applying() const { return applying_ > 0; }
  // The window's own close is allowed (it is being destroyed).
  bool closing() const { return closing_; }
  void ReportPlacement(bool moved, bool sized);
  // Dialog units of this window in pixels.
  QRect ToPixels(const Rect& r) const;

 private:
  void BuildMenu(const WindowSnapshot& s);
  void BuildControls(const WindowSnapshot& s);
  QWidget* MakeControl(const WindowSnapshot& s, size_t index, QWidget* parent);
  void Place(const WindowSnapshot& s, size_t index);
  void FillControl(const ControlSnapshot& c, QWidget* w);
  void FillWindowList(QMenu* menu);
  void ApplyPlacement(const WindowSnapshot& s);
  void SetClientSize(QSize size, bool resizable);
  Rect ToUnits(const QRect& r) const;

  int id_ = 0;
  WindowKind kind_ = WindowKind::kWindow;
  int thread_ = 0;
  WindowView* frame_ = nullptr;
  QPointer<QWidget> top_;     // QMainWindow, QMdiSubWindow or a top-level QWidget
  QPointer<QWidget> client_;  // where controls live
  // Guarded too: the frame's widgets (its MDI area, and the sub-windows in it) may go first.
  QPointer<QMdiArea> mdi_;   // the frame's own area
  QPointer<QMdiArea> area_;  // an MDI child: the frame's area it lives in
  QPointer<QMdiSubWindow> sub_;
  QTimer* timer_ = nullptr;
  Units units_;
  // Menu actions and status-bar zones go with the window's widgets, which a frame that
  // closes first takes with it.
  std::vector<QPointer<QLabel>> zones_;
  std::map<int, QPointer<QAction>> actions_;
  // By snapshot index. Guarded: an MDI child's widgets go with the frame's when the frame
  // closes first (at the end of the run), while the child's window is still open.
  std::vector<QPointer<QWidget>> controls_;
  std::vector<int> fields_;
  std::vector<ControlKind> kinds_;
  std::vector<int> parents_;
  int applying_ = 0;
  bool closing_ = false;
  bool shown_ = false;
  bool was_maximized_ = false;
  bool was_iconized_ = false;
};

}  // namespace kv::qt
