// Band recording, text wrapping and cutting (see report_band.h).
#include "ui/report_band.h"

#include <algorithm>

#include "runtime/text_trim.h"
#include "ui/use_variable.h"

namespace kv {
namespace {

// Point size used when neither the control nor the report gives one; ControlFont turns points into
// sheet units, so 10 points at 600 units per inch is a height of 10*600/72 = 83.
constexpr int kDefaultPoints = 10;

// Only space and tab count as blanks; every other character, including a '\r' inside a paragraph,
// belongs to a word.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The longest prefix of `word` (at least one character) no wider than `width`.
size_t FittingPrefix(std::string_view word, int width,
                     const std::function<int(std::string_view)>& measure) {
  // Binary search for the longest fitting prefix. Starting low at 1 keeps at least one character
  // even when it alone is too wide. Rounding mid up lets low = mid end the loop. With 10-unit
  // characters in "abcdef" and width 35, it tries 4 (too wide), then 2, then 3, and returns 3.
  size_t low = 1, high = word.size();
  while (low < high) {
    size_t mid = (low + high + 1) / 2;
    if (measure(word.substr(0, mid)) <= width) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

void WrapParagraph(std::string_view text, int width,
                   const std::function<int(std::string_view)>& measure,
                   std::vector<std::string>* lines) {
  // Blanks wait in `blanks` until the next word is known to fit, so blanks before a break never
  // reach a line.
  std::string line, blanks;
  int line_width = 0;    // of `line`
  bool started = false;  // a word has been placed in this paragraph
  // Measuring the whole line again for every word costs the square of its length. A
  // line's width is the sum of its pieces' widths but for the little a font's kerning
  // adds or takes at a join, so a word is measured alone, and the whole line only when the
  // sum comes within a blank's width of the limit.
  const int near = std::max(1, measure(" "));
  // Splits the paragraph into alternating runs of blanks and non-blanks. Each non-blank run is
  // placed as one word.
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    bool blank = IsBlank(text[at]);
    while (end < text.size() && IsBlank(text[end]) == blank)
      ++end;
    std::string_view token = text.substr(at, end - at);
    at = end;
    if (blank) {
      blanks.append(token);
      continue;
    }
    std::string piece = blanks + std::string(token);
    int candidate = line_width + measure(piece);
    // Near the limit the summed estimate may be off by kerning, so the joined line is measured for
    // real. With width 100 and a blank 5 wide, an estimate of 97 lies in [95, 105] and is
    // re-measured.
    if (candidate >= width - near && candidate <= width + near) candidate = measure(line + piece);
    if (candidate <= width) {
      line += piece;
      line_width = candidate;
      blanks.clear();
      started = true;
      continue;
    }
    // `started` stops a first word that is too wide from leaving an empty line before it.
    if (started) lines->push_back(line);  // the blanks at the break are dropped
    line.clear();
    blanks.clear();
    started = true;
    // A word wider than the whole line is emitted in fitting chunks, one line each. The remainder,
    // possibly a single overwide character, starts the next line.
    while (token.size() > 1 && measure(token) > width) {
      size_t n = FittingPrefix(token, width, measure);
      lines->push_back(std::string(token.substr(0, n)));
      token.remove_prefix(n);
    }
    line = token;
    line_width = measure(line);
  }
  // A paragraph that is empty or all blanks still yields one empty line, so blank lines in the
  // text keep their place.
  lines->push_back(started ? line : std::string());
}

// Prompts show their text without the mnemonic, and page-number controls show the page. A control
// with no value function or an unbound field shows its definition text, untrimmed. Text controls
// skip the picture format.
std::string Shown(const ReportControlDef& c, const BandValues& values) {
  if (c.kind == ControlKind::kPrompt) return StripMnemonic(c.text);
  std::string raw;
  if (c.page_number) {
    raw = std::to_string(values.page);
  } else if (!values.value || !values.value(c.field, &raw)) {
    return c.text;
  }
  if (c.kind == ControlKind::kText) return TrimRight(raw);
  return TrimRight(c.picture.empty() ? raw : FormatPicture(raw, c.picture));
}

PictureItem TextItem(const PrintFont& font, TextAlign align, int x, int y, int width, int height,
                     std::string text) {
  PictureItem item;
  item.op = PictureOp::kText;
  item.x = x;
  item.y = y;
  item.width = width;
  item.height = height;
  item.face = font.face;
  item.font_height = font.height;
  item.style = static_cast<uint16_t>(font.style);
  item.align = align;
  item.text = std::move(text);
  return item;
}

}  // namespace

// Rounds half away from zero; the 64-bit product avoids overflow. 1001 thousandths at 600 units
// per inch gives (600600+500)/1000 = 601, and -1001 gives -601.
int ToSheet(int thousandths, int units_per_inch) {
  int64_t n = static_cast<int64_t>(thousandths) * units_per_inch;
  return static_cast<int>(n >= 0 ? (n + 500) / 1000 : -((-n + 500) / 1000));
}

PrintFont ControlFont(const ReportDef& report, const ReportControlDef& control,
                      int units_per_inch) {
  PrintFont font;
  font.face = control.font.face.empty() ? report.font.face : control.font.face;
  int points = control.font.size > 0  ? control.font.size
               : report.font.size > 0 ? report.font.size
                                      : kDefaultPoints;
  font.height = std::max(1, points * units_per_inch / 72);
  font.style = control.font.style ? control.font.style : report.font.style;
  return font;
}

std::vector<std::string> WrapText(std::string_view text, int width,
                                  const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> lines;
  // Empty text gives no lines at all. Text ending in '\n' gives a final empty line, because the
  // empty last paragraph still produces one.
  if (text.empty()) return lines;
  size_t at = 0;
  for (;;) {
    size_t end = text.find('\n', at);
    std::string_view paragraph = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    // A width of zero or less turns wrapping off: each paragraph is one line.
    if (width <= 0) {
      lines.emplace_back(paragraph);
    } else {
      WrapParagraph(paragraph, width, measure, &lines);
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return lines;
}

BandPicture RecordBand(const ReportDef& report, const BandDef& band, const BandValues& values,
                       PrintDevice& device, int units_per_inch) {
  auto sheet = [units_per_inch](int thousandths) { return ToSheet(thousandths, units_per_inch); };
  BandPicture out;
  out.width = sheet(band.at.width);
  out.height = sheet(band.at.height);
  // The defined height is kept before text controls grow `out.height`, so the space below each box
  // is measured against the definition, not against growth from earlier controls.
  const int out_defined = out.height;
  for (const ReportControlDef& c : band.controls) {
    int x = sheet(c.at.x), y = sheet(c.at.y), w = sheet(c.at.width), h = sheet(c.at.height);
    // A band with no defined width takes the right edge of its widest control.
    if (band.at.width <= 0) out.width = std::max(out.width, x + w);
    switch (c.kind) {
      case ControlKind::kPrompt:
      case ControlKind::kString: {
        PrintFont font = ControlFont(report, c, units_per_inch);
        std::string text = Shown(c, values);
        // Empty text adds no item. The box is at least one line high so the text is never clipped
        // vertically.
        if (text.empty()) break;
        int line = device.LineHeight(font);
        out.picture.items.push_back(TextItem(font, c.align, x, y, w, std::max(h, line), text));
        break;
      }
      case ControlKind::kText: {
        PrintFont font = ControlFont(report, c, units_per_inch);
        auto measure = [&device, &font](std::string_view s) { return device.TextWidth(font, s); };
        std::vector<std::string> lines = WrapText(Shown(c, values), w, measure);
        int line = device.LineHeight(font);
        for (size_t i = 0; i < lines.size(); ++i) {
          // An empty line adds no item but still takes its line slot in the y offsets and in the
          // height below.
          if (lines[i].empty()) continue;
          out.picture.items.push_back(TextItem(font, c.align, x, y + static_cast<int>(i) * line, w,
                                               line, std::move(lines[i])));
        }
        // The band grows by what the lines need beyond the control's box, and keeps the
        // space the definition leaves below the box.
        int below = std::max(0, out_defined - (y + h));
        // Example: a band 200 high with a text box at y 50, 60 high, and 4 lines of 30 leaves 90
        // below, so the height is max(200, 50+120+90) = 260.
        out.height =
            std::max(out.height, y + std::max(h, static_cast<int>(lines.size()) * line) + below);
        break;
      }
      case ControlKind::kLine:
      case ControlKind::kBox:
      case ControlKind::kImage: {
        PictureItem item;
        item.op = c.kind == ControlKind::kLine  ? PictureOp::kLine
                  : c.kind == ControlKind::kBox ? PictureOp::kBox
                                                : PictureOp::kImage;
        item.x = x, item.y = y, item.width = w, item.height = h;
        // A line always shows; a box without a pen is only its fill.
        if (c.kind != ControlKind::kImage && (c.pen > 0 || c.kind == ControlKind::kLine))
          item.pen = std::max(1, sheet(c.pen));
        if (c.kind == ControlKind::kBox) item.fill = c.fill;
        if (c.kind == ControlKind::kImage) item.text = c.text;
        out.picture.items.push_back(item);
        break;
      }
      default:
        break;  // other kinds draw nothing on paper
    }
  }
  return out;
}

// Only text and images push the cut up. Moving above one item can make the cut cross another, so
// the scan repeats until a pass moves nothing.
int CutPoint(const PagePicture& picture, int room) {
  int cut = room;
  for (bool moved = true; moved;) {
    moved = false;
    for (const PictureItem& item : picture.items) {
      if (item.op != PictureOp::kText && item.op != PictureOp::kImage) continue;
      if (item.top() < cut && item.bottom() > cut) {
        cut = item.top();
        moved = true;
      }
    }
  }
  // One line taller than the whole room: it goes whole, cut below it.
  return cut > 0 ? cut : std::max(room, 1);
}

// Same crossing test as CutPoint, applied once to a given cut.
bool IsCleanCut(const PagePicture& picture, int cut) {
  for (const PictureItem& item : picture.items)
    if ((item.op == PictureOp::kText || item.op == PictureOp::kImage) && item.top() < cut &&
        item.bottom() > cut)
      return false;
  return true;
}

void CutPicture(const PagePicture& picture, int cut, PagePicture* top, PagePicture* rest) {
  // A text or image crossing the cut goes whole into the top part. This happens when CutPoint fell
  // back to `room` for a line taller than the room.
  for (PictureItem item : picture.items) {
    if (item.bottom() <= cut ||
        (item.top() < cut && (item.op == PictureOp::kText || item.op == PictureOp::kImage))) {
      top->items.push_back(std::move(item));
      continue;
    }
    // Items wholly below the cut move up by it, so `rest` starts at its own top.
    if (item.top() >= cut) {
      item.y -= cut;
      rest->items.push_back(std::move(item));
      continue;
    }
    PictureItem upper = item, lower = item;
    // The crossing x is taken by linear interpolation. From (0,0), 100 wide and 200 high, cut at
    // 50: xc = 25, so the upper part is (0,0,25,50) and the lower part is (25,0,75,150).
    if (item.op == PictureOp::kLine) {
      // The point where the line crosses the cut; each part keeps its outer end.
      int x1 = item.x, y1 = item.y, x2 = item.x + item.width, y2 = item.y + item.height;
      int xc = x1 + static_cast<int>(static_cast<int64_t>(x2 - x1) * (cut - y1) / (y2 - y1));
      if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
      upper.x = x1, upper.y = y1, upper.width = xc - x1, upper.height = cut - y1;
      lower.x = xc, lower.y = 0, lower.width = x2 - xc, lower.height = y2 - cut;
    } else {
      // A box is split into a part from its top down to the cut and a part from 0 down to its old
      // bottom minus the cut.
      upper.y = item.top(), upper.height = cut - item.top();
      lower.y = 0, lower.height = item.bottom() - cut;
    }
    top->items.push_back(std::move(upper));
    rest->items.push_back(std::move(lower));
  }
}

}  // namespace kv
