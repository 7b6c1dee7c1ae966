// The user form as data. Geometry in dialog units: the entries line up at x 80, the
// passwords are as wide as the 20 characters they take, the buttons sit at the lower right.
#include "app/windows/update_users.h"

namespace kv {

const WindowDef& UpdateUsersWindow() {
  using namespace UPDATEUSERS;
  // Built once, on the first call, as a function-local static, and never rebuilt. Unlike the name
  // and password prompts, "Confirm Password:" carries no & mark, and the confirm entry has no tip.
  // The note's first line is two adjacent literals that the compiler joins into one string.
  static const WindowDef def{
      .name = "UPDATEUSERS$QUICKWINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Update User Information",
      .at = {0, 0, 236, 136},
      .centered = true,
      .controls =
          {
              ControlDef{
                  .kind = ControlKind::kSheet,
                  .field = Sheet,
                  .at = {4, 4, 228, 108},
                  .children =
                      {
                          ControlDef{
                              .kind = ControlKind::kTab,
                              .field = GeneralTab,
                              .text = "General",
                              .children =
                                  {
                                      ControlDef{.kind = ControlKind::kPrompt,
                                                 .field = NamePrompt,
                                                 .text = "&Name:",
                                                 .at = {12, 26, 64, 10}},
                                      ControlDef{.kind = ControlKind::kEntry,
                                                 .field = Name,
                                                 .use = "U_:Name",
                                                 .picture = "@s30",
                                                 .tip = "Login Name",
                                                 .at = {80, 24, 144, 12}},
                                      ControlDef{.kind = ControlKind::kPrompt,
                                                 .field = PasswordPrompt,
                                                 .text = "&Password:",
                                                 .at = {12, 42, 64, 10}},
                                      ControlDef{.kind = ControlKind::kEntry,
                                                 .field = Password,
                                                 .use = "U_:Password",
                                                 .picture = "@s20",
                                                 .tip = "Login Password",
                                                 .at = {80, 40, 104, 12}},
                                      ControlDef{.kind = ControlKind::kPrompt,
                                                 .field = ConfirmPrompt,
                                                 .text = "Confirm Password:",
                                                 .at = {12, 58, 64, 10}},
                                      ControlDef{.kind = ControlKind::kEntry,
                                                 .field = Confirm,
                                                 .use = "U_:ConfirmPassword",
                                                 .picture = "@s20",
                                                 .at = {80, 56, 104, 12}},
                                      ControlDef{.kind = ControlKind::kPrompt,
                                                 .field = Note1,
                                                 .text = "Tip:  If you enter a password of 'Not "
                                                         "Required', you will not",
                                                 .at = {12, 76, 212, 9}},
                                      ControlDef{.kind = ControlKind::kPrompt,
                                                 .field = Note2,
                                                 .text = "have to enter the password each time "
                                                         "you access this user's",
                                                 .at = {12, 85, 212, 9}},
                                      ControlDef{.kind = ControlKind::kPrompt,
                                                 .field = Note3,
                                                 .text = "password list.",
                                                 .at = {12, 94, 212, 9}},
                                  }},
                      }},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Ok,
                         .text = "&OK",
                         .at = {128, 118, 50, 14},
                         .default_button = true},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Cancel,
                         .text = "Cancel",
                         .at = {182, 118, 50, 14}},
          },
  };
  // OK spans x 128 to 178 and Cancel 182 to 232, so the button row ends flush with the sheet's
  // right edge. Both buttons sit at y 118 to 132, six units below the sheet's bottom at 112.
  // Because the definition is static, the returned reference stays valid for the whole process.
  return def;
}

}  // namespace kv
