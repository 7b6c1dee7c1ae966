// Page pictures drawn with QPainter (see page_painting.h).
#include "ui/qt/page_painting.h"

#include <QFontDatabase>
#include <QPainter>
#include <algorithm>

#include "images/picture_file.h"
#include "ui/page_file.h"
#include "ui/qt/text_codec.h"
#include "ui/window_def.h"

namespace kv::qt {
namespace {

// Any alignment other than right or centre, including unknown values, falls back to left.
Qt::Alignment AlignmentOf(TextAlign align) {
  switch (align) {
    case TextAlign::kRight:
      return Qt::AlignRight;
    case TextAlign::kCenter:
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}

// Unpacks a 0xRRGGBB value, e.g. 0x336699 gives red 0x33, green 0x66, blue 0x99; bits above the
// lowest 24 are dropped.
QColor ColourOf(uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

QFont ReportFont(const std::string& face, int height, int style) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // The system family is kept for an empty face or "Arial"; the sans-serif hint steers
  // substitution when a named family is absent.
  if (!face.empty() && face != "Arial") font.setFamily(FromProgram(face));
  font.setStyleHint(QFont::SansSerif);
  // A height below 1 is drawn 1 pixel high, since a pixel size must be positive.
  font.setPixelSize(std::max(1, height));
  font.setBold(style & FONT::Bold);
  font.setItalic(style & FONT::Italic);
  font.setUnderline(style & FONT::Underline);
  return font;
}

void PaintPage(QPainter& painter, const PagePicture& page, const Sheet& sheet,
               const QRectF& target) {
  // A sheet of zero or negative size draws nothing; save and restore hand the caller back its own
  // transform, pen and brush.
  if (sheet.width <= 0 || sheet.height <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.translate(target.topLeft());
  // Example: a sheet 8500 units wide drawn into 850 pixels scales by 0.1, so each item's sheet
  // coordinates land straight on the target.
  painter.scale(target.width() / sheet.width, target.height() / sheet.height);
  for (const PictureItem& item : page.items) {
    QRectF box(item.x, item.y, item.width, item.height);
    switch (item.op) {
      case PictureOp::kText: {
        painter.setFont(ReportFont(item.face, item.font_height, item.style));
        painter.setPen(Qt::black);
        // A box of no width still shows its text, from its left edge.
        if (box.width() <= 0) box.setWidth(sheet.width);
        painter.drawText(
            box.normalized(),
            AlignmentOf(item.align) | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine,
            FromProgram(item.text));
        break;
      }
      case PictureOp::kLine:
        painter.setPen(QPen(Qt::black, std::max(1, item.pen)));
        painter.drawLine(QPointF(item.x, item.y),
                         QPointF(item.x + item.width, item.y + item.height));
        break;
      case PictureOp::kBox:
        // A box with no pen has no outline; the brush is cleared afterwards so no later item
        // inherits the fill.
        painter.setPen(item.pen > 0 ? QPen(Qt::black, item.pen) : QPen(Qt::NoPen));
        painter.setBrush(item.fill == kNoFill ? QBrush(Qt::NoBrush) : QBrush(ColourOf(item.fill)));
        painter.drawRect(box.normalized());
        painter.setBrush(Qt::NoBrush);
        break;
      case PictureOp::kImage: {
        QImage image = LoadPicture(item.text);
        // An image that cannot be loaded is skipped and leaves its box empty.
        if (!image.isNull()) painter.drawImage(box.normalized(), image);
        break;
      }
      case PictureOp::kEnd:
        break;
    }
  }
  painter.restore();
}

QImage PageFileImage(const std::string& path, QSize size) {
  PageHeader header;
  PagePicture page;
  // An empty size or an unreadable file gives a null image.
  if (size.isEmpty() || !ReadPageFile(path, &header, &page)) return {};
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The sheet's proportions in the space given, centred.
  double scale =
      std::min(double(size.width()) / header.right, double(size.height()) / header.bottom);
  QSizeF paper(header.right * scale, header.bottom * scale);
  QRectF target(QPointF((size.width() - paper.width()) / 2, (size.height() - paper.height()) / 2),
                paper);
  QPainter painter(&image);
  PaintPage(painter, page, {header.right, header.bottom, header.units_per_inch}, target);
  return image;
}

bool IsPageFile(const std::string& path) {
  PageHeader header;
  // An empty path is rejected before any header read.
  return !path.empty() && ReadPageHeader(path, &header);
}

}  // namespace kv::qt
