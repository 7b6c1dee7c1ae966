// The list control's painting on Qt, beside the control itself (list_view.h):
//   - the cell painter draws a cell's colours (its own background standing in for the
//     style's selection), its tree's lines and box, its icon and text inside its indent,
//     then the column's right border and underline; a first-line cell of a format with
//     '/' keeps to the row's top line, and rows are as many lines high as the format;
//   - the group header shows the groups' headers in a band above the columns' headers;
//   - the fixed rows are the view of the fixed columns, drawing its rows' later lines.
#pragma once

#include <QRect>
#include <Qt>

#include "ui/list_format.h"
#include "ui/list_tree.h"

class QHeaderView;
class QStyledItemDelegate;
class QTreeView;
class QWidget;

namespace kv::qt {

class ListView;

Qt::Alignment AlignmentOf(Justify j);
// The cell's area left for the tree, icon and text: inside its indent and underline.
QRect ContentArea(const ListFormat& f, int column, QRect cell);
// Where a row's box is drawn in a tree cell's area (empty when the row has none).
QRect BoxRect(const QRect& area, const ListTreeRow& t);
// How wide a column is shown: its own width, or as wide as its picture (at least four
// characters) when it has none.
int ShownWidth(const ListColumn& c, const ListFontMetrics& metrics);

QStyledItemDelegate* NewCellPainter(ListView* list);
QHeaderView* NewGroupHeader(ListView* list, QWidget* parent);
QTreeView* NewFixedRows(ListView* list);

}  // namespace kv::qt
