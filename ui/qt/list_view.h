// The list control on Qt: a tree widget laid out from the list's column records.
//
// Each column takes its width, data and header justification and indents from the parsed
// format string (dialog units converted by the list's own font); a column marked
// resizable can be dragged wider or narrower by the person, and its new width goes back
// into the list's format string (which the browses save). The cell painter draws right
// borders and underlines, the cells' own colours (normal and selected), their icons
// (pictures from the list's icon list, by number) and the tree of a tree column (see
// ui/list_tree.h; a click on a row's box asks the program to contract or expand it).
// A format's later lines ('/') are drawn under the first line of each row, from the
// row's start; only the first line's columns have header sections. The columns up to the last fixed
// one lie in a second view over the left edge that shows the same rows and does not scroll across;
// a scrolling column shows its contents through a scroll bar of its own under the column, and a
// scrolling group its columns' contents through one bar under the group. The
// vertical scroll bar is the list's thumb (0..100): the program positions it, and dragging it sends
// EVENT:ScrollDrag. The list keys of ListKey (ui/list_model.h) and the wheel become the
// scroll events a browse pages by.
#pragma once

#include <QPixmap>
#include <QTreeWidget>
#include <map>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/list_format.h"
#include "ui/list_tree.h"

class QScrollBar;
class QTreeView;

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

  // What the cell painter draws besides the text (row 0-based); nullptr when nothing.
  const ListCellLook* Look(int row, int column) const;
  const ListTreeRow* TreeRow(int row, int column) const;
  // How far a scrolling column's (or scrolling group's) contents are moved left, and how
  // much wider than the column they are laid out (pixels).
  int ColumnOffset(int column) const;
  int ColumnExtra(int column) const;
  // The view of the fixed columns (hidden when there are none) and the scroll bar a
  // column's contents scroll by: a scrolling column's own, or the one its scrolling group's
  // columns share (nullptr for other columns).
  QTreeView* fixed_view() const { return fixed_; }
  QScrollBar* ColumnBar(int column) const;
  // Draws the cells of a row's later lines (a format with '/') under its first line, in
  // the list or in the view of its fixed columns.
  void PaintLaterLines(const QTreeView* view, QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  void updateGeometries() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A click at `at` (in the view's viewport) on a tree box: selects the row and asks the
  // program to contract or expand it. False when no box is there.
  bool ClickTreeBox(QAbstractItemView* view, const QPoint& at);
  void PlaceThumb();
  void PlaceFixedView();
  void PlaceColumnBars();
  void MakeColumnBars();
  // A run of columns whose contents scroll together by one bar, laid out `width` wide.
  struct ScrollSpan {
    int first = 0, last = 0, width = 0;
    QScrollBar* bar = nullptr;
  };
  const ScrollSpan* SpanOf(int column) const;
  int ShownWidthOf(const ScrollSpan& span) const;
  void LoadIcons(const std::vector<std::string>& names);
  ListFontMetrics Metrics() const;

  int window_ = 0;
  int field_ = 0;
  int filling_ = 0;
  ListFormat format_;
  QScrollBar* thumb_ = nullptr;
  QTreeView* fixed_ = nullptr;
  std::vector<ListCellLook> looks_;              // rows x columns, or empty
  std::vector<std::vector<ListTreeRow>> trees_;  // per column; empty for non-tree columns
  std::vector<ScrollSpan> scroll_spans_;         // scrolling groups and columns
  std::vector<QPixmap> icons_;                   // icon n is icons_[n - 1]
  std::map<std::string, QPixmap> pictures_;      // decoded icon pictures by name
};

}  // namespace kv::qt
