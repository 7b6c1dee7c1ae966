// The tips windows as data.
#include "app/windows/tips.h"

namespace kv {

// The About window also shows tips. Its text control is bound through its use string to
// TIP:TipDesc and is read-only with a scroll bar. The four buttons share the row y = 112 with 4
// between them: 8 + 44 + 4 = 56, 56 + 44 + 4 = 104, 104 + 76 + 4 = 184, and 184 + 44 = 228, which
// leaves 8 before the right edge at 236. OK is the default button.
const WindowDef& AboutWindow() {
  using namespace ABOUTFIELD;
  // Built once on the first call, like the other accessors here.
  static const WindowDef def{
      .name = "ABOUTR$WINDOW",
      .kind = WindowKind::kWindow,
      .caption = "About",
      .icon = "RAVOVE.ICO",
      .at = {0, 0, 236, 132},
      .centered = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kPrompt,
                         .field = Version,
                         .text = "Keyvora v1.7",
                         .at = {8, 6, 220, 12},
                         .font = {.size = 10, .style = FONT::Bold}},
              ControlDef{.kind = ControlKind::kText,
                         .field = Tip,
                         .use = "TIP:TipDesc",
                         .at = {8, 22, 220, 82},
                         .read_only = true,
                         .scroll = true},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Previous,
                         .text = "&Previous",
                         .at = {8, 112, 44, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Next,
                         .text = "&Next",
                         .at = {56, 112, 44, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = AddYourOwn,
                         .text = "&Add Your Own Tips",
                         .at = {104, 112, 76, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Ok,
                         .text = "&OK",
                         .at = {184, 112, 44, 14},
                         .default_button = true},
          },
  };
  return def;
}

// The tip list shows one column, 1020 wide, holding the Tip text with a 255-character picture. The
// Insert, Change and Delete buttons step 54 apart from x = 6. Close is pushed to the right so that
// 244 + 50 = 294 ends 6 before the edge at 300. No button is the default.
const WindowDef& BrowseTipsWindow() {
  using namespace BROWSETIPSFIELD;
  // The position {8, 8} is given, but the window is also marked centred.
  static const WindowDef def{
      .name = "BROWSETIPS$QUICKWINDOW",
      .kind = WindowKind::kWindow,  // called from the about window, which has no frame
      .caption = "Browse Tips",
      .icon = "RAVOVE.ICO",
      .at = {8, 8, 300, 160},
      .centered = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kList,
                         .field = List,
                         .format = "1020L~Tip~@s255@",
                         .at = {6, 6, 288, 126},
                         .scroll = true},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Insert,
                         .text = "&Insert",
                         .at = {6, 138, 50, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Change,
                         .text = "&Change",
                         .at = {60, 138, 50, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Delete,
                         .text = "&Delete",
                         .at = {114, 138, 50, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Close,
                         .text = "Cl&ose",
                         .at = {244, 138, 50, 14}},
          },
  };
  // The same static is returned on every call.
  return def;
}

// The editor for one tip. Its text control uses the same TIP:TipDesc as the About window's, but
// here it is editable. Neither OK nor Cancel is marked as the default button.
const WindowDef& UpdateTipsWindow() {
  using namespace UPDATETIPFIELD;
  // Buttons at x = 130 and x = 184, each 50 wide, end at 234, which is 6 inside the window's width
  // of 240.
  static const WindowDef def{
      .name = "UPDATETIPS$QUICKWINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Add Tip",
      .icon = "RAVOVE.ICO",
      .at = {0, 0, 240, 120},
      .centered = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kPrompt,
                         .field = Prompt,
                         .text = "Tip:",
                         .at = {6, 6, 40, 10}},
              ControlDef{.kind = ControlKind::kText,
                         .field = Text,
                         .use = "TIP:TipDesc",
                         .at = {6, 18, 228, 74},
                         .scroll = true},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Ok,
                         .text = "&OK",
                         .at = {130, 100, 50, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Cancel,
                         .text = "Cancel",
                         .at = {184, 100, 50, 14}},
          },
  };
  // The same static is returned on every call.
  return def;
}

// Registers the three tips windows under their names. Each is the shared static that its accessor
// returns.
void RegisterTipsWindows() {
  RegisterWindowDef(AboutWindow());
  RegisterWindowDef(BrowseTipsWindow());
  RegisterWindowDef(UpdateTipsWindow());
}

}  // namespace kv
