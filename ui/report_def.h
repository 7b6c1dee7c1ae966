// Report definitions: plain data, like window definitions.
//
// A report is a page layout of bands. Page-level bands are drawn on every page at their
// own place on the printable area: the form band (behind everything), the page header
// and the page footer. Detail bands are what the program prints one at a time; they go
// into the detail area, one below the other (or beside the previous one when placed
// across). Every measure is in thousandths of an inch; a band's controls are placed from
// the band's top-left corner.
//
// Controls of a band: prompts (fixed text), strings (a bound variable shown through a
// picture, or the page number), texts (a bound variable wrapped into lines over the
// control's width; the band grows by what they need beyond the control's box, keeping
// the space below it), lines, boxes and images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/page_picture.h"
#include "ui/window_def.h"

namespace kv {

enum class BandKind { kForm, kHeader, kDetail, kFooter };

struct ReportControlDef {
  ControlKind kind = ControlKind::kString;  // kPrompt, kString, kText, kLine, kBox, kImage
  int field = 0;        // strings and texts: Report::Use binds their variable by it
  std::string text;     // prompt: its text; image: its picture name; string: shown unbound
  std::string picture;  // string: display picture ("@s30", "pPage <<<#p")
  Rect at;              // thousandths of an inch from the band's top-left corner
  FontDef font;         // face "" / size 0: the report's
  TextAlign align = TextAlign::kLeft;
  bool page_number = false;  // string: shows the page number through its picture
  int pen = 10;              // line, box: outline width (0 = none for a box)
  uint32_t fill = kNoFill;   // box: 0x00RRGGBB
};

struct BandDef {
  BandKind kind = BandKind::kDetail;
  int field = 0;  // detail: the number Report::Print names it by
  // Page-level bands: x and y place the band on the printable area. Every band: its
  // width and its height (a band with text controls may grow taller).
  Rect at;
  bool across = false;  // detail: placed beside the previous band while the line has room
  bool suppress_page_bands = false;  // detail: no form, header or footer on its page
  // Detail: when the band grew for its text and does not fit the height still free, its
  // text goes on at the top of the next page instead of the whole band moving there. The
  // cut lies between text lines, below every line that starts within the band's defined
  // height: with less room than those need, the band moves to the next page whole.
  bool split_at_foot = false;
  std::vector<ReportControlDef> controls;
};

struct ReportDef {
  std::string name;   // "MODULE$LABEL"
  std::string title;  // the print job's document name
  FontDef font;       // face "Arial" = the default sans-serif face; size 0 = 10 points
  // Where detail bands go on the printable area. A height of 0 runs down to the page
  // footer's top (or the printable area's foot); a width of 0 to its right edge. With
  // neither x, y nor height given, the area starts below the page header.
  Rect detail_area;
  std::vector<BandDef> bands;
};

}  // namespace kv
