// The Qt list control: columns from the format's records, the fixed columns' view, the
// scrolling columns' and groups' bars, icons, trees, the thumb, the list keys and column resizing
// (the painting is in list_painting.cpp).
#include "ui/qt/list_view.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "images/picture_file.h"

#include "ui/events.h"
#include "ui/list_model.h"
#include "ui/qt/list_painting.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/text_codec.h"

namespace kv::qt {

// The header is a group header and cells are drawn by the cell painter. The thumb is a separate
// bar with range 0..100 and a page step of 10.
ListView::ListView(int window, int field, QWidget* parent)
    : QTreeWidget(parent), window_(window), field_(field) {
  setHeader(NewGroupHeader(this, this));
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setItemDelegate(NewCellPainter(this));
  // The queue holds the page on show: the list itself never scrolls vertically; its
  // scroll bar is the thumb the program positions over the whole of its records.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  thumb_ = new QScrollBar(Qt::Vertical, this);
  thumb_->setRange(0, 100);
  thumb_->setPageStep(10);
  // Arrow and page clicks on the thumb become scroll events for the program, and actions during a
  // fill are ignored. Dragging falls to the default case; its position is sent once, when the
  // slider is released.
  connect(thumb_, &QScrollBar::actionTriggered, this, [this](int action) {
    if (filling_) return;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd:
        InputEvent(window_, EVENT::ScrollDown, field_);
        break;
      case QAbstractSlider::SliderSingleStepSub:
        InputEvent(window_, EVENT::ScrollUp, field_);
        break;
      case QAbstractSlider::SliderPageStepAdd:
        InputEvent(window_, EVENT::PageDown, field_);
        break;
      case QAbstractSlider::SliderPageStepSub:
        InputEvent(window_, EVENT::PageUp, field_);
        break;
      default:
        break;
    }
  });
  connect(thumb_, &QScrollBar::sliderReleased, this,
          [this] { InputThumb(window_, field_, thumb_->value()); });
  // A fixed column's new width is copied onto the fixed view. The comparison stops the two views'
  // resize handlers from calling each other without end. Outside a fill, the width is reported to
  // the program in units.
  connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int now) {
    if (column < format_.fixed_columns && fixed_->columnWidth(column) != now)
      fixed_->setColumnWidth(column, now);
    PlaceFixedView();
    PlaceColumnBars();
    if (filling_) return;
    InputColumnWidth(window_, field_, column, PixelsToUnits(now, Metrics()));
  });
  // The bars take their x from the sections' viewport positions, which move when the list scrolls
  // sideways.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceColumnBars(); });

  // The fixed columns: a second view of the same rows and selection over the left edge.
  fixed_ = NewFixedRows(this);
  // The fixed view shares the model, the selection model and the delegate, so its rows, selection
  // and painting match the main view. Its vertical position follows the main bar through the
  // connection below.
  fixed_->setHeader(NewGroupHeader(this, fixed_));
  fixed_->setModel(model());
  fixed_->setSelectionModel(selectionModel());
  fixed_->setItemDelegate(itemDelegate());
  fixed_->setRootIsDecorated(false);
  fixed_->setUniformRowHeights(true);
  fixed_->setAllColumnsShowFocus(true);
  fixed_->setFocusPolicy(Qt::NoFocus);
  fixed_->setFrameShape(QFrame::NoFrame);
  fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_->header()->setStretchLastSection(false);
  // Wheel turns and tree-box clicks over the fixed columns are caught in eventFilter.
  fixed_->viewport()->installEventFilter(this);
  fixed_->hide();
  connect(verticalScrollBar(), &QScrollBar::valueChanged, fixed_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(fixed_->header(), &QHeaderView::sectionResized, this, [this](int column, int, int now) {
    // Hiding the other columns resizes them to nothing: only the shown ones count.
    if (column >= format_.fixed_columns || fixed_->isColumnHidden(column)) return;
    // The comparison ends the round trip with the main header's handler, which copies the width
    // back the same way.
    if (columnWidth(column) != now) setColumnWidth(column, now);
  });
}

// Looks are stored row by row, columns.size() to a row: with 3 columns, row 2 column 1 is entry 7.
// A position outside the format or past looks_ gives nullptr.
const ListCellLook* ListView::Look(int row, int column) const {
  const std::size_t columns = format_.columns.size();
  if (row < 0 || column < 0 || static_cast<std::size_t>(column) >= columns) return nullptr;
  const std::size_t at = static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column);
  return at < looks_.size() ? &looks_[at] : nullptr;
}

const ListTreeRow* ListView::TreeRow(int row, int column) const {
  // trees_ holds one vector per column, and columns that are not trees have empty vectors, so they
  // give nullptr.
  if (column < 0 || column >= static_cast<int>(trees_.size())) return nullptr;
  const std::vector<ListTreeRow>& tree = trees_[column];
  return row >= 0 && row < static_cast<int>(tree.size()) ? &tree[row] : nullptr;
}

const ListView::ScrollSpan* ListView::SpanOf(int column) const {
  // Gives the first span that covers the column, or nullptr when the column does not scroll.
  for (const ScrollSpan& span : scroll_spans_)
    if (column >= span.first && column <= span.last) return &span;
  return nullptr;
}

int ListView::ShownWidthOf(const ScrollSpan& span) const {
  int width = 0;
  // Counts only shown columns, and none past columnCount, so later-line columns (hidden) add
  // nothing.
  for (int k = span.first; k <= span.last && k < columnCount(); ++k)
    if (!isColumnHidden(k)) width += columnWidth(k);
  return width;
}

int ListView::ColumnOffset(int column) const {
  QScrollBar* bar = ColumnBar(column);
  return bar ? bar->value() : 0;
}

// The room the span's layout has beyond its columns goes to each of them.
int ListView::ColumnExtra(int column) const {
  const ScrollSpan* span = SpanOf(column);
  // With a span scroll width of 300 and 200 pixels shown, each column's contents get 100 more
  // pixels. The extra is never negative.
  return span ? std::max(0, span->width - ShownWidthOf(*span)) : 0;
}

QScrollBar* ListView::ColumnBar(int column) const {
  const ScrollSpan* span = SpanOf(column);
  return span ? span->bar : nullptr;
}

ListFontMetrics ListView::Metrics() const {
  QFontMetricsF m(font());
  // The average advance of the 52 letters, rounded, is the character width; for example, 364
  // pixels gives 7. Both width and height are at least 1.
  double average =
      m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
      52.0;
  return {std::max(1, static_cast<int>(std::lround(average))),
          std::max(1, static_cast<int>(std::lround(m.height())))};
}

void ListView::Fill(const ControlSnapshot& c) {
  // filling_ is nonzero until the end of Fill, which keeps the thumb and header handlers from
  // reporting the changes made here.
  ++filling_;
  const ListFontMetrics metrics = Metrics();
  format_ = ParseListFormat(c.format, metrics);
  // The tree keeps at least one column even when the format has none.
  const int n = std::max<int>(1, static_cast<int>(format_.columns.size()));
  setColumnCount(n);
  QTreeWidgetItem* head = headerItem();
  for (int k = 0; k < static_cast<int>(format_.columns.size()); ++k) {
    const ListColumn& col = format_.columns[k];
    QStringList lines;
    for (const std::string& line : col.header)
      lines << FromProgram(line);
    head->setText(k, lines.join(QLatin1Char('\n')));
    head->setTextAlignment(k, AlignmentOf(col.header_justify));
    const int width = ShownWidth(col, metrics);
    header()->setSectionResizeMode(
        k, ColumnLook(format_, k).resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    setColumnWidth(k, width);
  }
  // The last section stretches only when the last column has no width of its own.
  header()->setStretchLastSection(!format_.columns.empty() && !format_.columns.back().has_width);
  setHeaderHidden(format_.header_lines == 0);

  clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(c.items.size()));
  for (const std::string& row : c.items) {
    // Each row's cells are separated by tabs. Only left-justified cells lose their trailing blanks
    // ("Ab   " becomes "Ab"); right and centred cells keep theirs.
    QStringList cells = FromProgram(row).split(QLatin1Char('\t'));
    // A picture pads text with blanks to its width; on the left they show nothing, but Qt
    // counts them when it decides to cut a cell short with an ellipsis.
    for (int k = 0; k < static_cast<int>(format_.columns.size()) && k < cells.size(); ++k) {
      if (format_.columns[k].justify != Justify::kLeft) continue;
      QString& text = cells[k];
      qsizetype end = text.size();
      while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
      text.truncate(end);
    }
    auto* item = new QTreeWidgetItem(cells);
    for (int k = 0; k < static_cast<int>(format_.columns.size()); ++k)
      item->setTextAlignment(k, AlignmentOf(format_.columns[k].justify));
    items << item;
  }
  addTopLevelItems(items);

  // Looks, icons and trees; the rows' height is one line of the list's font.
  looks_ = c.looks;
  LoadIcons(c.icons);
  const int line = metrics.line_height;
  setIconSize(QSize(line, line));
  fixed_->setIconSize(QSize(line, line));
  const int columns = static_cast<int>(format_.columns.size());
  trees_.assign(static_cast<std::size_t>(columns), {});
  for (int k = 0; k < columns; ++k) {
    const ListColumn& col = format_.columns[k];
    if (col.tree) {
      std::vector<int> levels;
      for (int r = 0; r < topLevelItemCount(); ++r)
        levels.push_back(Look(r, k) ? Look(r, k)->tree_level : 0);
      trees_[k] = LayoutListTree(levels, col.tree_options);
    }
    if (!col.icon) continue;
    for (int r = 0; r < topLevelItemCount(); ++r) {
      const ListCellLook* look = Look(r, k);
      const int icon = look ? look->icon : 0;
      // Icon numbers are 1-based positions in icons_. A 0, a number out of range or a picture that
      // failed to load leaves the cell without an icon.
      if (icon > 0 && icon <= static_cast<int>(icons_.size()) && !icons_[icon - 1].isNull())
        topLevelItem(r)->setIcon(k, QIcon(icons_[icon - 1]));
    }
  }

  // The fixed columns' view shows the same columns up to the last fixed one.
  fixed_->header()->setVisible(!isHeaderHidden());
  // columnCount can exceed the format's columns (it is 1 for an empty format), hence the k <
  // columns check.
  for (int k = 0; k < columnCount(); ++k) {
    // Columns on the later lines of a row have no section: the rows draw them.
    const bool later_line = k < columns && format_.columns[k].line > 0;
    setColumnHidden(k, later_line);
    // The fixed view hides later-line columns and every column from fixed_columns on.
    fixed_->setColumnHidden(k, later_line || k >= format_.fixed_columns);
    fixed_->header()->setSectionResizeMode(k, header()->sectionResizeMode(k));
    fixed_->setColumnWidth(k, columnWidth(k));
  }
  fixed_->setVisible(format_.fixed_columns > 0);
  MakeColumnBars();

  // The selection is 1-based; 0 or a row past the end leaves no current item after the clear.
  if (c.selected > 0 && c.selected <= topLevelItemCount())
    setCurrentItem(topLevelItem(c.selected - 1));
  // The thumb is set from the control's position, and the filling guard keeps this from being
  // reported back.
  thumb_->setValue(c.thumb);
  updateGeometries();
  PlaceThumb();
  --filling_;
}

void ListView::LoadIcons(const std::vector<std::string>& names) {
  // pictures_ caches every name across fills, including empty names and failed loads as null
  // pixmaps, so a file is not loaded twice. icons_ gets one entry per name, in order, so icon
  // numbers keep matching.
  icons_.clear();
  for (const std::string& name : names) {
    auto found = pictures_.find(name);
    if (found == pictures_.end()) {
      QImage picture = name.empty() ? QImage() : LoadPicture(name);
      found =
          pictures_.emplace(name, picture.isNull() ? QPixmap() : QPixmap::fromImage(picture)).first;
    }
    icons_.push_back(found->second);
  }
}

// One horizontal scroll bar under each scrolling group and each scrolling column outside
// one, over its scroll width; bars are kept across fills so their positions stay.
void ListView::MakeColumnBars() {
  std::vector<ScrollSpan> spans;
  const int columns = static_cast<int>(format_.columns.size());
  for (int k = 0; k < columns; ++k) {
    const ListColumn& c = format_.columns[k];
    // A scrolling group makes one span and the loop jumps to its last column. A group's scrolling
    // therefore wins over a column's own.
    if (c.group >= 0 && format_.groups[c.group].scrolling) {
      const ListGroup& g = format_.groups[c.group];
      spans.push_back({g.first, g.last, g.scroll_width});
      k = g.last;
    } else if (c.scrolling) {
      spans.push_back({k, k, c.scroll_width});
    }
  }
  // Existing bars are handed to the new spans by position, which keeps their values; bars left
  // over are deleted.
  for (std::size_t i = 0; i < scroll_spans_.size(); ++i) {
    if (i < spans.size())
      spans[i].bar = scroll_spans_[i].bar;
    else
      delete scroll_spans_[i].bar;
  }
  for (ScrollSpan& span : spans) {
    if (span.bar) continue;
    span.bar = new QScrollBar(Qt::Horizontal, this);
    // A bar moves content inside the cells, so both viewports are repainted.
    connect(span.bar, &QScrollBar::valueChanged, this, [this] {
      viewport()->update();
      fixed_->viewport()->update();
    });
  }
  scroll_spans_ = std::move(spans);
}

void ListView::updateGeometries() {
  QTreeWidget::updateGeometries();
  // Room under the rows for the scrolling columns' bars.
  const int room =
      !scroll_spans_.empty() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
  const QMargins m = viewportMargins();
  if (m.bottom() != room) setViewportMargins(m.left(), m.top(), m.right(), room);
  PlaceFixedView();
  PlaceColumnBars();
}

void ListView::PlaceFixedView() {
  // Does nothing while the fixed view is hidden. The view covers the header and rows of the fixed
  // columns, no wider than the viewport, takes the main view's vertical position and is raised
  // above it.
  if (!fixed_ || !fixed_->isVisibleTo(this)) return;
  int width = 0;
  for (int k = 0; k < format_.fixed_columns && k < columnCount(); ++k)
    width += columnWidth(k);
  const QRect rows = viewport()->geometry();
  const int top = isHeaderHidden() ? rows.top() : header()->geometry().top();
  fixed_->header()->setFixedHeight(isHeaderHidden() ? 0 : header()->height());
  fixed_->setGeometry(rows.left(), top, std::min(width, rows.width()), rows.bottom() + 1 - top);
  fixed_->verticalScrollBar()->setValue(verticalScrollBar()->value());
  fixed_->raise();
}

void ListView::PlaceColumnBars() {
  const QRect rows = viewport()->geometry();
  // The bars fill the bottom margin under the rows. A scroll width of 500 over 200 shown pixels
  // gives a range of 0..300 and a page of 200. Without a margin the bars are hidden.
  const int height = viewportMargins().bottom();
  for (const ScrollSpan& span : scroll_spans_) {
    const int k = span.first;
    const int width = ShownWidthOf(span);
    // A fixed column's bar stays put like the column.
    const int x = k < format_.fixed_columns ? header()->sectionPosition(k)
                                            : header()->sectionViewportPosition(k);
    span.bar->setRange(0, std::max(0, span.width - width));
    span.bar->setPageStep(std::max(1, width));
    span.bar->setSingleStep(std::max(1, Metrics().char_width));
    span.bar->setGeometry(rows.left() + x, rows.bottom() + 1, width, height);
    span.bar->setVisible(height > 0);
  }
}

void ListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
  // The later lines are painted over the row after Qt draws its own first line.
  QTreeWidget::drawRow(painter, option, index);
  PaintLaterLines(this, painter, option, index);
}

void ListView::PaintLaterLines(const QTreeView* view, QPainter* painter,
                               const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int lines = format_.lines_per_row;
  if (lines < 2) return;
  const bool fixed_view = view != this;
  const int line_height = option.rect.height() / lines;
  const int start = fixed_view ? 0 : -view->header()->offset();
  QStyleOptionViewItem cell = option;
  // The selected state comes from the selection model, since Qt's option does not cover cells
  // painted outside sections.
  if (view->selectionModel()->isRowSelected(index.row(), index.parent()))
    cell.state |= QStyle::State_Selected;
  else
    cell.state &= ~QStyle::State_Selected;
  const ListFontMetrics metrics = Metrics();
  int left = 0, line = 0;
  for (int k = 0; k < static_cast<int>(format_.columns.size()); ++k) {
    const ListColumn& c = format_.columns[k];
    if (c.line != line) {
      line = c.line;
      left = 0;
    }
    const int width = ShownWidth(c, metrics);
    if (line > 0 && (!fixed_view || k < format_.fixed_columns)) {
      cell.rect = QRect(start + left, option.rect.top() + line * line_height, width, line_height);
      itemDelegate()->paint(painter, cell, index.siblingAtColumn(k));
    }
    left += width;
  }
}

bool ListView::ClickTreeBox(QAbstractItemView* view, const QPoint& at) {
  // Only a click inside the row's box, with a nonzero ListTreeBoxEvent, counts. The row becomes
  // current before the event is sent, and true tells the caller the click is used up.
  const QModelIndex index = view->indexAt(at);
  if (!index.isValid() || index.column() >= static_cast<int>(format_.columns.size())) return false;
  const ListTreeRow* t = TreeRow(index.row(), index.column());
  if (!t) return false;
  const QRect area = ContentArea(format_, index.column(), view->visualRect(index));
  const int event = ListTreeBoxEvent(*t);
  if (event == 0 || !BoxRect(area, *t).contains(at)) return false;
  setCurrentItem(topLevelItem(index.row()));
  InputEvent(window_, event, field_);
  return true;
}

void ListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && ClickTreeBox(this, event->position().toPoint())) {
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

bool ListView::eventFilter(QObject* watched, QEvent* event) {
  if (fixed_ && watched == fixed_->viewport()) {
    // The wheel over the fixed columns scrolls the list like the wheel over the rest.
    if (event->type() == QEvent::Wheel) {
      // Passing the wheel to wheelEvent turns it into the same scroll event and keeps the fixed
      // view from scrolling alone.
      wheelEvent(static_cast<QWheelEvent*>(event));
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && ClickTreeBox(fixed_, mouse->position().toPoint()))
        return true;
    }
  }
  return QTreeWidget::eventFilter(watched, event);
}

void ListView::SelectAt(const QPoint& global) {
  // Global coordinates are mapped into the viewport; a point over no row leaves the current item
  // unchanged.
  if (QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(global))) setCurrentItem(item);
}

void ListView::keyPressEvent(QKeyEvent* event) {
  const int code = KeyCodeFor(event->key(), event->modifiers());
  // The first and last rows on show are found by probing one pixel inside the viewport's corners
  // and are counted from 1. With no row under a probe they fall back to 1 and to the row count.
  QTreeWidgetItem* top = itemAt(QPoint(1, 1));
  QTreeWidgetItem* bottom = itemAt(QPoint(1, viewport()->height() - 2));
  const int rows = topLevelItemCount();
  const int first = top ? indexOfTopLevelItem(top) + 1 : 1;
  const int last = bottom ? indexOfTopLevelItem(bottom) + 1 : rows;
  const int selected = currentItem() ? indexOfTopLevelItem(currentItem()) + 1 : 0;
  ListKeyAction a = ListKey(code, selected, first, last);
  if (a.select > 0 && a.select <= rows) setCurrentItem(topLevelItem(a.select - 1));
  if (a.event != 0) InputEvent(window_, a.event, field_, code);
  // Arrow, page, Home and End keys never reach QTreeWidget even when ListKey does nothing with
  // them. Qt therefore never moves or scrolls the rows itself; other keys get Qt's usual handling.
  if (a.select == 0 && a.event == 0) {
    const int key = code & 0xFF;
    if (key != KEY::Up && key != KEY::Down && key != KEY::PgUp && key != KEY::PgDn &&
        key != KEY::Home && key != KEY::End)
      QTreeWidget::keyPressEvent(event);
  }
}

void ListView::wheelEvent(QWheelEvent* event) {
  const int dy = event->angleDelta().y();
  // Each wheel event with a vertical turn sends one scroll event whatever its size, and it is
  // always accepted so the view never scrolls itself.
  if (dy != 0) InputEvent(window_, dy > 0 ? EVENT::ScrollUp : EVENT::ScrollDown, field_);
  event->accept();
}

void ListView::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  // After Qt lays out the resized view, the thumb, the fixed view and the column bars are placed
  // again over the new geometry.
  PlaceThumb();
  PlaceFixedView();
  PlaceColumnBars();
}

// The thumb lies over the tree's own vertical scroll bar, which it stands in for.
void ListView::PlaceThumb() {
  QWidget* own = verticalScrollBar()->parentWidget();
  if (!own) return;
  // When the tree's bar sits in a container of its own, the thumb covers the container; otherwise
  // it covers the bar.
  thumb_->setGeometry(own == this ? verticalScrollBar()->geometry() : own->geometry());
  thumb_->raise();
  thumb_->show();
}

}  // namespace kv::qt
