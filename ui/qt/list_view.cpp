// The Qt list control: columns from the format's records, the cell painter for indents,
// borders and underlines, the thumb, the list keys and column resizing.
#include "ui/qt/list_view.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/events.h"
#include "ui/list_model.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/text_codec.h"

namespace kv::qt {
namespace {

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

// Paints a cell inside its indent, then the column's right border and underline.
class CellPainter : public QStyledItemDelegate {
 public:
  explicit CellPainter(ListView* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const std::vector<ListColumn>& columns = list_->format().columns;
    if (index.column() >= static_cast<int>(columns.size())) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const ListColumn& c = columns[index.column()];
    QStyleOptionViewItem inner = option;
    if (c.justify == Justify::kRight || c.justify == Justify::kDecimal)
      inner.rect.adjust(0, 0, -c.indent, 0);
    else
      inner.rect.adjust(c.indent, 0, 0, 0);
    if (c.underline) inner.rect.adjust(0, 0, 0, -1);
    QStyledItemDelegate::paint(painter, inner, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    if (c.right_border) painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    if (c.underline) painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }

 private:
  ListView* list_;
};

}  // namespace

ListView::ListView(int window, int field, QWidget* parent)
    : QTreeWidget(parent), window_(window), field_(field) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setItemDelegate(new CellPainter(this));
  // The queue holds the page on show: the list itself never scrolls vertically; its
  // scroll bar is the thumb the program positions over the whole of its records.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  thumb_ = new QScrollBar(Qt::Vertical, this);
  thumb_->setRange(0, 100);
  thumb_->setPageStep(10);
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
  connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int now) {
    if (filling_) return;
    InputColumnWidth(window_, field_, column, PixelsToUnits(now, Metrics()));
  });
}

ListFontMetrics ListView::Metrics() const {
  QFontMetricsF m(font());
  double average =
      m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
      52.0;
  return {std::max(1, static_cast<int>(std::lround(average))),
          std::max(1, static_cast<int>(std::lround(m.height())))};
}

void ListView::Fill(const ControlSnapshot& c) {
  ++filling_;
  const ListFontMetrics metrics = Metrics();
  format_ = ParseListFormat(c.format, metrics);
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
    int width = col.width;
    if (width == 0) width = (std::max(col.display_length, 4) + 1) * metrics.char_width;
    header()->setSectionResizeMode(k,
                                   col.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    setColumnWidth(k, width);
  }
  header()->setStretchLastSection(!format_.columns.empty() && !format_.columns.back().has_width);
  setHeaderHidden(format_.header_lines == 0);

  clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(c.items.size()));
  for (const std::string& row : c.items) {
    auto* item = new QTreeWidgetItem(FromProgram(row).split(QLatin1Char('\t')));
    for (int k = 0; k < static_cast<int>(format_.columns.size()); ++k)
      item->setTextAlignment(k, AlignmentOf(format_.columns[k].justify));
    items << item;
  }
  addTopLevelItems(items);
  if (c.selected > 0 && c.selected <= topLevelItemCount())
    setCurrentItem(topLevelItem(c.selected - 1));
  thumb_->setValue(c.thumb);
  PlaceThumb();
  --filling_;
}

void ListView::SelectAt(const QPoint& global) {
  if (QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(global))) setCurrentItem(item);
}

void ListView::keyPressEvent(QKeyEvent* event) {
  const int code = KeyCodeFor(event->key(), event->modifiers());
  QTreeWidgetItem* top = itemAt(QPoint(1, 1));
  QTreeWidgetItem* bottom = itemAt(QPoint(1, viewport()->height() - 2));
  const int rows = topLevelItemCount();
  const int first = top ? indexOfTopLevelItem(top) + 1 : 1;
  const int last = bottom ? indexOfTopLevelItem(bottom) + 1 : rows;
  const int selected = currentItem() ? indexOfTopLevelItem(currentItem()) + 1 : 0;
  ListKeyAction a = ListKey(code, selected, first, last);
  if (a.select > 0 && a.select <= rows) setCurrentItem(topLevelItem(a.select - 1));
  if (a.event != 0) InputEvent(window_, a.event, field_, code);
  if (a.select == 0 && a.event == 0) {
    const int key = code & 0xFF;
    if (key != KEY::Up && key != KEY::Down && key != KEY::PgUp && key != KEY::PgDn &&
        key != KEY::Home && key != KEY::End)
      QTreeWidget::keyPressEvent(event);
  }
}

void ListView::wheelEvent(QWheelEvent* event) {
  const int dy = event->angleDelta().y();
  if (dy != 0) InputEvent(window_, dy > 0 ? EVENT::ScrollUp : EVENT::ScrollDown, field_);
  event->accept();
}

void ListView::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  PlaceThumb();
}

// The thumb lies over the tree's own vertical scroll bar, which it stands in for.
void ListView::PlaceThumb() {
  QWidget* own = verticalScrollBar()->parentWidget();
  if (!own) return;
  thumb_->setGeometry(own == this ? verticalScrollBar()->geometry() : own->geometry());
  thumb_->raise();
  thumb_->show();
}

}  // namespace kv::qt
