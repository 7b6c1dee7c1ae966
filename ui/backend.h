// The seam between the window runtime and whatever shows it (the Qt backend, the
// headless backend of the tests).
//
// The runtime keeps the model. A backend
//   - hears of model changes through Backend::Notify (called from program threads, with
//     no runtime lock held; it must not block and must not wait for the token) and reads
//     what it needs with Snapshot();
//   - answers requests (message boxes, popup menus, printer set-up): ShowRequest hands
//     it a request while the calling program thread waits without the token, and the
//     backend calls Answer(id, value) when the person has chosen, from any thread;
//   - turns a person's input into the runtime's input calls below (thread-safe, callable
//     from the display thread or a test's driver thread; they never touch program
//     variables, which only the token holder writes).
// Window ids are small positive numbers, unique for the program's run.
#pragma once

#include <string>
#include <vector>

#include "ui/list_model.h"
#include "ui/window_def.h"

namespace kv {

// Message box icons (system icon numbers) and button bits.
namespace ICON {
constexpr int None = 0;
constexpr int Hand = 32513;  // stop sign: the "Runtime error" box
constexpr int Question = 32514;
constexpr int Exclamation = 32515;
constexpr int Asterisk = 32516;  // information
}  // namespace ICON
namespace BUTTON {
constexpr int Ok = 1;
constexpr int Yes = 2;
constexpr int No = 4;
constexpr int Abort = 8;
constexpr int Retry = 16;
constexpr int Ignore = 32;
constexpr int Cancel = 64;
constexpr int Help = 128;
}  // namespace BUTTON

// Every text the program puts on the clipboard carries this entry beside the plain text,
// so that clipboard managers keep it (passwords among it) out of their history.
constexpr char kClipboardHintFormat[] = "x-kde-passwordManagerHint";
constexpr char kClipboardHintValue[] = "secret";

struct PopupItem {
  std::string text;  // without the '~', '+' and '-' marks ('&' kept)
  int number = 0;    // 1-based among the non-separator items; 0 for a separator
  bool separator = false;
  bool enabled = true;     // '~' disables
  bool checkable = false;  // '-' or '+' before the text
  bool checked = false;    // '+'
};
// Parses "|"-separated popup text: "-" alone is a separator (not counted), a leading
// '~' disables an item, '+' checks it, '-' marks it checkable but unchecked.
std::vector<PopupItem> ParsePopup(const std::string& text);

enum class RequestKind { kMessage, kPopup, kPrintSetup };

struct Request {
  int id = 0;
  RequestKind kind = RequestKind::kMessage;
  int window = 0;  // the calling thread's current window (0 = none)
  int thread = 0;  // the calling program thread
  // kMessage
  std::string caption;
  std::vector<std::string> lines;  // the text split at '|'
  int icon = ICON::None;
  int buttons = BUTTON::Ok;  // bits
  int default_button = 0;    // a bit of `buttons`
  // kPopup
  std::vector<PopupItem> items;
  // True while the halting "Runtime error" box is up.
  bool fatal = false;
};

// What changed in the model.
enum class Change {
  kWindowOpened,
  kWindowClosed,
  kWindow,   // caption, geometry, status bar, timer, enabled ... of the window
  kControl,  // one control (field) changed: value, text, state, geometry
  kControlCreated,
  kControlDestroyed,
  kMenu,        // a menu item (field < 0) changed
  kFocus,       // the window's focused field changed
  kArrange,     // tile / cascade / arrange icons (action)
  kEditAction,  // cut / copy / paste on the focused control (action)
  kBeep,
  kProgramEnded,
};

struct Notification {
  Change change = Change::kWindow;
  int window = 0;
  int field = 0;
  StdAction action = StdAction::kNone;
};

// A control of an open window: its properties as they stand now (`items` holds a drop
// list's choices or a list's rows, '\t' between fields), and what only an open control
// has.
struct ControlSnapshot : ControlDef {
  int parent = 0;     // index + 1 of the parent control in `controls`, 0 = the window
  std::string value;  // what the control shows (entry text, "1"/"0", choice number ...)
  int selected = 0;   // list: selected row (1-based, 0 none)
  int thumb = 0;      // list: vertical scroll thumb position, 0..100
  // List: each cell's colours, icon and tree level, row by row (columns of the format
  // across); empty when no column of the format has colours, an icon or a tree.
  std::vector<ListCellLook> looks;
  std::vector<std::string> icons;  // list: the icon pictures, icon 1 first (PROP::IconList)
  bool revealed = false;           // masked entry: the person shows its contents
};

// What a person sees of a control's contents: a masked entry that is not revealed shows
// a dot for each character of its contents (trailing blanks not counted).
std::string ShownText(const ControlSnapshot& c);
constexpr char kMaskCharacter = '\x95';  // the bullet of Windows-1252

struct MenuSnapshot {
  int field = 0;
  int parent = 0;  // index + 1 of the parent menu, 0 = the menu bar
  std::string text, status;
  int hotkey = 0;
  StdAction action = StdAction::kNone;
  bool separator = false;
  bool submenu = false;
  bool window_list = false;
  bool enabled = true;
  bool checked = false;
};

struct WindowSnapshot {
  int id = 0;
  std::string name;  // "MODULE$LABEL"
  WindowKind kind = WindowKind::kWindow;
  int thread = 0;  // owning program thread (0 = the first thread)
  std::string caption;
  FontDef font;
  std::string icon;
  Rect at;  // dialog units; the normal placement, also while maximized or minimized
  bool resizable = false;
  bool maximize_box = false;
  bool maximized = false;
  bool iconized = false;
  bool system_modal = false;
  bool enabled = true;
  int timer = 0;
  int focus = 0;
  bool validating = false;
  std::vector<std::string> status_texts;  // one per zone
  std::vector<int> status_zones;
  std::vector<MenuSnapshot> menu;
  std::vector<ControlSnapshot> controls;

  const ControlSnapshot* Control(int field) const;
  const MenuSnapshot* MenuItem(int field) const;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Notify(const Notification& n) = 0;
  virtual void ShowRequest(const Request& request) = 0;
  // Clipboard text as a block: the text and its terminating zero byte ("" = no text).
  virtual std::string ClipboardBlock() = 0;
  // Empties the clipboard and places `text` ("" leaves it empty) with the secret hint.
  virtual void SetClipboardText(const std::string& text) = 0;
  // A pressed keystroke that nothing alerted: the backend types it into the window's
  // focused control as a person's key would.
  virtual void DefaultKey(int window, int field, int keycode) = 0;
};

// ---- Reading the model (thread-safe) ----
std::vector<int> OpenWindowIds();  // in opening order
bool Snapshot(int window, WindowSnapshot* out);
std::vector<Request> PendingRequests();

// ---- Input from the person (thread-safe; events are queued to the window's thread) ----
// Any event (CloseWindow from the close box, Sized, GainFocus, Timer, NewSelection ...).
// Refused (false) when the window is not open, is a report, or is under a system-modal
// window of another window.
bool InputEvent(int window, int event, int field = 0, int keycode = 0);
// The person changed a control's contents (entry text, check "1"/"0", radio or tab
// number, list row, spin value): the control shows it; the use variable takes it when
// the control is accepted.
bool InputValue(int window, int field, const std::string& value);
// The person dragged a list's scroll thumb to `position` (0..100): the list keeps it
// (PROP::Thumb) and EVENT:ScrollDrag is queued to the list.
bool InputThumb(int window, int field, int position);
// The person resized column `column` (0-based) of a list to `units` dialog units: the
// list's format string takes the new width. False for a column that is not resizable.
bool InputColumnWidth(int window, int field, int column, int units);
// The person held or toggled the reveal button of masked entry `field`: its contents show
// while `on`. No event reaches the program.
bool InputReveal(int window, int field, bool on);
// The person started dragging text out of `field`: EVENT:Drag is queued to it.
bool InputDrag(int window, int field);
// The person dropped `text` on `field`, a control that takes drops (drag_drop):
// EVENT:Drop is queued to it, and DropText() gives the text while the program handles it.
bool InputDrop(int window, int field, const std::string& text);
// A control was accepted (button pressed, entry committed, menu item chosen, ...);
// `keycode` is the key that accepted it (Tab, Enter), 0 for the mouse or a focus change.
// The program reads it with KeyCode() while it handles the accepted control.
bool InputAccepted(int window, int field, int keycode = 0);
// A keystroke or mouse code on `field` (0 = the window): an alerted key becomes
// EVENT:AlertKey, a menu hot key chooses its item. False when nothing took the key (the
// backend then handles it itself).
bool InputKey(int window, int field, int keycode);
bool InputFocus(int window, int field);
// Moving, sizing, maximizing and minimizing as the person did it (dialog units). `at` is
// taken only while the window is neither maximized nor minimized (the placement it
// returns to stays as it was), and its size only when the window is resizable.
bool InputPlacement(int window, const Rect& at, bool maximized, bool iconized);
// The window's timer fired: queues EVENT:Timer unless one is still pending.
bool InputTimer(int window);
// Answers a request; the waiting program thread goes on. False when no such request.
bool Answer(int request, int value);

}  // namespace kv
