// The list control's model: a queue's entries as rows and the format's columns as cells.
//
// Cells are read straight from the queue's entries (never through its record buffer, so
// the program's buffer and POINTER stay as they were) and shown through the column's
// picture: a string picture of n characters shows n characters, other pictures their
// formatted text; a column without a picture shows the field without trailing blanks.
// The model notices that its queue changed by the queue's change counter and row count.
//
// The keys of a list (ListKey) are the same for every backend: Up and Down move the
// selected row inside the rows shown and ask the program to scroll at the first or last
// row shown; Page Up/Down, Ctrl+Home/End and typed characters go to the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/queue.h"
#include "ui/list_format.h"

namespace kv {

// How a cell is drawn besides its text, from the fields its column's modifiers name.
// Colours are 0x00BBGGRR (red in the low byte); a value with any of the high eight bits
// set (kNoColour, -1 in a signed field) leaves the list's own colour.
struct ListCellLook {
  bool colours = false;
  uint32_t foreground = 0, background = 0, selected_foreground = 0, selected_background = 0;
  int icon = 0;        // the icon's number in the list's icon list; 0 none
  int tree_level = 0;  // the tree-level field as held (see ui/list_tree.h); 0 when none
};
constexpr uint32_t kNoColour = 0xFFFFFFFFu;
inline bool IsColour(uint32_t value) {
  return (value >> 24) == 0;
}

struct ListCell : ListCellLook {
  std::string text;
};

class ListModel {
 public:
  void SetQueue(QueueDecl* queue) { queue_ = queue; }
  QueueDecl* queue() const { return queue_; }
  void SetFormat(std::string_view text, const ListFontMetrics& font = {});
  const ListFormat& format() const { return format_; }

  int Rows() const;
  ListCell Cell(int row, int column) const;  // row 1-based, column 0-based
  // The row's cell texts joined by '\t' (what a backend without columns shows); with
  // `looks`, each cell's look is appended to it too.
  std::string RowText(int row, std::vector<ListCellLook>* looks = nullptr) const;
  // True when some column has colours, an icon or a tree: its cells have looks.
  bool HasLooks() const;

  // True when the queue changed since Seen() was last called.
  bool Changed() const;
  void Seen();

 private:
  QueueDecl* queue_ = nullptr;
  ListFormat format_;
  uint32_t seen_changes_ = 0;
  uint32_t seen_generation_ = 0;
  int seen_rows_ = -1;
};

// Rows that fit in a list `height_units` dialog units high under its header.
int ListPageRows(const ListFormat& format, int height_units, const ListFontMetrics& font);

// What a key on a list does: post `event` to the list, or select row `select`.
struct ListKeyAction {
  int event = 0;   // EVENT:ScrollUp ... EVENT:Locate; 0 none
  int select = 0;  // row to select (1-based), 0 none
};
// `selected` is the selected row, rows shown are first_shown..last_shown (1-based).
// A key that types a character (KEY::Character) gives EVENT:Locate; the procedure reads
// the character from the event's key code.
ListKeyAction ListKey(int keycode, int selected, int first_shown, int last_shown);

}  // namespace kv
