// The report preview and its dialogs as data.
#include "app/windows/report_preview.h"

#include "ui/events.h"

namespace kv {

// Builds the preview once and returns the shared static. Menu items and controls draw from one set
// of PREVIEW numbers. The zoom items 12 to 15 are written as literals because PREVIEW names only
// 10, 11 and 16 of that run. Page Up and Page Down are alerts, so those keys reach the window's
// event handling even while a control has focus.
const WindowDef& ReportPreviewWindow() {
  using namespace PREVIEW;
  // A captureless helper for the seven zoom entries, which need only a text and a field number and
  // no status text.
  auto zoom_item = [](const char* text, int field) {
    return MenuDef{.text = text, .field = field};
  };
  // The lambda runs only while this static is first built. The tool bar is 16 high, and its
  // buttons are 30 wide at x = 2, 34 and 66, each 32 after the last. As defined, the Page spin's
  // range is 1 to 1. Across and Down allow 1 to 10 thumbnails per row and per column. The status
  // bar has three zones.
  static const WindowDef def{
      .name = "REPORTPREVIEW$PREVIEW:WINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Report Preview",
      .at = {0, 0, 400, 300},
      .resizable = true,
      .maximize_box = true,
      .status_zones = {-1, 110, 90},
      // Page Up and Page Down step through the pages.
      .alerts = {KEY::PgUp, KEY::PgDn},
      .menu =
          {
              MenuDef{
                  .text = "&File",
                  .field = FileMenu,
                  .items = {MenuDef{.text = "&Print", .status = "Print the report", .field = Print},
                            MenuDef{.text = "E&xit",
                                    .status = "Exit without printing the report",
                                    .field = Exit}}},
              MenuDef{.text = "&View",
                      .field = ViewMenu,
                      .items = {MenuDef{.text = "&Next Page(s)",
                                        .status = "View the next page or pages of the report",
                                        .field = NextPages},
                                MenuDef{.text = "&Previous Page(s)",
                                        .status = "View the next page or pages of the report",
                                        .field = PreviousPages},
                                MenuDef{.text = "&Jump to a page",
                                        .status = "Jump to a specific page of the report",
                                        .field = JumpToPage},
                                MenuDef{.text = "&Change Display",
                                        .status = "Change the number of pages displayed",
                                        .field = ChangeDisplay}}},
              MenuDef{.text = "&Zoom",
                      .field = ZoomMenu,
                      .items = {zoom_item("No &Zoom", NoZoom), zoom_item("Page &Width", PageWidth),
                                zoom_item("&50 Percent", 12), zoom_item("&75 Percent", 13),
                                zoom_item("&100 Percent", 14), zoom_item("&200 Percent", 15),
                                zoom_item("&300 Percent", Zoom300)}},
          },
      .controls =
          {
              ControlDef{.kind = ControlKind::kToolBar,
                         .at = {0, 0, 400, 16},
                         .children =
                             {
                                 ControlDef{.kind = ControlKind::kButton,
                                            .field = PrintButton,
                                            .text = "Print",
                                            .tip = "Print this report",
                                            .at = {2, 2, 30, 12}},
                                 ControlDef{.kind = ControlKind::kButton,
                                            .field = ExitButton,
                                            .text = "Exit",
                                            .tip = "Exit without printing the report",
                                            .at = {34, 2, 30, 12}},
                                 ControlDef{.kind = ControlKind::kButton,
                                            .field = ZoomButton,
                                            .text = "Zoom",
                                            .tip = "Zoom in on a page of the report",
                                            .at = {66, 2, 30, 12}},
                             }},
              ControlDef{.kind = ControlKind::kPrompt, .text = "&Page:", .at = {104, 4, 22, 10}},
              ControlDef{.kind = ControlKind::kSpin,
                         .field = Page,
                         .picture = "n4",
                         .at = {126, 2, 36, 12},
                         .range_low = 1,
                         .range_high = 1},
              ControlDef{.kind = ControlKind::kPrompt, .text = "&Across:", .at = {170, 4, 28, 10}},
              ControlDef{.kind = ControlKind::kSpin,
                         .field = Across,
                         .picture = "N2",
                         .status = "Select the number of thumbnails in a row",
                         .at = {198, 2, 28, 12},
                         .range_low = 1,
                         .range_high = 10},
              ControlDef{.kind = ControlKind::kPrompt, .text = "&Down:", .at = {234, 4, 24, 10}},
              ControlDef{.kind = ControlKind::kSpin,
                         .field = Down,
                         .picture = "n2",
                         .status = "Select the number of thumbnails in a column",
                         .at = {258, 2, 28, 12},
                         .range_low = 1,
                         .range_high = 10},
          },
  };
  // The same static is returned on every call.
  return def;
}

// A small centred dialog for picking a page. As defined, its spin's range holds only page 1. OK is
// the default button, so Enter chooses it.
const WindowDef& JumpToPageWindow() {
  using namespace JUMPTOPAGE;
  // The buttons sit side by side at x = 30 and x = 80. Each is 40 wide, so they end at 120 in a
  // window 150 wide.
  static const WindowDef def{
      .name = "PREVIEW:JUMPTOPAGE$JUMPWINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Jump to a Report Page",
      .at = {0, 0, 150, 50},
      .centered = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kPrompt, .text = "&Page:", .at = {8, 10, 30, 10}},
              ControlDef{.kind = ControlKind::kSpin,
                         .field = Page,
                         .picture = "n5",
                         .status = "Select a page of the report",
                         .at = {40, 8, 50, 12},
                         .range_low = 1,
                         .range_high = 1},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Ok,
                         .text = "OK",
                         .status = "Jump to the selected page",
                         .at = {30, 30, 40, 14},
                         .default_button = true},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Cancel,
                         .text = "Cancel",
                         .status = "Cancel this selection",
                         .at = {80, 30, 40, 14}},
          },
  };
  return def;
}

// Sets how many pages the preview shows at once. The Across and Down spins take the same 1 to 10
// range as the tool bar's spins. The dialog has OK as its default button and no Cancel.
const WindowDef& SelectDisplayWindow() {
  using namespace SELECTDISPLAY;
  // The group box runs from y = 4 to 52 and encloses both spin rows, at y = 16 and y = 32. OK sits
  // below it at y = 58.
  static const WindowDef def{
      .name = "PREVIEW:SELECTDISPLAY$SELECTWINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Change the Report Display",
      .at = {0, 0, 150, 80},
      .centered = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kGroup,
                         .field = Group,
                         .text = "Pages Displayed",
                         .at = {6, 4, 138, 48}},
              ControlDef{.kind = ControlKind::kPrompt, .text = "Across", .at = {16, 18, 40, 10}},
              ControlDef{.kind = ControlKind::kSpin,
                         .field = Across,
                         .picture = "N2",
                         .at = {60, 16, 40, 12},
                         .range_low = 1,
                         .range_high = 10},
              ControlDef{.kind = ControlKind::kPrompt, .text = "Down", .at = {16, 34, 40, 10}},
              ControlDef{.kind = ControlKind::kSpin,
                         .field = Down,
                         .picture = "N2",
                         .at = {60, 32, 40, 12},
                         .range_low = 1,
                         .range_high = 10},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Ok,
                         .text = "OK",
                         .at = {55, 58, 40, 14},
                         .default_button = true},
          },
  };
  return def;
}

// Registers the preview and both of its dialogs under their names, each as its one shared static.
void RegisterPreviewWindows() {
  RegisterWindowDef(ReportPreviewWindow());
  RegisterWindowDef(JumpToPageWindow());
  RegisterWindowDef(SelectDisplayWindow());
}

}  // namespace kv
