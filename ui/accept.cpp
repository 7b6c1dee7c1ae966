// The ACCEPT loop, posting events, and the person's input.
//
// Each pass of ACCEPT first shows every use variable that changed since it was last
// shown, then takes the window's next event: a pending Select(0) pass comes first, then
// the window's queue, then the program's own pressed keystrokes for that window. With
// nothing to take, the thread gives the token up and sleeps until input arrives.
//
// Delivering an event: an accepted input control hands its contents to its use variable
// through the control's picture (contents that do not fit become EVENT:Rejected and,
// during a Select(0) pass, end it); a chosen menu item with a standard action has the
// action carried out; EVENT:CloseDown is followed by EVENT:CloseWindow, so it closes the
// window through its normal path; after EVENT:CloseWindow the loop ends.
#include <algorithm>
#include <cassert>

#include "runtime/errors.h"
#include "runtime/text_trim.h"
#include "ui/core.h"
#include "ui/list_format.h"
#include "ui/report.h"
#include "ui/window.h"
#include "ui/window_errors.h"

namespace kv {
namespace detail {
namespace {

constexpr size_t kKeystrokeBuffer = 1024;

// Shows the use variables whose value changed since they were last shown.
void AutoDisplay(WindowState& w, Notes& notes) {
  for (ControlState& c : w.controls) {
    if (ListRowsChanged(c)) {
      FillListRows(c);
      notes.Add(Change::kControl, w.id, c.field);
    }
    if (!c.variable.bound()) continue;
    std::string raw = c.variable.Get();
    if (c.shown && raw == c.shown_raw) continue;
    ShowVariable(c, w);
    notes.Add(Change::kControl, w.id, c.field);
  }
}

// Takes an accepted control's contents back into its use variable. False when the
// contents do not fit (the event becomes EVENT:Rejected).
bool TakeBack(WindowState& w, ControlState& c) {
  if (!c.variable.bound() || !TakesInput(c.kind) || c.read_only) return true;
  std::string raw;
  switch (c.kind) {
    case ControlKind::kCheck:
      raw = c.value == "1" ? c.true_value : c.false_value;
      break;
    case ControlKind::kOption: {
      std::optional<double> n = ui::ParseNumber(c.value);
      raw = RadioText(w, c, n ? static_cast<int>(*n) : 0);
      break;
    }
    case ControlKind::kText:
      raw = c.value;
      break;
    default: {
      std::optional<std::string> r = DeformatPicture(c.value, c.picture);
      if (!r) return false;
      raw = *r;
      if (c.kind == ControlKind::kSpin && c.range_low < c.range_high) {
        std::optional<double> v = ui::ParseNumber(raw);
        if (!v || *v < c.range_low || *v > c.range_high) return false;
      }
      break;
    }
  }
  if (!c.variable.Set(raw)) return false;
  ShowVariable(c, w);
  return true;
}

bool NextEvent(WindowState& w, QueuedEvent* out) {
  if (w.validating) {
    while (w.validate_next < w.validate_fields.size()) {
      int field = w.validate_fields[w.validate_next++];
      ControlState* c = w.Control(field);
      if (c && Focusable(w, *c)) {
        *out = {EVENT::Accepted, field, 0};
        return true;
      }
    }
    w.validating = false;
    *out = {EVENT::Completed, 0, 0};
    return true;
  }
  if (w.queue.empty()) return false;
  *out = w.queue.front();
  w.queue.pop_front();
  return true;
}

// Makes `ev` the current event; returns the standard action to carry out, if any.
StdAction Deliver(WindowState& w, QueuedEvent ev, Notes& notes) {
  StdAction action = StdAction::kNone;
  if (ev.code == EVENT::Accepted && ev.field > 0 && w.Control(ev.field)) {
    if (ControlState* c = w.Control(ev.field)) {
      if (ev.has_value) c->value = ev.value;
      if (!TakeBack(w, *c)) {
        ev.code = EVENT::Rejected;
        w.validating = false;
      }
      notes.Add(Change::kControl, w.id, ev.field);
    }
  } else if (ev.code == EVENT::Accepted && ev.field != 0) {
    if (const MenuSnapshot* m = w.MenuItem(ev.field)) action = m->action;
  } else if (ev.code == EVENT::CloseDown) {
    w.queue.push_front({EVENT::CloseWindow, 0, 0});
  } else if (ev.code == EVENT::CloseWindow) {
    w.close_delivered = true;
  } else if (ev.code == EVENT::Timer) {
    w.timer_pending = false;
  }
  t_event.event = ev.code;
  t_event.field = ev.field;
  t_event.drop_text = ev.code == EVENT::Drop ? ev.value : std::string();
  // A control the person accepted tells which key did it (0: the mouse or a focus
  // change), so that a Tab out of an entry can be told from a click elsewhere.
  if (ev.keycode != 0 || (ev.has_value && ev.code == EVENT::Accepted)) t_event.keycode = ev.keycode;
  return action;
}

// Alerted keys become EVENT:AlertKey, menu hot keys choose their item (lock held).
bool TakeKeyLocked(WindowState& w, int field, int keycode) {
  if (ControlState* c = w.Control(field)) {
    if (std::find(c->alerts.begin(), c->alerts.end(), keycode) != c->alerts.end()) {
      w.queue.push_back({EVENT::AlertKey, field, keycode});
      return true;
    }
  }
  if (std::find(w.alerts.begin(), w.alerts.end(), keycode) != w.alerts.end()) {
    w.queue.push_back({EVENT::AlertKey, 0, keycode});
    return true;
  }
  // Hot keys of the window's menu; an MDI child also answers its frame's.
  Core& core = TheCore();
  WindowState* menus[2] = {&w, w.kind == WindowKind::kMdiChild ? core.Find(core.frame) : nullptr};
  for (WindowState* m : menus) {
    if (!m) continue;
    for (const MenuSnapshot& item : m->menu) {
      if (item.hotkey == keycode && item.enabled && !item.submenu && item.field != 0) {
        m->queue.push_back({EVENT::Accepted, item.field, keycode});
        return true;
      }
    }
  }
  return false;
}

void CarryOut(int window, StdAction action) {
  switch (action) {
    case StdAction::kNone:
      return;
    case StdAction::kClose: {
      Core& c = TheCore();
      std::lock_guard lock(c.mu);
      if (WindowState* w = c.Find(window)) w->queue.push_back({EVENT::CloseWindow, 0, 0});
      return;
    }
    case StdAction::kPrintSetup:
      PrintSetup();
      return;
    case StdAction::kCut:
    case StdAction::kCopy:
    case StdAction::kPaste:
    case StdAction::kTile:
    case StdAction::kCascade:
    case StdAction::kArrangeIcons: {
      bool edit =
          action == StdAction::kCut || action == StdAction::kCopy || action == StdAction::kPaste;
      Notes notes;
      notes.Add(edit ? Change::kEditAction : Change::kArrange, window, 0, action);
      notes.Flush();
      return;
    }
  }
}

// Person input may not reach a window that lies under a system-modal window, nor a report.
WindowState* InputTarget(Core& c, int window) {
  WindowState* w = c.Find(window);
  if (!w || w->kind == WindowKind::kReport || c.ModalOver(*w)) return nullptr;
  return w;
}

}  // namespace
}  // namespace detail

using namespace detail;

namespace detail {

bool AcceptOn(int id) {
  Core& c = TheCore();
  int me = t_thread;
  assert(me >= 0 && c.holder == me);
  std::unique_lock lock(c.mu);
  WindowState* w = c.Find(id);
  if (!w) {
    kv::Post(window_error::kNotOpen);
    return false;
  }
  if (w->close_delivered) return false;
  if (c.ModalOver(*w)) {
    kv::Post(window_error::kAcceptWhileModal);
    return false;
  }
  for (;;) {
    Notes notes;
    AutoDisplay(*w, notes);
    QueuedEvent ev;
    if (NextEvent(*w, &ev)) {
      StdAction action = Deliver(*w, ev, notes);
      lock.unlock();
      notes.Flush();
      CarryOut(id, action);
      return true;
    }
    auto key = std::find_if(c.keystrokes.begin(), c.keystrokes.end(),
                            [id](const Keystroke& k) { return k.window == id; });
    if (key != c.keystrokes.end()) {
      int keycode = key->keycode;
      c.keystrokes.erase(key);
      int focus = w->focus;
      bool taken = TakeKeyLocked(*w, focus, keycode);
      lock.unlock();
      notes.Flush();
      if (!taken && c.backend) c.backend->DefaultKey(id, focus, keycode);
      lock.lock();
      w = c.Find(id);
      assert(w);  // only this thread closes its windows
      continue;
    }
    lock.unlock();
    notes.Flush();
    lock.lock();
    w = c.Find(id);
    if (c.HasWork(*w)) continue;  // input arrived while the notes went out
    // Nothing to take: sleep on the window's queue without the token.
    ReleaseToken(lock, me);
    c.threads[me].state = ThreadState::kWaitingInput;
    c.threads[me].waiting_window = id;
    c.cv.notify_all();
    c.cv.wait(lock, [&] { return c.HasWork(*c.Find(id)); });
    c.threads[me].waiting_window = 0;
    AcquireToken(lock, me);
    w = c.Find(id);
  }
}

}  // namespace detail

bool Window::Accept() {
  return AcceptOn(id_);
}

bool Accept() {
  int window = CurrentWindow();
  if (window == 0) {
    kv::Post(window_error::kAcceptWithoutWindow);
    return false;
  }
  return AcceptOn(window);
}

int Event() {
  return t_event.event;
}

int Field() {
  return t_event.field;
}

int KeyCode() {
  return t_event.keycode;
}

void SetKeyCode(int keycode) {
  t_event.keycode = keycode;
}

std::string DropText() {
  return t_event.drop_text;
}

void PostEvent(int event, int field, int thread) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  int target = thread < 0 ? t_thread : thread;
  if (target < 0 || target > kMaxProgramThreads || c.threads[target].windows.empty()) {
    kv::Post(window_error::kNotOpen);
    return;
  }
  WindowState* w = c.Find(c.threads[target].windows.back());
  bool report_control = target == t_thread && field > 0 && !w->Control(field) &&
                        detail::ThreadReportHasControl(field);
  if (w->kind == WindowKind::kReport || report_control) {
    kv::Post(window_error::kEventToReport);
    return;
  }
  w->queue.push_back({event, field, 0});
  c.cv.notify_all();
}

void Press(int keycode) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  if (c.keystrokes.size() >= kKeystrokeBuffer) {
    kv::Post(window_error::kTooManyKeystrokes);
    return;
  }
  int window = 0;
  if (t_thread >= 0 && !c.threads[t_thread].windows.empty())
    window = c.threads[t_thread].windows.back();
  c.keystrokes.push_back({window, keycode});
  c.cv.notify_all();
}

void Beep() {
  Notes notes;
  notes.Add(Change::kBeep, CurrentWindow());
  notes.Flush();
}

// ---- Person input ----

bool InputEvent(int window, int event, int field, int keycode) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  WindowState* w = InputTarget(c, window);
  if (!w) return false;
  if (event == EVENT::Timer) {
    if (w->timer_pending) return true;
    w->timer_pending = true;
  }
  w->queue.push_back({event, field, keycode});
  c.cv.notify_all();
  return true;
}

bool InputTimer(int window) {
  return InputEvent(window, EVENT::Timer);
}

bool InputValue(int window, int field, const std::string& value) {
  Core& c = TheCore();
  Notes notes;
  {
    std::lock_guard lock(c.mu);
    WindowState* w = InputTarget(c, window);
    if (!w) return false;
    ControlState* control = w->Control(field);
    if (!control || control->disabled || control->read_only) return false;
    if (control->kind == ControlKind::kList) {
      std::optional<double> n = ui::ParseNumber(value);
      int rows = static_cast<int>(control->items.size());
      if (!n || *n < 0 || *n > rows) return false;
      control->selected = static_cast<int>(*n);
    } else if (control->max_length > 0 && value.size() > size_t(control->max_length)) {
      control->value = value.substr(0, size_t(control->max_length));
    } else {
      control->value = value;
    }
    notes.Add(Change::kControl, window, field);
  }
  notes.Flush();
  return true;
}

bool InputReveal(int window, int field, bool on) {
  Core& c = TheCore();
  Notes notes;
  {
    std::lock_guard lock(c.mu);
    WindowState* w = InputTarget(c, window);
    if (!w) return false;
    ControlState* control = w->Control(field);
    if (!control || !control->masked || control->disabled || control->hidden) return false;
    control->revealed = on;
    notes.Add(Change::kControl, window, field);
  }
  notes.Flush();
  return true;
}

namespace {

// Queues `ev` to the field it names when the field's control `takes` it.
template <typename Takes>
bool QueueToControl(int window, QueuedEvent ev, Takes&& takes) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  WindowState* w = InputTarget(c, window);
  if (!w) return false;
  const ControlState* control = w->Control(ev.field);
  if (!control || !takes(*w, *control)) return false;
  w->queue.push_back(std::move(ev));
  c.cv.notify_all();
  return true;
}

}  // namespace

bool InputDrag(int window, int field) {
  return QueueToControl(window, {EVENT::Drag, field, 0},
                        [](const WindowState&, const ControlState& control) {
                          return !control.disabled && !control.hidden;
                        });
}

bool InputDrop(int window, int field, const std::string& text) {
  return QueueToControl(window, {EVENT::Drop, field, 0, true, text},
                        [](const WindowState& w, const ControlState& control) {
                          return control.drag_drop && Focusable(w, control) && !control.read_only;
                        });
}

bool InputThumb(int window, int field, int position) {
  Core& c = TheCore();
  Notes notes;
  {
    std::lock_guard lock(c.mu);
    WindowState* w = InputTarget(c, window);
    if (!w) return false;
    ControlState* control = w->Control(field);
    if (!control || control->kind != ControlKind::kList || control->disabled || control->hidden)
      return false;
    control->thumb = std::clamp(position, 0, 100);
    w->queue.push_back({EVENT::ScrollDrag, field, 0});
    c.cv.notify_all();
    notes.Add(Change::kControl, window, field);
  }
  notes.Flush();
  return true;
}

bool InputColumnWidth(int window, int field, int column, int units) {
  Core& c = TheCore();
  Notes notes;
  {
    std::lock_guard lock(c.mu);
    WindowState* w = InputTarget(c, window);
    if (!w) return false;
    ControlState* control = w->Control(field);
    if (!control || control->kind != ControlKind::kList || control->disabled) return false;
    ListFormat format = ParseListFormat(control->format);
    if (column < 0 || column >= static_cast<int>(format.columns.size()) ||
        !ColumnLook(format, column).resizable)
      return false;
    control->format = SetColumnWidth(format, column, units);
    notes.Add(Change::kControl, window, field);
  }
  notes.Flush();
  return true;
}

bool InputAccepted(int window, int field, int keycode) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  WindowState* w = InputTarget(c, window);
  if (!w) return false;
  QueuedEvent ev{EVENT::Accepted, field, keycode};
  if (const ControlState* control = w->Control(field)) {
    if (!Focusable(*w, *control)) return false;
    ev.has_value = true;
    ev.value = control->value;
  } else if (field != 0) {
    const MenuSnapshot* m = w->MenuItem(field);
    if (!m || !m->enabled || m->submenu) return false;
  }
  w->queue.push_back(std::move(ev));
  c.cv.notify_all();
  return true;
}

bool InputKey(int window, int field, int keycode) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  WindowState* w = InputTarget(c, window);
  if (!w) return false;
  bool taken = TakeKeyLocked(*w, field, keycode);
  if (taken) c.cv.notify_all();
  return taken;
}

bool InputFocus(int window, int field) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  WindowState* w = InputTarget(c, window);
  if (!w) return false;
  const ControlState* control = w->Control(field);
  if (!control || !Focusable(*w, *control)) return false;
  w->focus = field;
  return true;
}

bool InputPlacement(int window, const Rect& at, bool maximized, bool iconized) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  WindowState* w = c.Find(window);
  if (!w) return false;
  // While maximized or minimized the window keeps the placement it returns to. A person
  // cannot resize a fixed-size window, only move it.
  if (!maximized && !iconized) {
    w->at.x = at.x;
    w->at.y = at.y;
    if (w->resizable) {
      w->at.width = at.width;
      w->at.height = at.height;
    }
  }
  w->iconized = iconized;
  w->maximized = maximized && !iconized;
  return true;
}

// ---- Requests ----

int Message(const std::string& text, const std::string& caption, int icon, int buttons,
            int default_button) {
  Request r;
  r.kind = RequestKind::kMessage;
  r.caption = caption;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    r.lines.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  r.icon = icon;
  r.buttons = buttons & 0xFF ? buttons & 0xFF : BUTTON::Ok;
  // The default is one of the buttons: the given one, else the first.
  r.default_button = default_button & r.buttons ? default_button : (r.buttons & -r.buttons);
  Core& c = TheCore();
  if (t_thread < 0 || !c.backend) return r.default_button;
  std::unique_lock lock(c.mu);
  return AskLocked(lock, r, /*keep_token=*/false);
}

int Popup(const std::string& items) {
  Request r;
  r.kind = RequestKind::kPopup;
  r.items = ParsePopup(items);
  Core& c = TheCore();
  if (t_thread < 0 || !c.backend) return 0;
  std::unique_lock lock(c.mu);
  return AskLocked(lock, r, /*keep_token=*/false);
}

bool PrintSetup() {
  Request r;
  r.kind = RequestKind::kPrintSetup;
  Core& c = TheCore();
  if (t_thread < 0 || !c.backend) return false;
  std::unique_lock lock(c.mu);
  return AskLocked(lock, r, /*keep_token=*/false) != 0;
}

std::vector<PopupItem> ParsePopup(const std::string& text) {
  std::vector<PopupItem> items;
  int number = 0;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    std::string piece = text.substr(start, bar - start);
    PopupItem item;
    if (piece == "-") {
      item.separator = true;
    } else {
      size_t i = 0;
      for (; i < piece.size(); ++i) {
        if (piece[i] == '~') {
          item.enabled = false;
        } else if (piece[i] == '+') {
          item.checkable = item.checked = true;
        } else if (piece[i] == '-') {
          item.checkable = true;
        } else {
          break;
        }
      }
      item.text = piece.substr(i);
      item.number = ++number;
    }
    items.push_back(item);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return items;
}

// ---- Clipboard ----

std::string ClipboardText() {
  Backend* backend = TheCore().backend;
  if (!backend) return {};
  std::string block = backend->ClipboardBlock();
  return block.substr(0, block.find('\0'));
}

void SetClipboard(const std::string& text) {
  Backend* backend = TheCore().backend;
  if (!backend) return;
  backend->SetClipboardText(TrimRight(text));
}

}  // namespace kv
