// Recording a band as a picture, wrapping text, and cutting a picture at a page's foot.
//
// A band is recorded in sheet units (the page file's unit: the printer's larger
// resolution), from the band's top-left corner, with the values its controls show at
// the moment it is printed. Text controls are wrapped into single-line runs over their
// width: lines break between words, and a word wider than the whole line is broken
// between characters, so that no character is ever left out. The band's height is its
// defined height, or more when a text control needs more lines than its box holds: then
// it grows by the lines beyond the box and keeps the space below the box.
//
// Cutting: a band taller than an empty page is split at a line boundary. The cut starts
// at the height that is free and moves up above any text line or image it would go
// through; boxes and lines that cross it are split in two. The part below the cut moves
// up by the cut, so it is placed again from its own top.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/page_picture.h"
#include "ui/print_device.h"
#include "ui/report_def.h"

namespace kv {

struct BandPicture {
  PagePicture picture;
  int width = 0;   // sheet units
  int height = 0;  // sheet units, grown for text controls
};

// What a band's controls show: the raw value of a bound field (nothing when unbound) and
// the page number.
struct BandValues {
  std::function<bool(int field, std::string* raw)> value;
  int page = 0;
};

// Thousandths of an inch to sheet units.
int ToSheet(int thousandths, int units_per_inch);

// The font a control draws with, in sheet units.
PrintFont ControlFont(const ReportDef& report, const ReportControlDef& control, int units_per_inch);

// Single lines of `text` no wider than `width` by `measure`. A '\n' (with or without a
// '\r' before it) ends a line; blanks at the end of a wrapped line are dropped, blanks
// between words on one line are kept.
std::vector<std::string> WrapText(std::string_view text, int width,
                                  const std::function<int(std::string_view)>& measure);

BandPicture RecordBand(const ReportDef& report, const BandDef& band, const BandValues& values,
                       PrintDevice& device, int units_per_inch);

// Where to cut `picture` so that its top part fits `room` (see above); at least 1.
int CutPoint(const PagePicture& picture, int room);
// True when no text line or image of `picture` crosses `cut`.
bool IsCleanCut(const PagePicture& picture, int cut);
// Splits at `cut`: items above go to `top`, items below to `rest` (moved up by `cut`).
void CutPicture(const PagePicture& picture, int cut, PagePicture* top, PagePicture* rest);

}  // namespace kv
