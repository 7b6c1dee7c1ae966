// Opening and closing windows (the four kinds and their rules), building the model from
// a definition, use variables and DISPLAY, SELECT, CHANGE, alerts, run-time controls.
//
// Opening rules: one application frame (526 a second, 527 while the system is modal,
// 528 other failures); an MDI child needs the frame (530), not while modal (531), not on
// the frame's thread (532), 533 other failures; a plain window 529 (also for a missing
// definition); 535 for a window variable that is already open, 536 for one that is not.
#include <algorithm>
#include <cassert>

#include "runtime/errors.h"
#include "runtime/text_trim.h"
#include "ui/core.h"
#include "ui/list_model.h"
#include "ui/page_file.h"
#include "ui/password_strength.h"
#include "ui/window.h"
#include "ui/window_errors.h"

namespace kv {
namespace detail {

// Control field numbers are positive, so 0 and negative numbers return nullptr without searching.
// Otherwise the first control with that field wins.
ControlState* WindowState::Control(int field) {
  if (field <= 0) return nullptr;
  for (ControlState& c : controls) {
    if (c.field == field) return &c;
  }
  return nullptr;
}

// Menu items may carry negative field numbers, so only 0 is excluded here.
MenuSnapshot* WindowState::MenuItem(int field) {
  if (field == 0) return nullptr;
  for (MenuSnapshot& m : menu) {
    if (m.field == field) return &m;
  }
  return nullptr;
}

namespace {

// Assigning through the ControlDef base copies the definition's properties into the state. parent
// is a 1-based index into WindowState::controls, with 0 meaning top level. The initial value
// depends on the kind: check, option and progress start at "0", a sheet at its first tab, and a
// spin box at range_low.
ControlState FromDef(const ControlDef& d, int parent) {
  ControlState c;
  static_cast<ControlDef&>(c) = d;
  c.children.clear();  // they are controls of their own, naming this one as parent
  c.parent = parent;
  switch (d.kind) {
    case ControlKind::kCheck:
    case ControlKind::kOption:
    case ControlKind::kProgress:
      c.value = "0";
      break;
    case ControlKind::kSheet:
      c.value = "1";
      break;
    case ControlKind::kSpin:
      c.value = std::to_string(d.range_low);
      break;
    case ControlKind::kImage:
      // An image without a size takes its picture's own (a report page's sheet).
      if (d.at.width == 0 && d.at.height == 0) PagePictureUnits(d.text, &c.at.width, &c.at.height);
      break;
    default:
      break;
  }
  return c;
}

// Flattens the tree in pre-order. Each child's parent is the 1-based position of the control just
// pushed, which is size() right after the push. Example: [A{B,C}, D] becomes A(0), B(1), C(1),
// D(0). Every control therefore comes after its container, and DestroyControl relies on that
// order.
void AddControls(WindowState& w, const std::vector<ControlDef>& defs, int parent) {
  for (const ControlDef& d : defs) {
    w.controls.push_back(FromDef(d, parent));
    AddControls(w, d.children, static_cast<int>(w.controls.size()));
  }
}

// Flattens menus the same pre-order way, with 1-based parent positions into out. An item counts as
// a submenu exactly when its definition has items.
void AddMenus(std::vector<MenuSnapshot>& out, const std::vector<MenuDef>& defs, int parent) {
  for (const MenuDef& d : defs) {
    MenuSnapshot m;
    m.field = d.field;
    m.parent = parent;
    m.text = d.text;
    m.status = d.status;
    m.hotkey = d.hotkey;
    m.action = d.action;
    m.separator = d.separator;
    m.submenu = !d.items.empty();
    m.window_list = d.window_list;
    out.push_back(m);
    AddMenus(out, d.items, static_cast<int>(out.size()));
  }
}

// The radio buttons of option group `option` (an index into w.controls), in order.
std::vector<const ControlState*> Radios(const WindowState& w, size_t option) {
  std::vector<const ControlState*> out;
  for (const ControlState& c : w.controls) {
    // option is a 0-based index while parent links are 1-based, hence the +1. Only direct kRadio
    // children are taken, in definition order.
    if (c.parent == static_cast<int>(option) + 1 && c.kind == ControlKind::kRadio)
      out.push_back(&c);
  }
  return out;
}

// c must be an element of w.controls; the pointer difference gives its 0-based index.
size_t IndexOf(const WindowState& w, const ControlState& c) {
  return static_cast<size_t>(&c - w.controls.data());
}

}  // namespace

// A control takes focus only if it has a positive field number, is neither disabled nor hidden,
// and no ancestor is either. The walk follows the 1-based parent links up to 0, and then the
// display-only kinds are ruled out.
bool Focusable(const WindowState& w, const ControlState& c) {
  if (c.field <= 0 || c.disabled || c.hidden) return false;
  for (int p = c.parent; p > 0; p = w.controls[p - 1].parent) {
    const ControlState& parent = w.controls[p - 1];
    if (parent.disabled || parent.hidden) return false;
  }
  switch (c.kind) {
    case ControlKind::kPrompt:
    case ControlKind::kString:
    case ControlKind::kGroup:
    case ControlKind::kImage:
    case ControlKind::kLine:
    case ControlKind::kBox:
    case ControlKind::kEllipse:
    case ControlKind::kProgress:
    case ControlKind::kTab:
    case ControlKind::kToolBar:
      return false;
    default:
      return true;
  }
}

std::string RadioText(const WindowState& w, const ControlState& option, int n) {
  std::vector<const ControlState*> radios = Radios(w, IndexOf(w, option));
  // n is 1-based; out of range, including 0, gives an empty string.
  if (n < 1 || n > static_cast<int>(radios.size())) return {};
  return StripMnemonic(radios[n - 1]->text);
}

// Turns a use variable's raw value into the control's value. A check gives "1" only when raw
// matches true_value after trimming trailing spaces. An option gives the 1-based position of the
// radio whose text, without mnemonics, equals raw; for example, radios "&Low", "&High" with raw
// "High  " give "2", and no match gives "0". Sheets and progress bars keep their current value
// when raw is not a number.
std::string DisplayValue(const ControlState& c, const WindowState& w, const std::string& raw) {
  switch (c.kind) {
    case ControlKind::kCheck:
      return TrimRight(raw) == TrimRight(c.true_value) ? "1" : "0";
    case ControlKind::kOption: {
      std::vector<const ControlState*> radios = Radios(w, IndexOf(w, c));
      std::string want = TrimRight(raw);
      for (size_t i = 0; i < radios.size(); ++i) {
        if (StripMnemonic(radios[i]->text) == want) return std::to_string(i + 1);
      }
      return "0";
    }
    case ControlKind::kText:
      return TrimRight(raw);
    case ControlKind::kSheet:
    case ControlKind::kProgress: {
      std::optional<double> v = ui::ParseNumber(raw);
      return v ? ui::NumberText(*v) : c.value;
    }
    default:
      return FormatPicture(raw, c.picture);
  }
}

// An unbound control is left untouched. shown_raw records the exact variable text behind the
// displayed value.
void ShowVariable(ControlState& c, const WindowState& w) {
  if (!c.variable.bound()) return;
  std::string raw = c.variable.Get();
  c.value = DisplayValue(c, w, raw);
  c.shown_raw = raw;
  c.shown = true;
}

// Returns the first focusable control in flattened, definition pre-order, or 0 when no control can
// take focus.
int FirstFocusable(const WindowState& w) {
  for (const ControlState& c : w.controls) {
    if (Focusable(w, c)) return c.field;
  }
  return 0;
}

// The fields a Select(0) pass validates, in field order as defined.
std::vector<int> InputFields(const WindowState& w) {
  std::vector<int> out;
  for (const ControlState& c : w.controls) {
    if (TakesInput(c.kind) && Focusable(w, c)) out.push_back(c.field);
  }
  return out;
}

// Copies the window-level properties, gives each status zone an empty text, and flattens menus and
// controls. Focus is chosen only after all controls exist.
WindowState BuildWindow(const WindowDef& def) {
  WindowState w;
  w.name = def.name;
  w.kind = def.kind;
  w.caption = def.caption;
  w.font = def.font;
  w.icon = def.icon;
  w.at = def.at;
  // A centred window has no position of its own (0, 0): the backend centres it.
  if (def.centered) w.at.x = w.at.y = 0;
  w.resizable = def.resizable;
  w.maximize_box = def.maximize_box;
  w.system_modal = def.system_modal;
  w.timer = def.timer;
  w.status_zones = def.status_zones;
  w.status_texts.assign(def.status_zones.size(), "");
  w.alerts = def.alerts;
  AddMenus(w.menu, def.menu, 0);
  AddControls(w, def.controls, 0);
  w.focus = FirstFocusable(w);
  return w;
}

// Each control is copied only as its ControlSnapshot part. Strength lines are then recomputed from
// the snapshot's own entry value, so they track the contents as of this call. A strength_of naming
// no control gives an empty text.
void FillSnapshot(const WindowState& w, WindowSnapshot* out) {
  out->id = w.id;
  out->name = w.name;
  out->kind = w.kind;
  out->thread = w.thread;
  out->caption = w.caption;
  out->font = w.font;
  out->icon = w.icon;
  out->at = w.at;
  out->resizable = w.resizable;
  out->maximize_box = w.maximize_box;
  out->maximized = w.maximized;
  out->iconized = w.iconized;
  out->system_modal = w.system_modal;
  out->enabled = w.enabled;
  out->timer = w.timer;
  out->focus = w.focus;
  out->validating = w.validating;
  out->status_texts = w.status_texts;
  out->status_zones = w.status_zones;
  out->menu = w.menu;
  out->controls.clear();
  for (const ControlState& c : w.controls)
    out->controls.push_back(static_cast<const ControlSnapshot&>(c));
  // A strength line shows the estimate for its entry's contents as they are now.
  for (ControlSnapshot& c : out->controls) {
    if (c.strength_of == 0) continue;
    const ControlSnapshot* entry = out->Control(c.strength_of);
    c.value = entry ? PasswordStrengthText(entry->value) : std::string();
  }
}

void PostNotOpen() {
  kv::Post(window_error::kNotOpen);
}

}  // namespace detail

using namespace detail;

// Masked, unrevealed contents show one mask character per character left after trimming trailing
// spaces. For example, "abc   " shows three.
std::string ShownText(const ControlSnapshot& c) {
  if (!c.masked || c.revealed) return c.value;
  return std::string(TrimRight(c.value).size(), kMaskCharacter);
}

// Field 0 never matches, so separators and unnumbered controls cannot be looked up.
const ControlSnapshot* WindowSnapshot::Control(int field) const {
  for (const ControlSnapshot& c : controls) {
    if (c.field == field && field != 0) return &c;
  }
  return nullptr;
}

const MenuSnapshot* WindowSnapshot::MenuItem(int field) const {
  for (const MenuSnapshot& m : menu) {
    if (m.field == field && field != 0) return &m;
  }
  return nullptr;
}

// The ids are gathered under the core lock. A window may close as soon as the lock is released.
std::vector<int> OpenWindowIds() {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  std::vector<int> ids;
  for (const auto& [id, w] : c.windows)
    ids.push_back(id);
  return ids;
}

// Returns false and leaves *out untouched when no open window has that id.
bool Snapshot(int window, WindowSnapshot* out) {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  const WindowState* w = c.Find(window);
  if (!w) return false;
  FillSnapshot(*w, out);
  return true;
}

Window::~Window() {
  // Closes only an open window, so destroying a Window that was never opened posts no 536.
  if (IsOpen()) Close();
}

bool Window::IsOpen() const {
  // id_ 0 means never opened or already closed through this object. A nonzero id may still be
  // stale, hence the lookup.
  if (id_ == 0) return false;
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  return c.Find(id_) != nullptr;
}

bool Window::Open(const std::string& module, const std::string& label) {
  const WindowDef* def = FindWindowDef(module, label);
  // A missing definition always posts 529, whatever kind the definition would have had.
  if (!def) {
    kv::Post(window_error::kWindowFailed);
    return false;
  }
  return Open(*def);
}

// All checks and the insertion happen under c.mu: first 535, then the kind's own rules, as the
// error table lists. Notes gathered inside are flushed only after the lock is released.
bool Window::Open(const WindowDef& def) {
  Core& c = TheCore();
  int me = t_thread;
  assert(me >= 0 && "windows are opened by program threads");
  Notes notes;
  {
    std::lock_guard lock(c.mu);
    if (id_ != 0 && c.Find(id_)) {
      kv::Post(window_error::kAlreadyOpen);
      return false;
    }
    switch (def.kind) {
      case WindowKind::kApplication:
        if (c.frame != 0) {
          kv::Post(window_error::kFrameActive);
          return false;
        }
        if (c.SystemModal()) {
          kv::Post(window_error::kFrameWhileModal);
          return false;
        }
        break;
      case WindowKind::kMdiChild:
        if (c.frame == 0) {
          kv::Post(window_error::kChildWithoutFrame);
          return false;
        }
        if (c.SystemModal()) {
          kv::Post(window_error::kChildWhileModal);
          return false;
        }
        // c.frame is nonzero here and names an entry in c.windows, because Close clears it when
        // the frame goes.
        if (c.windows.at(c.frame).thread == me) {
          kv::Post(window_error::kChildOnFrameThread);
          return false;
        }
        break;
      case WindowKind::kWindow:
      case WindowKind::kReport:
        break;
    }
    WindowState w = BuildWindow(def);
    w.id = c.next_window_id++;
    w.thread = me;
    if (w.kind == WindowKind::kApplication) c.frame = w.id;
    // Reports get no event queue entries. Every other window starts with OpenWindow, followed by
    // CloseWindow when the program is already closing.
    if (w.kind != WindowKind::kReport) {
      w.queue.push_back({EVENT::OpenWindow, 0, 0});
      // A window opened while the program ends is asked to close at once.
      if (c.closing) w.queue.push_back({EVENT::CloseWindow, 0, 0});
    }
    id_ = w.id;
    // Each thread's list keeps its windows in opening order, and CurrentWindow takes the last one.
    c.threads[me].windows.push_back(w.id);
    c.windows.emplace(w.id, std::move(w));
    notes.Add(Change::kWindowOpened, id_);
  }
  notes.Flush();
  return true;
}

// Removes the window from its owning thread's list, releases the frame slot, drops keystrokes
// still queued for it and erases its state. It then wakes every thread waiting on c.cv so they
// re-check. An unknown id posts 536 and leaves id_ unchanged.
void Window::Close() {
  Core& c = TheCore();
  Notes notes;
  {
    std::lock_guard lock(c.mu);
    WindowState* w = c.Find(id_);
    if (!w) {
      kv::Post(window_error::kNotOpen);
      return;
    }
    std::vector<int>& owned = c.threads[w->thread].windows;
    owned.erase(std::remove(owned.begin(), owned.end(), id_), owned.end());
    if (c.frame == id_) c.frame = 0;
    std::erase_if(c.keystrokes, [this](const Keystroke& k) { return k.window == id_; });
    c.windows.erase(id_);
    notes.Add(Change::kWindowClosed, id_);
    c.cv.notify_all();
  }
  // Zeroing id_ makes IsOpen answer false without a lookup.
  id_ = 0;
  notes.Flush();
}

// Binds the variable and shows its value at once. An unknown field is ignored without any error.
void Window::Use(int field, const UseRef& variable) {
  WithWindow(id_, [&](WindowState& w, Notes& notes) {
    ControlState* control = w.Control(field);
    if (!control) return;
    control->variable = variable;
    ShowVariable(*control, w);
    notes.Add(Change::kControl, w.id, field);
  });
}

// Field 0 means every control. A control with a list queue is refilled from it, and one with a
// bound variable is reshown. A control that has both gets two notes.
void Window::Display(int field) {
  WithWindow(id_, [&](WindowState& w, Notes& notes) {
    for (ControlState& control : w.controls) {
      if (field != 0 && control.field != field) continue;
      if (control.queue) {
        FillListRows(control);
        notes.Add(Change::kControl, w.id, control.field);
      }
      if (!control.variable.bound()) continue;
      ShowVariable(control, w);
      notes.Add(Change::kControl, w.id, control.field);
    }
  });
}

void Window::Select(int field) {
  WithWindow(id_, [&](WindowState& w, Notes& notes) {
    Core& c = TheCore();
    if (c.ModalOver(w)) {
      kv::Post(window_error::kOperationWhileModal);
      return;
    }
    // Field 0 starts a validation pass over the focusable input fields from the first one, and
    // waiting threads are woken to run it.
    if (field == 0) {
      w.validating = true;
      w.validate_fields = InputFields(w);
      w.validate_next = 0;
      c.cv.notify_all();
      return;
    }
    // This is cleared before the lookup, so even an unknown field ends a pass in progress.
    w.validating = false;  // selecting a field ends a validation pass
    ControlState* control = w.Control(field);
    if (!control) return;
    // Selecting a tab brings its sheet to that tab; a control on a tab brings its tab.
    for (ControlState* p = control; p && p->parent > 0;) {
      ControlState& parent = w.controls[p->parent - 1];
      if (p->kind == ControlKind::kTab && parent.kind == ControlKind::kSheet) {
        int n = 0;
        for (const ControlState& t : w.controls) {
          if (t.parent == p->parent && t.kind == ControlKind::kTab) {
            ++n;
            if (&t == p) break;
          }
        }
        parent.value = std::to_string(n);
        notes.Add(Change::kControl, w.id, parent.field);
      }
      p = &parent;
    }
    // Focus moves even to a control that Focusable would reject.
    w.focus = field;
    notes.Add(Change::kFocus, w.id, field);
  });
}

// The typed value is stored first. If the control is bound, it is deformatted through the picture
// and written to the variable; on success the control is reshown from the variable, which
// normalises the displayed text. A failed deformat or Set leaves the typed text shown and the
// variable unchanged.
void Window::Change(int field, const std::string& value) {
  WithWindow(id_, [&](WindowState& w, Notes& notes) {
    if (TheCore().ModalOver(w)) {
      kv::Post(window_error::kOperationWhileModal);
      return;
    }
    ControlState* control = w.Control(field);
    if (!control) return;
    control->value = value;
    if (control->variable.bound()) {
      std::optional<std::string> raw = DeformatPicture(value, control->picture);
      if (raw && control->variable.Set(*raw)) ShowVariable(*control, w);
    }
    notes.Add(Change::kControl, w.id, field);
  });
}

void Window::Alert(int keycode) {
  Alert(0, keycode);
}

// Field 0 targets the window's own alerts. A key code already alerted is not added twice, an
// unknown field is ignored, and no change note is raised.
void Window::Alert(int field, int keycode) {
  WithWindow(id_, [&](WindowState& w, Notes&) {
    std::vector<int>* alerts = &w.alerts;
    if (field != 0) {
      ControlState* control = w.Control(field);
      if (!control) return;
      alerts = &control->alerts;
    }
    if (std::find(alerts->begin(), alerts->end(), keycode) == alerts->end())
      alerts->push_back(keycode);
  });
}

// Field 0 clears the window's alerts; an unknown field is ignored.
void Window::ClearAlerts(int field) {
  WithWindow(id_, [&](WindowState& w, Notes&) {
    if (field == 0) {
      w.alerts.clear();
    } else if (ControlState* control = w.Control(field)) {
      control->alerts.clear();
    }
  });
}

// Rebuilds the rows from the bound queue through a ListModel. Per-column looks are collected only
// when the format has any, reserving rows times columns. The queue's change count, generation and
// row count are recorded so that ListRowsChanged can detect later edits.
void detail::FillListRows(ControlState& c) {
  if (!c.queue) return;
  ListModel model;
  model.SetQueue(c.queue);
  model.SetFormat(c.format);
  const int n = model.Rows();
  const bool looks = model.HasLooks();
  c.items.clear();
  c.items.reserve(static_cast<size_t>(n));
  c.looks.clear();
  if (looks) c.looks.reserve(static_cast<size_t>(n) * model.format().columns.size());
  for (int row = 1; row <= n; ++row)
    c.items.push_back(model.RowText(row, looks ? &c.looks : nullptr));
  c.queue_changes = QueueChanges(*c.queue);
  c.queue_generation = QueueGeneration(*c.queue);
  c.queue_rows = n;
  // Keeps the selection within range. Example: with 3 rows, selection 5 becomes 3, and 0 becomes
  // 1. With no rows the selection ends at 0.
  if (c.selected > n) c.selected = n;
  if (c.selected == 0 && n > 0) c.selected = 1;
}

// A control without a queue never reports a change; otherwise any of the three recorded counters
// differing counts as one.
bool detail::ListRowsChanged(const ControlState& c) {
  return c.queue &&
         (QueueChanges(*c.queue) != c.queue_changes ||
          QueueGeneration(*c.queue) != c.queue_generation || QueueRows(*c.queue) != c.queue_rows);
}

void Window::UseQueue(int field, QueueDecl* queue) {
  WithWindow(id_, [&](WindowState& w, Notes& notes) {
    ControlState* control = w.Control(field);
    // Only list controls accept a queue; passing nullptr unbinds it without touching the current
    // rows.
    if (!control || control->kind != ControlKind::kList) return;
    control->queue = queue;
    control->queue_rows = -1;
    if (queue) FillListRows(*control);
    notes.Add(Change::kControl, w.id, field);
  });
}

// Replaces the rows directly and drops any per-column looks. The selection is clamped the same way
// FillListRows clamps it.
void Window::SetRows(int field, const std::vector<std::string>& rows) {
  WithWindow(id_, [&](WindowState& w, Notes& notes) {
    ControlState* control = w.Control(field);
    if (!control) return;
    control->items = rows;
    control->looks.clear();
    int n = static_cast<int>(rows.size());
    if (control->selected > n) control->selected = n;
    if (control->selected == 0 && n > 0) control->selected = 1;
    notes.Add(Change::kControl, w.id, field);
  });
}

// A positive field already in use, or an unknown parent field, makes the call return false. A
// field of 0 is always accepted.
bool Window::CreateControl(const ControlDef& def, int parent_field) {
  bool created = false;
  WithWindow(id_, [&](WindowState& w, Notes& notes) {
    if (TheCore().ModalOver(w)) {
      kv::Post(window_error::kControlWhileModal);
      return;
    }
    if (def.field != 0 && w.Control(def.field)) return;
    int parent = 0;
    if (parent_field != 0) {
      ControlState* p = w.Control(parent_field);
      if (!p) return;
      // parent is the container's 1-based position, the form that parent links use.
      parent = static_cast<int>(p - w.controls.data()) + 1;
    }
    // The new control and its subtree go to the end of the list.
    WindowState built;
    // The subtree is flattened into a scratch window, so its links start at 1, and is then shifted
    // by the current control count. Example: with 5 controls, a group holding two radios has links
    // 0,1,1; the radios become 6,6, pointing at the group, which lands at position 6.
    built.controls.push_back(FromDef(def, 0));
    AddControls(built, def.children, 1);
    for (ControlState& k : built.controls) {
      // The root is skipped because its link is set to the real container below, not shifted.
      if (&k == &built.controls.front()) continue;
      k.parent += static_cast<int>(w.controls.size());
    }
    built.controls.front().parent = parent;
    for (ControlState& k : built.controls)
      w.controls.push_back(std::move(k));
    notes.Add(Change::kControlCreated, w.id, def.field);
    created = true;
  });
  return created;
}

// A single forward pass finds the whole subtree, because every control follows its container in
// the vector, both after pre-order flattening and after CreateControl appends. A control is gone
// when its parent is gone.
void Window::DestroyControl(int field) {
  WithWindow(id_, [&](WindowState& w, Notes& notes) {
    ControlState* control = w.Control(field);
    if (!control) return;
    // Remove the control and its subtree, then renumber the parent links.
    size_t index = static_cast<size_t>(control - w.controls.data());
    std::vector<bool> gone(w.controls.size(), false);
    gone[index] = true;
    for (size_t i = index + 1; i < w.controls.size(); ++i) {
      int p = w.controls[i].parent;
      if (p > 0 && gone[p - 1]) gone[i] = true;
    }
    // new_index maps old 1-based positions to new ones. A kept control's parent is always kept as
    // well, so remapping never yields 0 for a real parent.
    std::vector<int> new_index(w.controls.size(), 0);
    std::vector<ControlState> kept;
    for (size_t i = 0; i < w.controls.size(); ++i) {
      if (gone[i]) continue;
      new_index[i] = static_cast<int>(kept.size()) + 1;
      kept.push_back(std::move(w.controls[i]));
    }
    for (ControlState& k : kept) {
      if (k.parent > 0) k.parent = new_index[k.parent - 1];
    }
    w.controls = std::move(kept);
    // Focus on the destroyed control falls back to the first focusable one left, or 0.
    if (w.focus == field) w.focus = FirstFocusable(w);
    notes.Add(Change::kControlDestroyed, w.id, field);
  });
}

// Returns the calling thread's most recently opened window that is still open. Non-program threads
// and threads without a window get 0.
int CurrentWindow() {
  Core& c = TheCore();
  if (t_thread < 0) return 0;
  std::lock_guard lock(c.mu);
  const std::vector<int>& w = c.threads[t_thread].windows;
  return w.empty() ? 0 : w.back();
}

// Returns the focus field of the calling thread's current window, or 0 when it has no window.
int FocusField() {
  Core& c = TheCore();
  if (t_thread < 0) return 0;
  std::lock_guard lock(c.mu);
  const std::vector<int>& ws = c.threads[t_thread].windows;
  if (ws.empty()) return 0;
  const WindowState* w = c.Find(ws.back());
  return w ? w->focus : 0;
}

}  // namespace kv
