// The password question as data: one entry as wide as the 20 characters it takes.
#include "app/windows/confirm_password.h"

namespace kv {

// Builds the definition once, on the first call, and returns that same object on every later call,
// so callers may keep the reference for the life of the program.
const WindowDef& ConfirmPasswordWindow() {
  using namespace CONFIRMPASSWORD;
  // The entry runs from x 74 to 178, its left edge on OK's and its right edge on Cancel's (128
  // plus 50), leaving a 6-unit margin inside the 184-wide window.
  static const WindowDef def{
      .name = "CONFIRMPASSWORD$WINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Security Check",
      .at = {0, 0, 184, 52},
      .centered = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kPrompt,
                         .field = Prompt,
                         .text = "Confirm Password:",
                         .at = {8, 10, 64, 10}},
              ControlDef{.kind = ControlKind::kEntry,
                         .field = Password,
                         .use = "U_:ConfirmPassword",
                         .picture = "@s20",
                         .at = {74, 8, 104, 12}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Ok,
                         .text = "OK",
                         .at = {74, 32, 50, 14},
                         .default_button = true},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Cancel,
                         .text = "Cancel",
                         .at = {128, 32, 50, 14}},
          },
  };
  // A reference to the function-local static, never a copy.
  return def;
}

}  // namespace kv
