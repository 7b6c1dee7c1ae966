// The list's painting: cells (colours, tree, icon, text, borders), the group header band
// and the view of the fixed columns.
#include "ui/qt/list_painting.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>

#include "ui/qt/list_view.h"
#include "ui/qt/text_codec.h"

namespace kv::qt {

Qt::Alignment AlignmentOf(Justify j) {
  switch (j) {
    case Justify::kRight:
    case Justify::kDecimal:
      return Qt::AlignRight | Qt::AlignVCenter;
    case Justify::kCenter:
      return Qt::AlignCenter;
    case Justify::kLeft:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// The cell's area left for the tree, icon and text: inside its indent and underline.
QRect ContentArea(const ListFormat& f, int column, QRect cell) {
  const ListColumn& c = f.columns[column];
  if (c.justify == Justify::kRight || c.justify == Justify::kDecimal)
    cell.adjust(0, 0, -c.indent, 0);
  else
    cell.adjust(c.indent, 0, 0, 0);
  if (ColumnLook(f, column).underline) cell.adjust(0, 0, 0, -1);
  return cell;
}

// Where a row's box is drawn in a tree cell's area (empty when the row has none).
QRect BoxRect(const QRect& area, const ListTreeRow& t) {
  if (!t.box || t.own_step < 0) return {};
  const int step = area.height();
  const int half = std::max(3, step / 4);
  const int x = area.left() + t.own_step * step + step / 2;
  const int mid = area.center().y();
  return QRect(x - half, mid - half, 2 * half, 2 * half);
}

// How wide a column is shown: its own width, or as wide as its picture (at least four
// characters) when it has none.
int ShownWidth(const ListColumn& c, const ListFontMetrics& metrics) {
  return c.width > 0 ? c.width : (std::max(c.display_length, 4) + 1) * metrics.char_width;
}

namespace {

QColor ColourOf(uint32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Draws a tree column's lines and box in the steps left of the text.
void PaintTree(QPainter* painter, const QStyleOptionViewItem& option, const QRect& area,
               const ListTreeRow& t) {
  const int step = area.height();
  const int top = area.top(), bottom = area.bottom(), mid = area.center().y();
  auto middle = [&](int k) { return area.left() + k * step + step / 2; };
  painter->setPen(option.palette.color(QPalette::Mid));
  for (std::size_t k = 0; k < t.through.size(); ++k)
    if (t.through[k])
      painter->drawLine(middle(static_cast<int>(k)), top, middle(static_cast<int>(k)), bottom);
  if (t.own_step < 0) return;
  const int x = middle(t.own_step);
  if (t.line_up) painter->drawLine(x, top, x, mid);
  if (t.line_down) painter->drawLine(x, mid, x, bottom);
  if (t.line_across) painter->drawLine(x, mid, area.left() + (t.own_step + 1) * step - 1, mid);
  if (!t.box) return;
  const QRect box = BoxRect(area, t);
  painter->fillRect(box, option.palette.color(QPalette::Base));
  painter->setPen(option.palette.color(QPalette::Text));
  painter->drawRect(box);
  painter->drawLine(box.left() + 2, mid, box.right() - 2, mid);
  if (t.contracted) painter->drawLine(x, box.top() + 2, x, box.bottom() - 2);
}

// Paints a cell: its colours, then its tree, then (inside its indent) the icon and text,
// then the column's right border and underline.
class CellPainter : public QStyledItemDelegate {
 public:
  explicit CellPainter(ListView* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const ListFormat& f = list_->format();
    if (index.column() >= static_cast<int>(f.columns.size())) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const ListColumn& c = f.columns[index.column()];
    // The views give a first-line cell the whole row; its own line is the top one.
    if (c.line == 0 && f.lines_per_row > 1) {
      QStyleOptionViewItem top = option;
      top.rect.setHeight(option.rect.height() / f.lines_per_row);
      PaintCell(painter, top, index);
    } else {
      PaintCell(painter, option, index);
    }
  }

  // A row holds one line of cells per line of the format.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(size.height() * std::max(1, list_->format().lines_per_row));
    return size;
  }

 private:
  void PaintCell(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const {
    const int row = index.row();
    QStyleOptionViewItem inner = option;
    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    if (const ListCellLook* look = list_->Look(row, index.column()); look && look->colours) {
      const bool selected = option.state & QStyle::State_Selected;
      const uint32_t back = selected ? look->selected_background : look->background;
      const uint32_t fore = selected ? look->selected_foreground : look->foreground;
      if (IsColour(back)) {
        // The cell's own background stands in for the style's selection.
        painter->fillRect(option.rect, ColourOf(back));
        inner.state &= ~QStyle::State_Selected;
        if (selected && !IsColour(fore))
          inner.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
      }
      if (IsColour(fore)) {
        inner.palette.setColor(QPalette::Text, ColourOf(fore));
        inner.palette.setColor(QPalette::HighlightedText, ColourOf(fore));
      }
    }
    inner.rect = ContentArea(list_->format(), index.column(), option.rect);
    if (const ListTreeRow* t = list_->TreeRow(row, index.column())) {
      PaintTree(painter, option, inner.rect, *t);
      inner.rect.setLeft(inner.rect.left() + t->text_step * inner.rect.height());
    }
    // A scrolling column's (or group's) contents: wider than the cell, moved by its bar.
    inner.rect.translate(-list_->ColumnOffset(index.column()), 0);
    inner.rect.setWidth(inner.rect.width() + list_->ColumnExtra(index.column()));
    QStyledItemDelegate::paint(painter, inner, index);
    painter->setPen(option.palette.color(QPalette::Mid));
    const ListColumnLook look = ColumnLook(list_->format(), index.column());
    if (look.right_border) painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    if (look.underline) painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }

  ListView* list_;
};

// The list's header: when a group has a header of its own, a band above the columns'
// headers shows it across the group's columns.
class GroupHeader : public QHeaderView {
 public:
  GroupHeader(ListView* list, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), list_(list) {}

  QSize sizeHint() const override {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() + Band());
    return size;
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
    const int band = Band();
    if (band == 0) {
      QHeaderView::paintSection(painter, rect, logical);
      return;
    }
    QHeaderView::paintSection(painter, rect.adjusted(0, band, 0, 0), logical);
    const QRect top(rect.left(), rect.top(), rect.width(), band);
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = top;
    option.position = QStyleOptionHeader::OnlyOneSection;
    const ListFormat& f = list_->format();
    const int group = logical < static_cast<int>(f.columns.size()) ? f.columns[logical].group : -1;
    if (group >= 0 && !f.groups[group].header.empty()) {
      // The group's header lies across all its shown columns; each section paints its part.
      const ListGroup& g = f.groups[group];
      int left = rect.left(), right = rect.right() + 1;
      for (int k = g.first; k <= g.last; ++k) {
        if (isSectionHidden(k)) continue;
        left = std::min(left, sectionViewportPosition(k));
        right = std::max(right, sectionViewportPosition(k) + sectionSize(k));
      }
      QStringList lines;
      for (const std::string& line : g.header)
        lines << FromProgram(line);
      option.rect = QRect(left, rect.top(), right - left, band);
      option.text = lines.join(QLatin1Char('\n'));
      option.textAlignment = AlignmentOf(g.header_justify);
    }
    painter->save();
    painter->setClipRect(top, Qt::IntersectClip);
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
  }

 private:
  // The band's height: the most lines of any group's header.
  int Band() const {
    std::size_t lines = 0;
    for (const ListGroup& g : list_->format().groups)
      lines = std::max(lines, g.header.size());
    return lines == 0 ? 0 : static_cast<int>(lines) * fontMetrics().height() + 6;
  }

  ListView* list_;
};

// The view of the fixed columns, which draws the later lines of its rows like the list.
class FixedRows : public QTreeView {
 public:
  explicit FixedRows(ListView* list) : QTreeView(list), list_(list) {}

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
    QTreeView::drawRow(painter, option, index);
    list_->PaintLaterLines(this, painter, option, index);
  }

 private:
  ListView* list_;
};

}  // namespace

QStyledItemDelegate* NewCellPainter(ListView* list) {
  return new CellPainter(list);
}

QHeaderView* NewGroupHeader(ListView* list, QWidget* parent) {
  return new GroupHeader(list, parent);
}

QTreeView* NewFixedRows(ListView* list) {
  return new FixedRows(list);
}

}  // namespace kv::qt
