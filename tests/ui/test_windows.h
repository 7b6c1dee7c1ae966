// Window definitions shared by the window-runtime tests.
#pragma once

#include "ui/window_def.h"

namespace kv::testing {

// Every test opens this application frame first. Its menu items carry negative field numbers from
// -1 to -4, so choosing a menu item by number, for example ChooseMenu(frame, -1) for Open, gives
// the program an Accepted event with Field() returning -1.
inline const WindowDef& Frame() {
  // A function-local static is built once, on the first call, and that initialisation is
  // thread-safe. Later calls return the same object, so the tests can pass the reference on
  // without copying it.
  static const WindowDef def{
      .name = "TEST$APPFRAME",
      .kind = WindowKind::kApplication,
      .caption = "Test Frame",
      .at = {0, 0, 400, 250},
      .resizable = true,
      .status_zones = {-1, 80},
      .menu =
          {
              MenuDef{.text = "&File",
                      .items =
                          {
                              MenuDef{.text = "&Open",
                                      .status = "Open a list",
                                      .field = -1,
                                      .hotkey = 0x200 | 'O'},
                              MenuDef{.separator = true},
                              MenuDef{.text = "E&xit",
                                      .status = "Exit this application",
                                      .field = -2,
                                      .action = StdAction::kClose},
                          }},
              MenuDef{
                  .text = "&Edit",
                  .items = {MenuDef{.text = "&Copy", .field = -3, .action = StdAction::kCopy},
                            MenuDef{.text = "&Paste", .field = -4, .action = StdAction::kPaste}}},
          },
  };
  return def;
}

// The tests open this MDI child only from a thread started after the frame. Opening it with no
// frame open, or on the frame's own thread, fails in window_rules_test. Its list is field 1 and
// its button is field 2.
inline const WindowDef& Child() {
  static const WindowDef def{
      .name = "TEST$CHILD",
      .kind = WindowKind::kMdiChild,
      .caption = "Child",
      .at = {10, 10, 200, 120},
      .controls =
          {
              ControlDef{.kind = ControlKind::kList, .field = 1, .format = "80L~Name~@s30@"},
              ControlDef{.kind = ControlKind::kButton, .field = 2, .text = "Cl&ose"},
          },
  };
  return def;
}

// A form with one control of each input kind.
inline const WindowDef& Form() {
  // Field 6 (the default OK button) and field 7 (Cancel) are the controls that the
  // disabled-and-hidden test turns off. The spin control's range is 3 to 30. The two radios under
  // the option control have no field numbers of their own.
  static const WindowDef def{
      .name = "TEST$FORM",
      .kind = WindowKind::kWindow,
      .caption = "Form",
      .at = {0, 0, 220, 160},
      .controls =
          {
              ControlDef{.kind = ControlKind::kPrompt, .field = 1, .text = "&Name:"},
              ControlDef{.kind = ControlKind::kEntry,
                         .field = 2,
                         .use = "Name",
                         .picture = "@s10",
                         .tip = "Login Name"},
              ControlDef{.kind = ControlKind::kSpin,
                         .field = 3,
                         .use = "Size",
                         .picture = "@n2",
                         .range_low = 3,
                         .range_high = 30},
              ControlDef{
                  .kind = ControlKind::kOption,
                  .field = 4,
                  .text = "Type",
                  .use = "Type",
                  .children = {ControlDef{.kind = ControlKind::kRadio, .text = "&Word"},
                               ControlDef{.kind = ControlKind::kRadio, .text = "Alpha&numeric"}}},
              ControlDef{.kind = ControlKind::kCheck, .field = 5, .text = "&Show", .use = "Show"},
              ControlDef{
                  .kind = ControlKind::kButton, .field = 6, .text = "&OK", .default_button = true},
              ControlDef{.kind = ControlKind::kButton, .field = 7, .text = "Cancel"},
          },
  };
  return def;
}

// This window's only control is the OK button at field 1. Clicking it is the usual way the thread
// tests give a window an Accepted event.
inline const WindowDef& Plain() {
  static const WindowDef def{
      .name = "TEST$PLAIN",
      .kind = WindowKind::kWindow,
      .caption = "Plain",
      .at = {0, 0, 100, 60},
      .controls = {ControlDef{.kind = ControlKind::kButton, .field = 1, .text = "&OK"}},
  };
  return def;
}

// This is Plain with system_modal set. While it is open, window_rules_test shows that other
// windows cannot open, run an ACCEPT loop or take input.
inline const WindowDef& SystemModal() {
  static const WindowDef def{
      .name = "TEST$MODAL",
      .kind = WindowKind::kWindow,
      .caption = "Modal",
      .at = {0, 0, 100, 60},
      .system_modal = true,
      .controls = {ControlDef{.kind = ControlKind::kButton, .field = 1, .text = "&OK"}},
  };
  return def;
}

}  // namespace kv::testing
