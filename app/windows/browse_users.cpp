// The user list as data: the list of names on its tab, the three maintenance buttons
// under it and "Cl&ose" at the right. The list and the sheet take the window's free
// space when it grows; the buttons stay under them.
#include "app/windows/browse_users.h"

#include "ui/events.h"

namespace kv {

const WindowDef& BrowseUsersWindow() {
  using namespace BROWSEUSERS;
  static const WindowDef def{
      .name = "BROWSEUSERS$QUICKWINDOW",
      .kind = WindowKind::kMdiChild,
      .caption = "Users",
      .at = {0, 0, 184, 158},
      .resizable = true,
      .maximize_box = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kSheet,
                         .field = Sheet,
                         .at = {4, 4, 176, 128},
                         .children = {ControlDef{
                             .kind = ControlKind::kTab,
                             .text = "Browsing Records",
                             .at = {4, 4, 176, 128},
                             .children = {ControlDef{.kind = ControlKind::kList,
                                                     .field = List,
                                                     .format = "80L(2)|M~Name~@s30@",
                                                     .at = {10, 20, 164, 106},
                                                     .scroll = true}},
                         }}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Insert,
                         .text = "&Insert",
                         .at = {4, 138, 40, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Change,
                         .text = "&Change",
                         .at = {48, 138, 40, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Delete,
                         .text = "&Delete",
                         .at = {92, 138, 40, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Close,
                         .text = "Cl&ose",
                         .at = {140, 138, 40, 14}},
          },
  };
  return def;
}

}  // namespace kv
