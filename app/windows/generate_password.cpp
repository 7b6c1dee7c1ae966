// The password generator's window as data.
#include "app/windows/generate_password.h"

namespace kv {

// Built once on the first call, like the other window definitions. The spin accepts values from 3
// to 30, shown with picture @n2. The four radios sit inside the option box that uses PasswordType,
// and the three buttons form a column to their right.
const WindowDef& GeneratePasswordWindow() {
  using namespace GENERATEFIELD;
  // The option box spans y 26 to 104; its radios start at 40 and step by 14 (40, 54, 68, 82), so
  // the last one ends at 94, inside the box. The buttons step by 20 from y 30 and end at 84. The
  // right edge of the buttons, 126 plus 52, gives 178, which leaves an 8-unit margin in the
  // 186-wide window, the same as the 8 on the left.
  static const WindowDef def{
      .name = "GENERATEPASSWORD$WINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Generate Password",
      .font = {.face = "Arial", .size = 8},
      .icon = "RAVOVE.ICO",
      .at = {0, 0, 186, 112},
      .centered = true,
      .controls =
          {
              ControlDef{.kind = ControlKind::kPrompt,
                         .field = SizePrompt,
                         .text = "Password &Size:",
                         .at = {8, 10, 56, 10}},
              ControlDef{.kind = ControlKind::kSpin,
                         .field = Size,
                         .use = "PasswordSize",
                         .picture = "@n2",
                         .tip = "Number of characters in the new password",
                         .at = {66, 8, 32, 12},
                         .range_low = 3,
                         .range_high = 30},
              ControlDef{.kind = ControlKind::kString,
                         .field = Characters,
                         .text = "characters",
                         .at = {102, 10, 44, 10}},
              ControlDef{.kind = ControlKind::kOption,
                         .field = Type,
                         .text = "Password Type",
                         .use = "PasswordType",
                         .at = {8, 26, 110, 78},
                         .children =
                             {
                                 ControlDef{.kind = ControlKind::kRadio,
                                            .field = Word,
                                            .text = "&Word",
                                            .at = {16, 40, 96, 12}},
                                 ControlDef{.kind = ControlKind::kRadio,
                                            .field = AlphabetOnly,
                                            .text = "Alphabet &Only",
                                            .at = {16, 54, 96, 12}},
                                 ControlDef{.kind = ControlKind::kRadio,
                                            .field = Alphanumeric,
                                            .text = "Alpha&numeric",
                                            .at = {16, 68, 96, 12}},
                                 ControlDef{.kind = ControlKind::kRadio,
                                            .field = AllCharacters,
                                            .text = "All &Characters",
                                            .at = {16, 82, 96, 12}},
                             }},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Ok,
                         .text = "&Ok",
                         .at = {126, 30, 52, 14},
                         .default_button = true},
              ControlDef{.kind = ControlKind::kButton,
                         .field = FastGenerate,
                         .text = "Fast &Generate",
                         .at = {126, 50, 52, 14}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Cancel,
                         .text = "Cancel",
                         .at = {126, 70, 52, 14}},
          },
  };
  // Every call returns the same static object.
  return def;
}

// Passes RegisterWindowDef the single static definition, so repeated calls hand it the same
// reference.
void RegisterGeneratePasswordWindows() {
  RegisterWindowDef(GeneratePasswordWindow());
}

}  // namespace kv
