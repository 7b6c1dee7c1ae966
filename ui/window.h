// The window runtime as procedures use it: open a window, run the ACCEPT loop, read the
// event and field queries, post events, read and set properties, show message boxes and
// popup menus, use the clipboard, start program threads.
//
//   Window w;
//   if (!w.Open("MAIN", "APPFRAME")) return;       // runtime error 526..535 posted
//   while (w.Accept()) {
//     switch (Event()) {
//       case EVENT::OpenWindow: ... break;
//       case EVENT::Accepted: if (Field() == kOk) PostEvent(EVENT::CloseWindow); break;
//     }
//   }
//   w.Close();
//
// Every call here is made by a program thread that holds the token (see threads.h).
// Window-rule violations post runtime errors 522-542 (kv::Post) and the operation does
// nothing; ErrorCode() tells which.
#pragma once

#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/events.h"
#include "ui/properties.h"
#include "ui/use_variable.h"
#include "ui/window_def.h"

namespace kv {

struct QueueDecl;

// A procedure's window variable: closed until Open, open until Close (or until the
// variable goes out of scope, which closes it).
class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window from its definition and makes it the thread's current window.
  // Errors: 535 already open; frame 526/527/528; MDI child 530/531/532/533; window 529
  // (also for a definition that cannot be found).
  bool Open(const std::string& module, const std::string& label);
  bool Open(const WindowDef& def);
  void Close();  // 536 when not open
  bool IsOpen() const;
  int id() const { return id_; }

  // The event loop: waits for the next event of this window and makes it the current
  // event; false once the body has handled EVENT:CloseWindow. 536 when not open, 540
  // when the window lies under a system-modal window.
  bool Accept();

  // Binds a control to a program variable and shows it.
  void Use(int field, const UseRef& variable);
  // Shows the use variables again: every control (field 0) or one.
  void Display(int field = 0);
  // Moves the focus to a field. Field 0 validates every input field in turn (each gets
  // EVENT:Accepted with its value taken back, or EVENT:Rejected, which stops the pass)
  // and ends with EVENT:Completed; PROP::AcceptAll reads true meanwhile.
  void Select(int field = 0);
  // Changes a field's contents: the control shows `value` and its use variable takes it.
  void Change(int field, const std::string& value);

  void Alert(int keycode);             // on the window
  void Alert(int field, int keycode);  // on a control
  void ClearAlerts(int field = 0);

  std::string Get(int field, int prop, int index = 0) const;
  int GetInt(int field, int prop, int index = 0) const;
  void Set(int field, int prop, const std::string& value, int index = 0);
  void Set(int field, int prop, int value, int index = 0);
  void Enable(int field, bool on = true) { Set(field, PROP::Disable, on ? 0 : 1); }
  void Disable(int field) { Set(field, PROP::Disable, 1); }
  void Hide(int field, bool hidden = true) { Set(field, PROP::Hide, hidden ? 1 : 0); }
  void SetText(int field, const std::string& text) { Set(field, PROP::Text, text); }
  std::string Text(int field) const { return Get(field, PROP::Text); }
  void SetTimer(int hundredths) { Set(0, PROP::Timer, hundredths); }
  // Shows a queue in a list: its entries are the rows, read through the list's format
  // (and read again at each pass of ACCEPT when the queue changed). nullptr unbinds.
  void UseQueue(int field, QueueDecl* queue);
  // List rows, each row's fields separated by '\t'.
  void SetRows(int field, const std::vector<std::string>& rows);

  // Controls made at run time (541 while another window is system-modal).
  bool CreateControl(const ControlDef& def, int parent_field = 0);
  void DestroyControl(int field);

 private:
  int id_ = 0;
};

// Property access through the value stack, on the thread's current window.
void PushProperty(int field, int prop, int index = 0);  // read: pushes the value
void PopProperty(int field, int prop, int index = 0);   // write: pops the value

// ---- The current event of the running thread ----
int Event();  // 0 when there is no current event
int Field();  // the event's field, 0 for window events
int KeyCode();
void SetKeyCode(int keycode);
// The text dropped by the current EVENT:Drop ("" for other events).
std::string DropText();
int FocusField();  // the focused field of the thread's current window
// The running thread's current window id, 0 when none.
int CurrentWindow();

// ---- Events ----
// Posts to the current window of the calling thread (thread -1) or of program thread
// `thread` (0 = the first thread). 522 for a report, 536 when there is no such window.
void PostEvent(int event, int field = 0, int thread = -1);
// ACCEPT over the thread's current window; 537 when the thread has none.
bool Accept();
// Queues a keystroke for the program's own windows (1024 at most: 534, dropped).
void Press(int keycode);
void Beep();

// ---- Requests answered by the backend (the thread waits without the token) ----
// Returns the bit of the button pressed. Text: '|' breaks the line.
int Message(const std::string& text, const std::string& caption = "", int icon = ICON::None,
            int buttons = BUTTON::Ok, int default_button = 0);
// Returns the chosen item number (separators not counted), 0 when nothing was chosen.
int Popup(const std::string& items);
// The printer set-up dialog; true when the person confirmed it.
bool PrintSetup();

// ---- Clipboard (text) ----
// The text up to its first zero byte; "" when there is none.
std::string ClipboardText();
// Empties the clipboard, then places the text without its trailing blanks, when any.
void SetClipboard(const std::string& text);

}  // namespace kv
