// The list control on Qt: a tree widget laid out from the list's column records.
//
// Each column takes its width, data and header justification and indents from the parsed
// format string (dialog units converted by the list's own font); a column marked
// resizable can be dragged wider or narrower by the person, and its new width goes back
// into the list's format string (which the browses save). Right borders and underlines
// are drawn by the cell painter. The vertical scroll bar is the list's thumb (0..100):
// the program positions it, and dragging it sends EVENT:ScrollDrag. The list keys of
// ListKey (ui/list_model.h) and the wheel become the scroll events a browse pages by.
#pragma once

#include <QTreeWidget>

#include "ui/backend.h"
#include "ui/list_format.h"

class QScrollBar;

namespace kv::qt {

class ListView : public QTreeWidget {
  Q_OBJECT

 public:
  ListView(int window, int field, QWidget* parent);

  // Shows the control's snapshot: columns from its format, rows, selection, thumb.
  void Fill(const ControlSnapshot& c);
  const ListFormat& format() const { return format_; }
  QScrollBar* thumb() const { return thumb_; }
  // Selects the row under a point in global coordinates (a right-button click).
  void SelectAt(const QPoint& global);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceThumb();
  ListFontMetrics Metrics() const;

  int window_ = 0;
  int field_ = 0;
  int filling_ = 0;
  ListFormat format_;
  QScrollBar* thumb_ = nullptr;
};

}  // namespace kv::qt
