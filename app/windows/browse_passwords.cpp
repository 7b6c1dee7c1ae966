// The password list as data. The sheet's three tabs choose the order; the list stands
// over the sheet's page (it is not on a tab, so every tab shows it). Under the sheet: the
// user switch and the maintenance buttons, the six copy buttons in their group, the
// "Clipboard Contents:" entry and the information line. The sheet and the list take the
// window's free space when it grows; everything under them moves down with its edge.
#include "app/windows/browse_passwords.h"

namespace kv {

const WindowDef& BrowsePasswordsWindow() {
  using namespace BROWSEPASSWORDS;
  auto button = [](int field, const char* text, Rect at, const char* tip = "") {
    return ControlDef{
        .kind = ControlKind::kButton, .field = field, .text = text, .tip = tip, .at = at};
  };
  static const WindowDef def{
      .name = "BROWSEPASSWORDS$QUICKWINDOW",
      .kind = WindowKind::kMdiChild,
      .caption = "Passwords",
      .at = {0, 0, 344, 230},
      .resizable = true,
      .maximize_box = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kSheet,
                         .field = Sheet,
                         .at = {4, 4, 336, 146},
                         .children = {ControlDef{.kind = ControlKind::kTab, .text = "Ser&vice"},
                                      ControlDef{.kind = ControlKind::kTab, .text = "U&RL"},
                                      ControlDef{.kind = ControlKind::kTab, .text = "N&ame"}}},
              ControlDef{.kind = ControlKind::kList,
                         .field = List,
                         .format = "80L(2)|M~Service~@s30@80L(2)|M~URL~@s90@80L(2)|M~Name~@s30@"
                                   "80L(2)|M~Notes~@s255@",
                         .at = {10, 22, 324, 122},
                         .scroll = true},
              button(DifferentUser, "Password &List for Different User", {4, 154, 124, 14}),
              button(Insert, "&Insert", {148, 154, 44, 14}),
              button(Change, "&Change", {196, 154, 44, 14}),
              button(Delete, "&Delete", {244, 154, 44, 14}),
              button(Close, "Cl&ose", {296, 154, 44, 14}),
              ControlDef{.kind = ControlKind::kGroup,
                         .field = CopyGroup,
                         .text = "Copy Into Clipboard",
                         .at = {4, 172, 336, 28}},
              button(CopyName, "&Name", {10, 182, 50, 14}, "Copy Name onto Clipboard"),
              button(CopyPassword, "&Password", {64, 182, 50, 14}),
              button(CopyUrl, "&URL", {118, 182, 50, 14}),
              button(CopyNotes, "No&tes", {172, 182, 50, 14}),
              button(CopyMoreNotes, "&More Notes", {226, 182, 50, 14}),
              button(CopyService, "&Service", {280, 182, 54, 14}),
              ControlDef{.kind = ControlKind::kPrompt,
                         .field = ClipPrompt,
                         .text = "Clipboard Contents:",
                         .at = {4, 206, 68, 10}},
              ControlDef{.kind = ControlKind::kEntry,
                         .field = ClipContents,
                         .use = "ClipContents",
                         .picture = "@s90",
                         .at = {74, 204, 266, 12}},
              ControlDef{.kind = ControlKind::kString,
                         .field = InfoLine,
                         .picture = "@s255",
                         .at = {4, 219, 336, 10},
                         .font = {.face = "Arial"}},
          },
  };
  return def;
}

}  // namespace kv
