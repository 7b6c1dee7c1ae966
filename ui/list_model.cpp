// The list model: cells through pictures, the change check, page rows and the list keys.
#include "ui/list_model.h"

#include <algorithm>

#include "ui/events.h"

namespace kv {

void ListModel::SetFormat(std::string_view text, const ListFontMetrics& font) {
  format_ = ParseListFormat(text, font);
  // The remembered row count goes back to -1, so the next Changed() sees a count different from
  // the one remembered and the cells are read again under the new format.
  seen_rows_ = -1;  // the cells change with the format
}

int ListModel::Rows() const {
  return queue_ ? QueueRows(*queue_) : 0;
}

namespace {

std::string WithoutTrailingBlanks(std::string s) {
  // For an all-blank text find_last_not_of gives npos, npos + 1 wraps to 0, and the whole text is
  // erased, leaving "".
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A colour field's value: what a signed or unsigned 32-bit field holds, as unsigned.
uint32_t ColourOf(double v) {
  // The negated test also rejects NaN. A signed -1.0 becomes -1 in 64 bits and then 0xFFFFFFFF,
  // the same as kNoColour.
  if (!(v >= -2147483648.0 && v <= 4294967295.0)) return kNoColour;
  return static_cast<uint32_t>(static_cast<int64_t>(v));
}

// An icon number or tree level; anything out of range reads as 0.
int SmallInt(double v) {
  // NaN fails both comparisons and reads 0; the cast truncates toward zero, so 2.7 reads 2.
  return v >= -1e6 && v <= 1e6 ? static_cast<int>(v) : 0;
}

}  // namespace

ListCell ListModel::Cell(int row, int column) const {
  ListCell cell;
  if (!queue_ || column < 0 || column >= static_cast<int>(format_.columns.size())) return cell;
  const ListColumn& c = format_.columns[column];
  QueueFieldRef value = EntryField(*queue_, row, c.field);
  if (!value.valid()) return cell;
  if (!c.picture) {
    cell.text = WithoutTrailingBlanks(value.Text());
  } else if (c.picture->kind == PictureKind::kString || value.is_string()) {
    cell.text = FormatValue(*c.picture, value.Text());
  } else {
    cell.text = FormatValue(*c.picture, value.Number());
  }
  if (c.colours) {
    cell.colours = true;
    uint32_t* colours[4] = {&cell.foreground, &cell.background, &cell.selected_foreground,
                            &cell.selected_background};
    // Read in the same order Layout numbered colour_fields: foreground, background, selected
    // foreground, selected background.
    for (int i = 0; i < 4; ++i)
      *colours[i] = ColourOf(EntryField(*queue_, row, c.colour_fields[i]).Number());
  }
  if (c.icon) cell.icon = SmallInt(EntryField(*queue_, row, c.icon_field).Number());
  if (c.tree) cell.tree_level = SmallInt(EntryField(*queue_, row, c.tree_field).Number());
  return cell;
}

std::string ListModel::RowText(int row, std::vector<ListCellLook>* looks) const {
  std::string out;
  for (std::size_t i = 0; i < format_.columns.size(); ++i) {
    ListCell cell = Cell(row, static_cast<int>(i));
    if (i > 0) out += '\t';
    out += cell.text;
    // Looks are appended, not cleared, so a reused vector grows by one entry per column on each
    // call.
    if (looks) looks->push_back(cell);
  }
  return out;
}

bool ListModel::HasLooks() const {
  return std::any_of(format_.columns.begin(), format_.columns.end(),
                     [](const ListColumn& c) { return c.colours || c.icon || c.tree; });
}

bool ListModel::Changed() const {
  // With no queue the list always counts as changed.
  return !queue_ || QueueChanges(*queue_) != seen_changes_ ||
         QueueGeneration(*queue_) != seen_generation_ || Rows() != seen_rows_;
}

void ListModel::Seen() {
  seen_changes_ = queue_ ? QueueChanges(*queue_) : 0;
  seen_generation_ = queue_ ? QueueGeneration(*queue_) : 0;
  seen_rows_ = Rows();
}

int ListPageRows(const ListFormat& format, int height_units, const ListFontMetrics& font) {
  // A dialog unit of height is an eighth of a line: 100 units at line height 16 give 200 pixels;
  // less a 16-pixel header that leaves 184, and 184 / 16 = 11 rows. Both the row height and the
  // result are kept at least 1.
  int height = height_units * font.line_height / 8 - format.header_height;
  int row = std::max(format.row_height, 1);
  return std::max(height / row, 1);
}

ListKeyAction ListKey(int keycode, int selected, int first_shown, int last_shown) {
  ListKeyAction a;
  const int key = keycode & 0xFF;
  const int mods = keycode & KEY::ModifierMask;
  if (KEY::Character(keycode) != 0) {
    a.event = EVENT::Locate;
    return a;
  }
  // Only Ctrl alone with Home or End does anything; Ctrl with other keys, and any other modifier
  // set, gives no action.
  if (mods == KEY::Ctrl) {
    if (key == KEY::Home)
      a.event = EVENT::ScrollTop;
    else if (key == KEY::End)
      a.event = EVENT::ScrollBottom;
    return a;
  }
  if (mods != 0) return a;
  switch (key) {
    case KEY::Up:
      if (selected <= first_shown)
        a.event = EVENT::ScrollUp;
      else
        a.select = selected - 1;
      break;
    case KEY::Down:
      if (selected >= last_shown)
        a.event = EVENT::ScrollDown;
      else
        a.select = selected < first_shown ? first_shown : selected + 1;
      break;
    case KEY::PgUp:
      a.event = EVENT::PageUp;
      break;
    case KEY::PgDn:
      a.event = EVENT::PageDown;
      break;
    case KEY::Home:
      // Home and End select nothing when no rows are shown.
      if (last_shown >= first_shown) a.select = first_shown;
      break;
    case KEY::End:
      if (last_shown >= first_shown) a.select = last_shown;
      break;
  }
  return a;
}

}  // namespace kv
