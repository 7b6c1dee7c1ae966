// The user choice as data: the list of names on its tab, "&Select" (the default button)
// and "Cancel" under it at the right. The list and the sheet take the window's free space
// when it grows; the buttons stay under them.
#include "app/windows/select_users.h"

namespace kv {

const WindowDef& SelectUsersWindow() {
  using namespace SELECTUSERS;
  static const WindowDef def{
      .name = "SELECTUSERS$QUICKWINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Select User",
      .at = {0, 0, 164, 150},
      .resizable = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kSheet,
                         .field = Sheet,
                         .at = {4, 4, 156, 120},
                         .children = {ControlDef{
                             .kind = ControlKind::kTab,
                             .text = "Browsing Records",
                             .at = {4, 4, 156, 120},
                             .children = {ControlDef{.kind = ControlKind::kList,
                                                     .field = List,
                                                     .format = "80L(2)|M~Name~@s30@",
                                                     .at = {10, 20, 144, 98},
                                                     .scroll = true}},
                         }}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Select,
                         .text = "&Select",
                         .at = {72, 130, 42, 14},
                         .default_button = true},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Cancel,
                         .text = "Cancel",
                         .at = {118, 130, 42, 14}},
          },
  };
  return def;
}

}  // namespace kv
