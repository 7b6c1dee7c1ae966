// Window definitions: plain data that both backends build windows from.
//
// A definition is found by the procedure's module tag and the window's label, written
// "MODULE$LABEL" (MAIN$APPFRAME, GENERATEPASSWORD$WINDOW) and compared without regard to
// case. It holds the caption, font, icon, geometry in dialog units, the menu bar (menus
// and items with text, hot key, status-bar text, field number and standard action) and
// the tree of controls (each with its field number, text, use variable name, picture,
// tool tip, status-bar text, list format and ranges). Controls inside a container (radio
// buttons in an option group, tabs in a sheet, controls on a tab, buttons on a tool bar)
// are its children. Definitions are static data (app/windows/ later); the runtime copies
// what it changes at run time into the open window.
#pragma once

#include <string>
#include <vector>

namespace kv {

enum class WindowKind {
  kApplication,  // the application frame: menu bar, tool bar, MDI client area
  kMdiChild,     // lives inside the frame
  kWindow,       // free-standing, modal or not
  kReport,       // a page layout; receives no events
};

// ORDER: kControlKindNames in window_def.cpp.
enum class ControlKind {
  kButton,
  kCheck,
  kOption,  // option group; its children are kRadio
  kRadio,
  kGroup,   // group box
  kPrompt,  // label
  kString,  // display-only text shown through a picture
  kEntry,   // single-line edit through a picture
  kText,    // multi-line edit
  kList,    // list box (column format string)
  kDrop,    // drop list
  kSheet,   // its children are kTab
  kTab,
  kProgress,
  kSpin,  // spin box with a range
  kImage,
  kLine,
  kBox,
  kEllipse,
  kToolBar,  // its children are the tool-bar buttons
};
const char* ControlKindName(ControlKind kind);  // "Button", "Entry", ...
// True for the kinds whose contents a person edits and whose use variable takes the
// input back (entry, text, spin, check, option, drop).
bool TakesInput(ControlKind kind);

// Menu items that the window runtime carries out itself.
enum class StdAction {
  kNone,
  kPrintSetup,
  kClose,  // close the window (E&xit on the frame)
  kCut,
  kCopy,
  kPaste,
  kTile,
  kCascade,
  kArrangeIcons,
};

namespace FONT {
constexpr int Bold = 1;
constexpr int Italic = 2;
constexpr int Underline = 4;
}  // namespace FONT

struct FontDef {
  std::string face;  // "" = the desktop's default UI font; "Arial" = its sans-serif font
  int size = 0;      // points; 0 = default
  int style = 0;     // FONT:: bits
};

// Dialog units: a quarter of the font's average character width across, an eighth of
// its height down.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

struct MenuDef {
  std::string text;    // '&' marks the mnemonic; "" with separator = true is a line
  std::string status;  // status-bar text while the item is highlighted
  // Negative field number (0 for a separator). A window may number its menu items with
  // positive numbers instead, as long as no control of it has the same number.
  int field = 0;
  int hotkey = 0;  // key code (Ctrl+P = KEY::Ctrl | 'P')
  StdAction action = StdAction::kNone;
  bool separator = false;
  bool window_list = false;    // this menu lists the open MDI children
  std::vector<MenuDef> items;  // non-empty for a menu or submenu
};

// A control's properties: as a definition gives them, and (ControlSnapshot, the
// runtime's ControlState) as they stand in an open window, changed at run time.
struct ControlDef {
  ControlKind kind = ControlKind::kPrompt;
  int field = 0;        // positive; 0 = not addressable (radio buttons, tabs may be)
  std::string text;     // caption / prompt; '&' marks the hot key
  std::string use;      // name of the use variable (bound at run time with Window::Use)
  std::string picture;  // display picture ("@s30", "@n3", ...)
  std::string tip;      // tool tip
  std::string status;   // status-bar text while the control has the focus
  std::string format;   // list format string
  Rect at;              // dialog units, relative to the window's client area; an image
                        // without a size takes its picture's (a report page's sheet)
  int range_low = 0;    // spin boxes, progress bars
  int range_high = 0;
  std::string true_value = "1";  // check box: the use variable's value when checked
  std::string false_value = "0";
  std::vector<std::string> items;  // drop-list choices
  bool disabled = false;
  bool hidden = false;
  bool read_only = false;
  bool default_button = false;  // Enter presses it
  bool scroll = false;          // vertical scroll bar (lists, texts, images)
  // Text (and entry): the most characters it holds. What a person types or pastes beyond
  // it is not taken (0: no limit of its own; an entry is still held to its picture).
  int max_length = 0;
  // Entry: shows dots in place of its contents until the person reveals them (a button at
  // the entry's end, held or toggled). Presentation only: the value, copy, paste and the
  // use variable are the contents.
  bool masked = false;
  // String: estimates the strength of the password in entry `strength_of` as the person
  // types ("Strength: 52 bits, fair"); presentation only. 0: an ordinary string.
  int strength_of = 0;
  // Entry or text: its text can be dragged out (EVENT:Drag), and text a person drops on it
  // reaches the program as EVENT:Drop (DropText() tells the text) instead of being
  // inserted by the control itself.
  bool drag_drop = false;
  FontDef font;             // face "" = the window's font
  std::vector<int> alerts;  // key codes alerted on the control
  // In a definition, the controls inside this one; in an open window every control
  // stands on its own and names its container (ControlSnapshot::parent), so this is empty.
  std::vector<ControlDef> children;
};

struct WindowDef {
  std::string name;  // "MODULE$LABEL"
  WindowKind kind = WindowKind::kWindow;
  std::string caption;
  FontDef font;
  std::string icon;
  Rect at;
  bool resizable = false;
  bool maximize_box = false;
  bool system_modal = false;      // while open, the system is modal
  bool centered = false;          // opens centred: its x and y are not used
  int timer = 0;                  // hundredths of a second, 0 = none
  std::vector<int> status_zones;  // widths of the status-bar zones; empty = no status bar
  std::vector<int> alerts;        // key codes alerted on the window
  std::vector<MenuDef> menu;      // the menu bar
  std::vector<ControlDef> controls;
};

// The definition registry. Registering a name again replaces the earlier definition.
// Definitions must stay alive (static data) while registered.
void RegisterWindowDef(const WindowDef& def);
const WindowDef* FindWindowDef(const std::string& module, const std::string& label);
const WindowDef* FindWindowDef(const std::string& name);  // "MODULE$LABEL"

// Removes the '&' marks ("&&" stands for one '&'): "Cl&ose" -> "Close".
std::string StripMnemonic(const std::string& text);

}  // namespace kv
