// Reading and writing numbered properties of windows (field 0), controls (field > 0) and
// menu items (field < 0). Values travel as text; the value-stack forms push and pop them.
// An unknown property or field reads "" and ignores writes.
#include "ui/properties.h"

#include <algorithm>

#include "runtime/errors.h"
#include "runtime/text_trim.h"
#include "runtime/value_stack.h"
#include "ui/core.h"
#include "ui/window.h"
#include "ui/window_errors.h"

namespace kv {
namespace detail {
namespace {

// A list's icon list holds at most this many pictures.
constexpr int kMaxListIcons = 1000;

// Writes a truth value as "1" or "0", which Truth and Int both read back correctly.
std::string Bool(bool b) {
  return b ? "1" : "0";
}

// A numeric value is true when it is nonzero, so "0" and "0.0" are false. Any other text is true
// when TrimRight leaves something, so "abc" is true and "" is false.
bool Truth(const std::string& v) {
  std::optional<double> n = ui::ParseNumber(v);
  return n ? *n != 0 : !TrimRight(v).empty();
}

// Text that parses as a number is cut toward zero by the cast, so "3.9" gives 3 and "-2.5" gives
// -2. Text that does not parse gives 0.
int Int(const std::string& v) {
  std::optional<double> n = ui::ParseNumber(v);
  return n ? static_cast<int>(*n) : 0;
}

// Puts '|' only between items, never at the ends, so an empty vector gives "" and one item gives
// that item alone.
std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += '|';
    out += items[i];
  }
  return out;
}

// Reverses Join, except that empty text gives no items rather than one empty item. "a||b" gives
// three items with an empty middle, and "a|" gives "a" and "".
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    // On the last piece bar is npos, so bar - start is a huge count and substr takes the rest of
    // the text.
    out.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

std::string GetWindow(const WindowState& w, int prop, int index) {
  switch (prop) {
    case PROP::X:
      return std::to_string(w.at.x);
    case PROP::Y:
      return std::to_string(w.at.y);
    case PROP::Width:
      return std::to_string(w.at.width);
    case PROP::Height:
      return std::to_string(w.at.height);
    case PROP::Resize:
      return Bool(w.resizable);
    case PROP::Iconize:
      return Bool(w.iconized);
    case PROP::Maximize:
      return Bool(w.maximized);
    case PROP::Handle:
      return std::to_string(w.id);
    case PROP::AcceptAll:
      return Bool(w.validating);
    case PROP::Text:
      return w.caption;
    case PROP::Disable:
      return Bool(!w.enabled);
    case PROP::Timer:
      return std::to_string(w.timer);
    case PROP::StatusText:
      // Status zones are 1-based; index 0, a negative index or one past the last zone reads "".
      if (index >= 1 && index <= static_cast<int>(w.status_texts.size()))
        return w.status_texts[index - 1];
      return {};
    default:
      return {};
  }
}

// Returns the kind of change to report, or false when nothing changed.
bool SetWindow(WindowState& w, int prop, const std::string& v, int index) {
  switch (prop) {
    case PROP::X:
      w.at.x = Int(v);
      return true;
    case PROP::Y:
      w.at.y = Int(v);
      return true;
    case PROP::Width:
      w.at.width = Int(v);
      return true;
    case PROP::Height:
      w.at.height = Int(v);
      return true;
    case PROP::Resize:
      w.resizable = Truth(v);
      return true;
    case PROP::Iconize:
      w.iconized = Truth(v);
      // Minimized and maximized exclude each other: setting one true clears the other, while
      // setting one false leaves the other as it is.
      if (w.iconized) w.maximized = false;
      return true;
    case PROP::Maximize:
      w.maximized = Truth(v);
      if (w.maximized) w.iconized = false;
      return true;
    case PROP::Text:
      w.caption = v;
      return true;
    case PROP::Disable:
      w.enabled = !Truth(v);
      return true;
    case PROP::Timer:
      // A negative timer is stored as 0, which turns the timer off.
      w.timer = Int(v) < 0 ? 0 : Int(v);
      return true;
    case PROP::StatusText:
      // An index below 1 writes zone 1. An index past the end grows status_texts with empty texts
      // and pads status_zones with -1, so there are never fewer zones than texts. For example,
      // with two texts, index 5 leaves five texts and at least five zones.
      if (index < 1) index = 1;
      if (index > static_cast<int>(w.status_texts.size())) {
        w.status_texts.resize(index);
        if (w.status_zones.size() < w.status_texts.size())
          w.status_zones.resize(w.status_texts.size(), -1);
      }
      w.status_texts[index - 1] = v;
      return true;
    default:
      return false;
  }
}

std::string GetControl(const ControlState& c, int prop, int index) {
  switch (prop) {
    case PROP::X:
      return std::to_string(c.at.x);
    case PROP::Y:
      return std::to_string(c.at.y);
    case PROP::Width:
      return std::to_string(c.at.width);
    case PROP::Height:
      return std::to_string(c.at.height);
    case PROP::Selected:
      // A list reports its selected row; any other control reports its value as a whole number.
      return std::to_string(c.kind == ControlKind::kList ? c.selected : Int(c.value));
    case PROP::Handle:
      return std::to_string(c.field);
    case PROP::Text:
      return c.text;
    case PROP::Disable:
      return Bool(c.disabled);
    case PROP::Hide:
      return Bool(c.hidden);
    case PROP::RangeLow:
      return std::to_string(c.range_low);
    case PROP::RangeHigh:
      return std::to_string(c.range_high);
    case PROP::ChoiceTab:
      return std::to_string(Int(c.value));
    case PROP::StatusText:
      return c.status;
    case PROP::Tip:
      return c.tip;
    case PROP::Picture:
      return c.picture;
    case PROP::Format:
      return c.format;
    case PROP::Thumb:
      return std::to_string(c.thumb);
    case PROP::ScreenText:
      return c.value;
    case PROP::Items:
      return Join(c.items);
    case PROP::IconList:
      // Index 0 reads the whole icon list joined with '|'. A negative index or one past the end
      // reads "".
      if (index == 0) return Join(c.icons);
      return index > 0 && index <= static_cast<int>(c.icons.size()) ? c.icons[index - 1] : "";
    case PROP::ReadOnly:
      return Bool(c.read_only);
    default:
      return {};
  }
}

bool SetControl(ControlState& c, int prop, const std::string& v, int index) {
  switch (prop) {
    case PROP::X:
      c.at.x = Int(v);
      return true;
    case PROP::Y:
      c.at.y = Int(v);
      return true;
    case PROP::Width:
      c.at.width = Int(v);
      return true;
    case PROP::Height:
      c.at.height = Int(v);
      return true;
    case PROP::Selected:
      // The rows are refilled first when they have changed, so the clamp uses the current row
      // count. With 10 rows, "12" selects 10 and "-3" selects 0. Other controls store the whole
      // number as text, so "2.7" is stored as "2".
      if (c.kind == ControlKind::kList) {
        if (ListRowsChanged(c)) FillListRows(c);
        int n = Int(v);
        int rows = static_cast<int>(c.items.size());
        c.selected = n < 0 ? 0 : (n > rows ? rows : n);
      } else {
        c.value = std::to_string(Int(v));
      }
      return true;
    case PROP::Text:
      c.text = v;
      return true;
    case PROP::Disable:
      c.disabled = Truth(v);
      return true;
    case PROP::Hide:
      c.hidden = Truth(v);
      return true;
    case PROP::RangeLow:
      c.range_low = Int(v);
      return true;
    case PROP::RangeHigh:
      c.range_high = Int(v);
      return true;
    case PROP::ChoiceTab:
      c.value = std::to_string(Int(v));
      return true;
    case PROP::StatusText:
      c.status = v;
      return true;
    case PROP::Tip:
      c.tip = v;
      return true;
    case PROP::Picture:
      c.picture = v;
      return true;
    case PROP::Format:
      c.format = v;
      if (c.queue) FillListRows(c);
      return true;
    case PROP::Thumb:
      // The thumb is kept in 0..100, so 150 is stored as 100.
      c.thumb = std::clamp(Int(v), 0, 100);
      return true;
    case PROP::Items:
      // The rows are replaced wholesale; "" leaves the control with no items.
      c.items = Split(v);
      return true;
    case PROP::IconList:
      // Icons apply only to lists and to indexes 0..kMaxListIcons. Anything else returns false, so
      // no change is noted. A whole list is cut to kMaxListIcons entries. One index grows the list
      // with empty names up to that index: with 3 icons, index 7 leaves 7 entries, of which
      // entries 4 to 6 are empty.
      if (c.kind != ControlKind::kList || index < 0 || index > kMaxListIcons) return false;
      if (index == 0) {
        c.icons = Split(v);
        if (static_cast<int>(c.icons.size()) > kMaxListIcons) c.icons.resize(kMaxListIcons);
      } else {
        if (static_cast<int>(c.icons.size()) < index) c.icons.resize(index);
        c.icons[index - 1] = v;
      }
      return true;
    case PROP::ReadOnly:
      c.read_only = Truth(v);
      return true;
    default:
      return false;
  }
}

// A menu item keeps an enabled flag, so Disable reads as its inverse; properties it lacks read "".
std::string GetMenu(const MenuSnapshot& m, int prop) {
  switch (prop) {
    case PROP::Text:
      return m.text;
    case PROP::Disable:
      return Bool(!m.enabled);
    case PROP::Checked:
      return Bool(m.checked);
    case PROP::StatusText:
      return m.status;
    case PROP::Handle:
      return std::to_string(m.field);
    default:
      return {};
  }
}

bool SetMenu(MenuSnapshot& m, int prop, const std::string& v) {
  switch (prop) {
    case PROP::Text:
      m.text = v;
      return true;
    case PROP::Disable:
      m.enabled = !Truth(v);
      return true;
    case PROP::Checked:
      m.checked = Truth(v);
      return true;
    case PROP::StatusText:
      m.status = v;
      return true;
    default:
      return false;
  }
}

// Gives the last window in the calling thread's list. It gives 0 when the thread has no entry
// (t_thread below 0) or has no windows. Both callers hold c.mu while calling it.
int ThreadWindow() {
  Core& c = TheCore();
  if (t_thread < 0) return 0;
  const std::vector<int>& ws = c.threads[t_thread].windows;
  return ws.empty() ? 0 : ws.back();
}

// Called with c.mu held. A window that cannot be found posts kNotOpen and reads "". For a nonzero
// field the control lookup is tried first, then the menu item; when neither exists the read is "".
std::string GetLocked(int window, int field, int prop, int index) {
  Core& c = TheCore();
  WindowState* w = c.Find(window);
  if (!w) {
    kv::Post(window_error::kNotOpen);
    return {};
  }
  if (field == 0) return GetWindow(*w, prop, index);
  if (const ControlState* control = w->Control(field)) return GetControl(*control, prop, index);
  const MenuSnapshot* m = w->MenuItem(field);
  return m ? GetMenu(*m, prop) : std::string();
}

// Goes through WithWindow, which supplies the window state and the notes to report. While a modal
// window is over this one, it posts kOperationWhileModal and changes nothing. Only a setter that
// returns true adds a note.
void SetUnlocked(int window, int field, int prop, const std::string& value, int index) {
  WithWindow(window, [&](WindowState& w, Notes& notes) {
    if (TheCore().ModalOver(w)) {
      kv::Post(window_error::kOperationWhileModal);
      return;
    }
    if (field == 0) {
      if (SetWindow(w, prop, value, index)) notes.Add(Change::kWindow, window);
    } else if (!w.Control(field)) {
      MenuSnapshot* m = w.MenuItem(field);
      if (m && SetMenu(*m, prop, value)) notes.Add(Change::kMenu, window, field);
    } else if (ControlState* control = w.Control(field)) {
      if (SetControl(*control, prop, value, index)) {
        // When disabling or hiding the focused control leaves it unfocusable, focus moves to
        // FirstFocusable. The focus change is noted before the control change.
        if ((prop == PROP::Disable || prop == PROP::Hide) && w.focus == field &&
            !Focusable(w, *control)) {
          w.focus = FirstFocusable(w);
          notes.Add(Change::kFocus, window, w.focus);
        }
        notes.Add(Change::kControl, window, field);
      }
    }
  });
}

}  // namespace
}  // namespace detail

using namespace detail;

// Takes c.mu only for the lookup; the text returned is a std::string built under the lock.
std::string Window::Get(int field, int prop, int index) const {
  Core& c = TheCore();
  std::lock_guard lock(c.mu);
  return GetLocked(id_, field, prop, index);
}

// Parses the way Int does, so an unknown property (read as "") gives 0.
int Window::GetInt(int field, int prop, int index) const {
  std::optional<double> n = ui::ParseNumber(Get(field, prop, index));
  return n ? static_cast<int>(*n) : 0;
}

// Takes no lock here; the write goes through SetUnlocked and its WithWindow.
void Window::Set(int field, int prop, const std::string& value, int index) {
  SetUnlocked(id_, field, prop, value, index);
}

void Window::Set(int field, int prop, int value, int index) {
  SetUnlocked(id_, field, prop, std::to_string(value), index);
}

// The window is the calling thread's last window. The value is read under c.mu, and the lock is
// released before the value is pushed.
void PushProperty(int field, int prop, int index) {
  Core& c = TheCore();
  std::string value;
  {
    std::lock_guard lock(c.mu);
    value = GetLocked(ThreadWindow(), field, prop, index);
  }
  PushString(value);
}

// The value is popped before anything else, so it leaves the stack even when the write is refused.
// The window is found under c.mu, and the lock is released before SetUnlocked runs.
void PopProperty(int field, int prop, int index) {
  std::string value = PopString();
  int window;
  {
    std::lock_guard lock(TheCore().mu);
    window = ThreadWindow();
  }
  SetUnlocked(window, field, prop, value, index);
}

}  // namespace kv
