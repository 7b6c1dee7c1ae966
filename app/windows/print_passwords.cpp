// The printed password lists' reports and progress windows as data.
#include "app/windows/print_passwords.h"

#include "app/windows/progress_window.h"

namespace kv {
namespace {

using namespace PRINTFIELD;

// Measures are thousandths of an inch, so the header, detail area and footer are each 7 inches
// wide, set 0.5 inch in from the printable area's left edge.
constexpr int kWidth = 7000;         // the header's and the detail area's width
constexpr int kLeft = 500;           // from the printable area's left edge
constexpr int kSecondColumn = 2400;  // URL and password
// Heading rows sit at 380, 550 and 720 within the header. A detail band is at least 3 × 170 + 120
// = 630 high.
constexpr int kLine = 170;           // one line of the 9-point text
// The header starts at 750 and is 900 high, so it ends at 1650, and the details begin 70 below it.
constexpr int kDetailTop = 1720;     // below the title and the column headings
// The detail area's height is 9750 − 100 − 1720 = 7930. That leaves 100 clear above the footer and
// room for twelve records whose notes fit one line (12 × 630 = 7560).
constexpr int kFooterTop = 9750;     // "Page" and the number

// Builds a bold caption one line high. x and y are relative to the band that holds it.
ReportControlDef Heading(const char* text, int x, int y, int width) {
  return {.kind = ControlKind::kPrompt,
          .text = text,
          .at = {x, y, width, kLine},
          .font = {.style = FONT::Bold}};
}

// Builds a one-line string control bound to a Passwords field, with the given picture, at x and y
// within the band.
ReportControlDef Value(int field, const char* picture, int x, int y, int width) {
  return {
      .kind = ControlKind::kString, .field = field, .picture = picture, .at = {x, y, width, kLine}};
}

// Builds the layout that all three reports share and returns it by value; each accessor below
// keeps its own copy. Only the name and the 14-point bold title change. Every other text uses the
// 9-point Arial report font.
ReportDef PasswordReport(const char* name, const char* title) {
  return {
      .name = name,
      .title = title,
      .font = {.face = "Arial", .size = 9},
      .detail_area = {kLeft, kDetailTop, kWidth, kFooterTop - 100 - kDetailTop},
      .bands =
          {
              BandDef{.kind = BandKind::kHeader,
                      .at = {kLeft, 750, kWidth, 900},
                      .controls =
                          {
                              ReportControlDef{.kind = ControlKind::kPrompt,
                                               .text = title,
                                               .at = {0, 0, kWidth, 300},
                                               .font = {.size = 14, .style = FONT::Bold}},
                              Heading("Service", 0, 380, 2300),
                              Heading("URL", kSecondColumn, 380, kWidth - kSecondColumn),
                              Heading("Name", 0, 380 + kLine, 2300),
                              Heading("Password", kSecondColumn, 380 + kLine, 2300),
                              Heading("Notes", 0, 380 + 2 * kLine, kWidth),
                              ReportControlDef{.kind = ControlKind::kLine,
                                               .at = {0, 380 + 3 * kLine + 40, kWidth, 0}},
                          }},
              BandDef{.kind = BandKind::kDetail,
                      .field = Detail,
                      .at = {0, 0, kWidth, 3 * kLine + 120},
                      // Long notes go on at the top of the next page.
                      .split_at_foot = true,
                      .controls =
                          {
                              Value(Service, "@s30", 0, 0, 2300),
                              Value(Url, "@s90", kSecondColumn, 0, kWidth - kSecondColumn),
                              Value(Name, "@s30", 0, kLine, 2300),
                              // Only the first 20 of the field's 30 characters.
                              Value(Password, "@s20", kSecondColumn, kLine, 2300),
                              ReportControlDef{.kind = ControlKind::kText,
                                               .field = Notes,
                                               .at = {0, 2 * kLine, kWidth, kLine}},
                          }},
              BandDef{.kind = BandKind::kFooter,
                      .at = {kLeft, kFooterTop, kWidth, 250},
                      .controls = {ReportControlDef{.kind = ControlKind::kString,
                                                    .picture = "pPage <<<#p",
                                                    .at = {kWidth - 1500, 0, 1500, 250},
                                                    .align = TextAlign::kRight,
                                                    .page_number = true}}},
          },
  };
}

}  // namespace

// The three report accessors each build their definition once in a function-local static. The
// reports are not registered here, so code reaches them only through these functions.
const ReportDef& PrintByServiceReport() {
  static const ReportDef def = PasswordReport("PRINTP_:KEYSERVICE$REPORT", "Passwords by Service");
  return def;
}
const ReportDef& PrintByUrlReport() {
  static const ReportDef def = PasswordReport("PRINTP_:KEYURL$REPORT", "Passwords by URL");
  return def;
}
const ReportDef& PrintByNameReport() {
  static const ReportDef def = PasswordReport("PRINTP_:KEYNAME$REPORT", "Passwords by Name");
  return def;
}

// Each order gets its own progress window, identical apart from its name.
const WindowDef& PrintByServiceProgressWindow() {
  static const WindowDef def = ProgressWindowDef("PRINTP_:KEYSERVICE$PROGRESSWINDOW");
  return def;
}
const WindowDef& PrintByUrlProgressWindow() {
  static const WindowDef def = ProgressWindowDef("PRINTP_:KEYURL$PROGRESSWINDOW");
  return def;
}
const WindowDef& PrintByNameProgressWindow() {
  static const WindowDef def = ProgressWindowDef("PRINTP_:KEYNAME$PROGRESSWINDOW");
  return def;
}

// Registers only the three progress windows. The report definitions stay outside the window
// registry.
void RegisterPrintPasswordsWindows() {
  RegisterWindowDef(PrintByServiceProgressWindow());
  RegisterWindowDef(PrintByUrlProgressWindow());
  RegisterWindowDef(PrintByNameProgressWindow());
}

}  // namespace kv
