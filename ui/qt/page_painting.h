// Drawing page pictures with QPainter: on screen at any zoom (the preview's page and its
// thumbnails) and on the printer.
//
// A page picture covers the whole sheet in the sheet's own units; PaintPage scales it
// onto any rectangle, so one picture serves every zoom and every printer resolution.
// Text runs are drawn at the top of their box, aligned in it, never wrapped or clipped
// (the report has wrapped them already).
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <string>

#include "ui/page_picture.h"
#include "ui/print_device.h"

class QPainter;

namespace kv::qt {

// The font a report's text is drawn and measured with: `height` in the picture's units.
QFont ReportFont(const std::string& face, int height, int style);

void PaintPage(QPainter& painter, const PagePicture& page, const Sheet& sheet,
               const QRectF& target);

// A page file drawn on white paper into `size` pixels, the sheet's proportions kept and
// centred; a null image when `path` is not a readable page file.
QImage PageFileImage(const std::string& path, QSize size);
// True when `path` names a page file (its header is checked).
bool IsPageFile(const std::string& path);

}  // namespace kv::qt
