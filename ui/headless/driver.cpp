// The headless backend and the automation driver.
#include "ui/headless/driver.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "ui/events.h"
#include "ui/list_model.h"
#include "ui/window_def.h"

namespace kv {

// ---- HeadlessBackend ----

void HeadlessBackend::Notify(const Notification& n) {
  {
    std::lock_guard lock(mu_);
    // Every notification is recorded, and mu_ is released before the edit handling below, so it is
    // not held while Snapshot and InputValue call into the runtime.
    notes_.push_back(n);
  }
  if (n.change != Change::kEditAction) return;
  // Cut, copy and paste act on the window's focused control (the whole contents).
  WindowSnapshot w;
  // The window may have closed since the notification was queued; then the action does nothing.
  if (!Snapshot(n.window, &w)) return;
  // When the focus names no control, cut, copy and paste do nothing.
  const ControlSnapshot* c = w.Control(w.focus);
  if (!c) return;
  switch (n.action) {
    case StdAction::kCopy:
    case StdAction::kCut:
      SetClipboardText(c->value);
      // Cut copies the whole value first and then empties the control through ordinary input.
      if (n.action == StdAction::kCut) InputValue(n.window, c->field, "");
      break;
    case StdAction::kPaste: {
      std::string block = ClipboardBlock();
      // The block holds text plus a NUL terminator (see SetClipboardText), so this takes the text
      // before the first NUL; a block without a NUL is pasted whole.
      InputValue(n.window, c->field, block.substr(0, block.find('\0')));
      break;
    }
    default:
      break;
  }
}

void HeadlessBackend::ShowRequest(const Request& request) {
  std::optional<int> answer;
  std::function<void(const Request&)> callback;
  {
    std::lock_guard lock(mu_);
    shown_.push_back(request);
    callback = on_request_;
    // Only the earliest scripted answer for this request kind is taken, and it is erased so that
    // each scripted answer is used once.
    for (auto it = script_.begin(); it != script_.end(); ++it) {
      if (it->first == request.kind) {
        answer = it->second;
        script_.erase(it);
        break;
      }
    }
  }
  // The callback is copied under mu_ but called after it is released, and before any answer, so it
  // sees the request while it is still pending.
  if (callback) callback(request);
  // An unscripted print setup is answered 1; any other unscripted request stays pending until a
  // driver call answers it.
  if (request.kind == RequestKind::kPrintSetup && !answer) answer = 1;
  if (answer) Answer(request.id, *answer);
}

std::string HeadlessBackend::ClipboardBlock() {
  std::lock_guard lock(mu_);
  return clipboard_;
}

void HeadlessBackend::SetClipboardText(const std::string& text) {
  std::lock_guard lock(mu_);
  // Empty text clears the clipboard; any other text is stored with a NUL terminator and raises the
  // hint flag, which SetClipboardBlock lowers.
  clipboard_ = text.empty() ? std::string() : text + '\0';
  clipboard_secret_ = !text.empty();
}

void HeadlessBackend::SetClipboardBlock(const std::string& block) {
  std::lock_guard lock(mu_);
  clipboard_ = block;
  clipboard_secret_ = false;
}

std::string HeadlessBackend::ClipboardFormat(const std::string& format) {
  std::lock_guard lock(mu_);
  if (clipboard_.empty()) return {};
  if (format == "text/plain") return clipboard_.substr(0, clipboard_.find('\0'));
  // The hint value is returned only while the clipboard holds non-empty text set through
  // SetClipboardText.
  if (format == kClipboardHintFormat && clipboard_secret_) return kClipboardHintValue;
  return {};
}

namespace {

// A key on a list: the rows shown are those that fit in the list at the headless font.
void ListKeyDefault(int window, const ControlSnapshot& c, int keycode) {
  const ListFontMetrics font;
  int rows = static_cast<int>(c.items.size());
  // The selectable range ends at the smaller of the row count and the rows that fit one page, e.g.
  // 10 items and a 6-row page give 1..6.
  int last = std::min(rows, ListPageRows(ParseListFormat(c.format, font), c.at.height, font));
  ListKeyAction a = ListKey(keycode, c.selected, 1, last);
  // NewSelection is posted only when the runtime took the new row number.
  if (a.select != 0 && InputValue(window, c.field, std::to_string(a.select)))
    InputEvent(window, EVENT::NewSelection, c.field, keycode);
  if (a.event != 0) InputEvent(window, a.event, c.field, keycode);
}

}  // namespace

void HeadlessBackend::DefaultKey(int window, int field, int keycode) {
  WindowSnapshot w;
  if (!Snapshot(window, &w)) return;
  const ControlSnapshot* c = w.Control(field);
  // A list handles every key through ListKeyDefault, and a hidden or disabled list ignores keys
  // entirely.
  if (c && c->kind == ControlKind::kList) {
    if (!c->disabled && !c->hidden) ListKeyDefault(window, *c, keycode);
    return;
  }
  int key = keycode & 0xFF;
  bool edit = c && (c->kind == ControlKind::kEntry || c->kind == ControlKind::kText ||
                    c->kind == ControlKind::kSpin);
  // Enter accepts, in this order of preference: the focused control if it takes input, else the
  // first visible enabled default button in control order, else the focused control if it is a
  // button.
  if (key == KEY::Enter && !(keycode & KEY::ModifierMask)) {
    if (c && TakesInput(c->kind)) {
      InputAccepted(window, field, keycode);
      return;
    }
    for (const ControlSnapshot& b : w.controls) {
      if (b.default_button && !b.disabled && !b.hidden) {
        InputAccepted(window, b.field);
        return;
      }
    }
    if (c && c->kind == ControlKind::kButton) InputAccepted(window, field);
    return;
  }
  // The modifier bits are not examined here, so any Tab combination moves the focus forward.
  if (key == KEY::Tab) {
    // The focus moves to the next control that takes it, wrapping around; then the control
    // left is accepted, so that where the program sends the focus on it stays.
    size_t n = w.controls.size();
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
      // No break, so the last control with this field is the starting point; an unknown field
      // starts from index 0.
      if (w.controls[i].field == field) from = i;
    }
    for (size_t k = 1; k <= n; ++k) {
      const ControlSnapshot& next = w.controls[(from + k) % n];
      // InputFocus refuses controls that cannot take the focus, so the first it accepts ends the
      // search; the starting control itself is tried last (k == n). With fields 1, 2, 3 and the
      // focus on 3, field 1 is tried first.
      if (InputFocus(window, next.field)) break;
    }
    if (c && TakesInput(c->kind)) InputAccepted(window, field, keycode);
    return;
  }
  if (key == KEY::Space && c && !(keycode & KEY::ModifierMask) &&
      (c->kind == ControlKind::kButton || c->kind == ControlKind::kCheck)) {
    // A check box whose value is anything other than "1" becomes "1".
    if (c->kind == ControlKind::kCheck) InputValue(window, field, c->value == "1" ? "0" : "1");
    InputAccepted(window, field);
    return;
  }
  // Only entry, text and spin controls edit, so `c` is non-null from here on.
  if (!edit) return;
  if (key == KEY::Backspace) {
    std::string v = c->value;
    if (!v.empty()) v.pop_back();
    InputValue(window, field, v);
    return;
  }
  char ch = KEY::Character(keycode);
  // Typed characters are always appended to the end of the value; keys that type nothing are
  // dropped.
  if (ch) InputValue(window, field, c->value + ch);
}

void HeadlessBackend::Script(RequestKind kind, int answer) {
  std::lock_guard lock(mu_);
  script_.emplace_back(kind, answer);
}

std::vector<Request> HeadlessBackend::Shown() {
  std::lock_guard lock(mu_);
  return shown_;
}

void HeadlessBackend::OnRequest(std::function<void(const Request&)> callback) {
  std::lock_guard lock(mu_);
  on_request_ = std::move(callback);
}

std::vector<Notification> HeadlessBackend::Notifications() {
  std::lock_guard lock(mu_);
  return notes_;
}

// ---- Driver ----

Driver::~Driver() {
  if (!started_) return;
  // A test that stopped half-way must not leave program threads behind: answer what is
  // up and close every window, as a person would, until the program has ended.
  for (int round = 0; round < 100 && !WaitEnded(round == 0 ? 0 : 100); ++round) {
    for (const Request& r : PendingRequests())
      Answer(r.id, r.kind == RequestKind::kMessage ? r.default_button : 0);
    for (int id : OpenWindowIds())
      InputEvent(id, EVENT::CloseWindow);
  }
  (void)WaitEnd();
}

void Driver::Start(Procedure body) {
  assert(!started_);
  started_ = true;
  // Start may run only once until WaitEnd succeeds and clears started_.
  Begin(&backend_, std::move(body));
}

bool Driver::WaitIdle(int limit_ms) {
  return kv::WaitIdle(limit_ms);
}

bool Driver::WaitEnd(int limit_ms) {
  if (!started_) return true;
  // started_ stays set when the wait times out, so a later WaitEnd or the destructor still
  // finishes the run.
  if (!WaitEnded(limit_ms)) return false;
  kv::WaitEnd();
  started_ = false;
  return true;
}

bool Driver::Ended() {
  return !ProgramRunning();
}

std::vector<WindowSnapshot> Driver::Windows() {
  std::vector<WindowSnapshot> out;
  for (int id : OpenWindowIds()) {
    WindowSnapshot w;
    // A window that closes between listing and snapshot is left out.
    if (Snapshot(id, &w)) out.push_back(std::move(w));
  }
  return out;
}

int Driver::Find(const std::string& name) {
  int found = 0;
  for (const WindowSnapshot& w : Windows()) {
    bool same_name = w.name.size() == name.size();
    for (size_t i = 0; same_name && i < name.size(); ++i) {
      same_name = std::toupper(static_cast<unsigned char>(w.name[i])) ==
                  std::toupper(static_cast<unsigned char>(name[i]));
    }
    // Names compare case-insensitively, captions exactly; the last matching window in Windows()
    // order wins, and 0 means none.
    if (same_name || w.caption == name) found = w.id;
  }
  return found;
}

std::optional<WindowSnapshot> Driver::Window(int id) {
  WindowSnapshot w;
  if (!Snapshot(id, &w)) return std::nullopt;
  return w;
}

std::string Driver::Value(int window, int field) {
  std::optional<WindowSnapshot> w = Window(window);
  const ControlSnapshot* c = w ? w->Control(field) : nullptr;
  if (!c) return {};
  // For a list the value is its selected row number as decimal text.
  if (c->kind == ControlKind::kList) return std::to_string(c->selected);
  return c->value;
}

std::string Driver::Text(int window, int field) {
  std::optional<WindowSnapshot> w = Window(window);
  if (!w) return {};
  if (const ControlSnapshot* c = w->Control(field)) return c->text;
  const MenuSnapshot* m = w->MenuItem(field);
  return m ? m->text : std::string();
}

std::string Driver::Shown(int window, int field) {
  std::optional<WindowSnapshot> w = Window(window);
  const ControlSnapshot* c = w ? w->Control(field) : nullptr;
  return c ? ShownText(*c) : std::string();
}

bool Driver::Reveal(int window, int field, bool on) {
  return InputReveal(window, field, on);
}

bool Driver::DragText(int window, int from, int to) {
  std::optional<WindowSnapshot> w = Window(window);
  const ControlSnapshot* c = w ? w->Control(from) : nullptr;
  // The drag begins only on a visible, enabled source, and the text dropped is the source's value
  // from the snapshot taken before the drag.
  if (!c || c->hidden || c->disabled || !InputDrag(window, from)) return false;
  return InputDrop(window, to, c->value);
}

bool Driver::Drop(int window, int field, const std::string& text) {
  return InputDrop(window, field, text);
}

bool Driver::Enabled(int window, int field) {
  std::optional<WindowSnapshot> w = Window(window);
  if (!w) return false;
  if (const ControlSnapshot* c = w->Control(field)) return !c->disabled;
  const MenuSnapshot* m = w->MenuItem(field);
  return m && m->enabled;
}

bool Driver::Post(int window, int event, int field) {
  return InputEvent(window, event, field);
}

bool Driver::Click(int window, int field) {
  return InputAccepted(window, field);
}

bool Driver::Type(int window, int field, const std::string& text) {
  return InputFocus(window, field) && InputValue(window, field, text) &&
         InputAccepted(window, field);
}

bool Driver::SetValue(int window, int field, const std::string& value) {
  return InputValue(window, field, value);
}

bool Driver::Check(int window, int field, bool on) {
  return InputValue(window, field, on ? "1" : "0") && InputAccepted(window, field);
}

bool Driver::ChooseRadio(int window, int option_field, int n) {
  return InputValue(window, option_field, std::to_string(n)) && InputAccepted(window, option_field);
}

bool Driver::ChooseTab(int window, int sheet_field, int n) {
  return InputValue(window, sheet_field, std::to_string(n)) &&
         InputEvent(window, EVENT::NewSelection, sheet_field);
}

bool Driver::SelectRow(int window, int list_field, int row) {
  return InputValue(window, list_field, std::to_string(row)) &&
         InputEvent(window, EVENT::NewSelection, list_field);
}

bool Driver::RightClickRow(int window, int list_field, int row) {
  if (!SelectRow(window, list_field, row)) return false;
  // The result of InputKey is ignored, so a row that was selected always gives true.
  InputKey(window, list_field, KEY::MouseRight);  // taken when alerted
  return true;
}

bool Driver::Place(int window, const Rect& at) {
  std::optional<WindowSnapshot> w = Window(window);
  // A maximized or iconized window cannot be placed.
  if (!w || w->maximized || w->iconized || !InputPlacement(window, at, false, false)) return false;
  std::optional<WindowSnapshot> now = Window(window);
  if (!now) return false;
  // The snapshot after placement is compared with the one before, so Sized and Moved are posted
  // only for what actually changed, Sized first.
  if (now->at.width != w->at.width || now->at.height != w->at.height)
    InputEvent(window, EVENT::Sized);
  if (now->at.x != w->at.x || now->at.y != w->at.y) InputEvent(window, EVENT::Moved);
  return true;
}

bool Driver::Maximize(int window) {
  std::optional<WindowSnapshot> w = Window(window);
  // The current rectangle is kept, only the flags change, and the event is posted only when the
  // runtime took the placement.
  return w && InputPlacement(window, w->at, true, false) && InputEvent(window, EVENT::Maximized);
}

bool Driver::Minimize(int window) {
  std::optional<WindowSnapshot> w = Window(window);
  return w && InputPlacement(window, w->at, false, true) && InputEvent(window, EVENT::Iconized);
}

bool Driver::RestoreNormal(int window) {
  std::optional<WindowSnapshot> w = Window(window);
  return w && InputPlacement(window, w->at, false, false) && InputEvent(window, EVENT::Restored);
}

bool Driver::DragThumb(int window, int list_field, int position) {
  return InputThumb(window, list_field, position);
}

bool Driver::ResizeColumn(int window, int list_field, int column, int units) {
  return InputColumnWidth(window, list_field, column, units);
}

bool Driver::Focus(int window, int field) {
  return InputFocus(window, field);
}

bool Driver::Key(int window, int keycode, int field) {
  std::optional<WindowSnapshot> w = Window(window);
  if (!w) return false;
  // Field 0 means the window's focused control; a field naming no control, such as a menu item,
  // passes the check below.
  if (field == 0) field = w->focus;
  // Nobody clicks or types on a control that is hidden or disabled.
  const ControlSnapshot* c = w->Control(field);
  if (c && (c->hidden || c->disabled)) return false;
  // When InputKey refuses the key, the headless default handling runs instead, and the key counts
  // as pressed either way.
  if (InputKey(window, field, keycode)) return true;
  backend_.DefaultKey(window, field, keycode);
  return true;
}

bool Driver::ChooseMenu(int window, int field) {
  return InputAccepted(window, field);
}

bool Driver::ChooseMenu(int window, const std::vector<std::string>& path) {
  std::optional<WindowSnapshot> w = Window(window);
  if (!w) return false;
  int parent = 0;
  int field = 0;
  // Each step searches only the items whose parent is the 1-based menu index of the previous match
  // (0 for the top level), skipping separators and taking the first mnemonic-free exact match. For
  // {"File", "Open"} with File at index 0, Open is looked for among items with parent 1.
  for (const std::string& text : path) {
    int found = 0;
    for (size_t i = 0; i < w->menu.size(); ++i) {
      const MenuSnapshot& m = w->menu[i];
      if (m.parent == parent && !m.separator && StripMnemonic(m.text) == text) {
        found = static_cast<int>(i) + 1;
        break;
      }
    }
    if (!found) return false;
    parent = found;
    field = w->menu[found - 1].field;
  }
  // An empty path, or an item with field 0, chooses nothing.
  return field != 0 && InputAccepted(window, field);
}

bool Driver::CloseBox(int window) {
  return InputEvent(window, EVENT::CloseWindow);
}

bool Driver::FireTimer(int window) {
  std::optional<WindowSnapshot> w = Window(window);
  // Only a window with a positive timer can have it fired.
  if (!w || w->timer <= 0) return false;
  return InputTimer(window);
}

std::optional<Request> Driver::WaitForRequest(int limit_ms) {
  if (!kv::WaitRequest(limit_ms)) return std::nullopt;
  std::vector<Request> pending = PendingRequests();
  // The wait can end with nothing pending; then there is no request to return.
  if (pending.empty()) return std::nullopt;
  return pending.front();
}

std::optional<Request> Driver::Oldest(RequestKind kind) {
  for (const Request& r : PendingRequests()) {
    if (r.kind == kind) return r;
  }
  return std::nullopt;
}

bool Driver::AnswerMessage(int button) {
  std::optional<Request> r = Oldest(RequestKind::kMessage);
  // The button must be exactly one bit, and one of the request's buttons: with buttons 0b101, 4 is
  // accepted, while 6 (two bits) and 0 are refused.
  if (!r || !(r->buttons & button) || (button & (button - 1))) return false;
  return Answer(r->id, button);
}

bool Driver::ChoosePopup(int item) {
  std::optional<Request> r = Oldest(RequestKind::kPopup);
  if (!r) return false;
  // Item 0 dismisses the popup without a choice and is always allowed; any other number must be an
  // enabled item.
  if (item != 0) {
    bool ok = false;
    for (const PopupItem& p : r->items) {
      if (p.number == item && p.enabled) ok = true;
    }
    if (!ok) return false;
  }
  return Answer(r->id, item);
}

std::string Driver::Clipboard() {
  std::string block = backend_.ClipboardBlock();
  return block.substr(0, block.find('\0'));
}

void Driver::SetClipboard(const std::string& text) {
  // Stores the same NUL-terminated form as SetClipboardText, but through SetClipboardBlock, so the
  // hint flag is lowered.
  backend_.SetClipboardBlock(text.empty() ? std::string() : text + '\0');
}

}  // namespace kv
