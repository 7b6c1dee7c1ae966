// The frame and the splash window as data.
#include "app/windows/main_windows.h"

#include "ui/events.h"

namespace kv {

// Builds the frame's definition once, on the first call, and returns the same object on every
// later call. Its menu items carry MAINMENU's negative field numbers. Items that also name a
// StdAction (Print Setup, Exit, Cut, Copy, Paste, Tile, Cascade, Arrange Icons) are bound to that
// standard action. The rest (Passwords, User Setup, the three Print orders, Filter Clipboard,
// Tips) carry only their field number, so the program's own event code must handle them.
const WindowDef& MainFrameWindow() {
  using namespace MAINMENU;
  // A function-local static is initialised once, and C++ makes that first call thread-safe.
  // Designated initializers must follow WindowDef's member declaration order, so a field added out
  // of that order will not compile. Passwords is the only item with a hotkey (Ctrl+P). The Print
  // item has no action of its own and opens the three order choices.
  static const WindowDef def{
      .name = "MAIN$APPFRAME",
      .kind = WindowKind::kApplication,
      .caption = "Keyvora",
      .icon = "RAVOVE.ICO",
      .at = {0, 0, 420, 260},
      .resizable = true,
      .maximize_box = true,
      .status_zones = {-1, 120},
      .menu =
          {
              MenuDef{
                  .text = "&File",
                  .items =
                      {
                          MenuDef{.text = "&Passwords",
                                  .status = "Browse Passwords",
                                  .field = Passwords,
                                  .hotkey = KEY::Ctrl | 'P'},
                          MenuDef{.separator = true},
                          MenuDef{
                              .text = "&User Setup", .status = "Browse Users", .field = UserSetup},
                          MenuDef{.text = "Print &Setup ...",
                                  .status = "Setup printer",
                                  .field = PrintSetup,
                                  .action = StdAction::kPrintSetup},
                          MenuDef{.text = "&Print",
                                  .status = "Print Report",
                                  .field = Print,
                                  .items =
                                      {
                                          MenuDef{.text = "by Service",
                                                  .status = "Print ordered by Service",
                                                  .field = PrintByService},
                                          MenuDef{.text = "by URL",
                                                  .status = "Print ordered by URL",
                                                  .field = PrintByUrl},
                                          MenuDef{.text = "by Name",
                                                  .status = "Print ordered by Name",
                                                  .field = PrintByName},
                                      }},
                          MenuDef{.separator = true},
                          MenuDef{.text = "E&xit",
                                  .status = "Exit this application",
                                  .field = Exit,
                                  .action = StdAction::kClose},
                      }},
              MenuDef{
                  .text = "&Edit",
                  .items =
                      {
                          MenuDef{.text = "Cu&t",
                                  .status = "Remove item to Windows Clipboard",
                                  .field = Cut,
                                  .action = StdAction::kCut},
                          MenuDef{.text = "&Copy",
                                  .status = "Copy item to Windows Clipboard",
                                  .field = Copy,
                                  .action = StdAction::kCopy},
                          MenuDef{.text = "&Paste",
                                  .status = "Paste contents of Windows Clipboard",
                                  .field = Paste,
                                  .action = StdAction::kPaste},
                          MenuDef{.separator = true},
                          MenuDef{.text = "Filter Clipboard Contents",
                                  .status = "Remove excess spaces and non-alphanumeric characters",
                                  .field = FilterClipboard},
                      }},
              MenuDef{.text = "&Window",
                      .status = "Create and Arrange windows",
                      .window_list = true,
                      .items =
                          {
                              MenuDef{.text = "T&ile",
                                      .status = "Make all open windows visible",
                                      .field = Tile,
                                      .action = StdAction::kTile},
                              MenuDef{.text = "&Cascade",
                                      .status = "Stack all open windows",
                                      .field = Cascade,
                                      .action = StdAction::kCascade},
                              MenuDef{.text = "&Arrange Icons",
                                      .status = "Align all window icons",
                                      .field = ArrangeIcons,
                                      .action = StdAction::kArrangeIcons},
                          }},
              MenuDef{.text = "&Help",
                      .status = "Windows Help",
                      .items = {MenuDef{.text = "&Tips",
                                        .status = "Tips and Information About this Program",
                                        .field = Tips}}},
          },
  };
  // The reference stays valid for the whole run, so callers and the registry may keep it.
  return def;
}

// The splash is its picture alone (400 x 180 pixels, drawn in app/desktop/kvsplash.svg and
// compiled into the desktop program).
const WindowDef& SplashWindow() {
  // Built once like the frame. The image control has the same rectangle as the window, {0, 0, 216,
  // 104}, so the picture fills it and nothing else is shown. The alerts list the three mouse keys
  // so that clicks on the picture reach the window's event handling. The window has no caption or
  // menu and is centred.
  static const WindowDef def{
      .name = "SPLASHR$WINDOW",
      .kind = WindowKind::kWindow,
      .at = {0, 0, 216, 104},
      .centered = true,
      .alerts = {KEY::MouseLeft, KEY::MouseLeft2, KEY::MouseRight},
      .controls =
          {
              ControlDef{.kind = ControlKind::kImage,
                         .field = 1,
                         .text = ":/kvsplash.png",
                         .at = {0, 0, 216, 104}},
          },
  };
  // The same static object is returned on every call.
  return def;
}

// Each accessor returns its static definition, so registration passes the one shared object rather
// than a new one. Registering more than once hands over the same definitions again.
void RegisterMainWindows() {
  // This first call is what builds the frame's definition, if nothing has called MainFrameWindow
  // before.
  RegisterWindowDef(MainFrameWindow());
  RegisterWindowDef(SplashWindow());
}

}  // namespace kv
