// List-box format strings: the text that says how a list shows its queue's fields as
// columns, parsed into one column record per column.
//
//   format  := item*            item := column | '[' column* ']' ['(' width ')'] groupmod*
//   column  := [width] justification ['(' indent ')'] modifier*
//   justification: one character, always consumed: L R C D (any other: left)
//   modifier: '/' new line in the row | '@' picture '@' | '#' field '#' | '*' colours |
//             I icon | T ['(' options ')'] tree | '?' special column | M resizable |
//             F fixed | S ['(' width ')'] scrolling | H '(' n ')' | '|' right border |
//             '_' underline | '~' header '~' [L|R|C|D ['(' indent ')']]
//   groupmod: M F S H | _ and '~' header '~'
//
// Parsing never fails: a character no rule takes ends the column and the next column's
// width is read from there; an unterminated header or picture runs to the end.
//
// Fields are numbered from 1 in queue order: a column without '#n#' takes the field after
// the previous column's last one; a column uses one field for its value, then four for
// colours ('*': foreground, background, selected foreground, selected background), one
// for its icon and one for its tree level, in that order.
//
// Widths and indents are dialog units (a quarter of the font's average character width)
// and are converted to pixels by the list's font when parsing. Each column remembers where
// its width is written in the text, so a width the person changes is written back into
// the format with nothing else touched (SetColumnWidth).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/picture.h"

namespace kv {

enum class Justify { kLeft, kRight, kCenter, kDecimal };

// The list's font, measured by the backend (pixels).
struct ListFontMetrics {
  int char_width = 6;  // average character width
  int line_height = 16;
};

struct ListColumn {
  int field = 0;  // queue field of the value
  int left = 0;   // pixels from the row's start
  int width = 0;  // pixels; 0 when the column has no width of its own
  int right() const { return left + width; }
  int line = 0;  // line inside the row (0 = first); '/' starts the next
  int width_units = 0;
  bool has_width = false;
  Justify justify = Justify::kLeft;
  int indent = 0;  // pixels
  Justify header_justify = Justify::kLeft;
  int header_indent = 0;
  std::vector<std::string> header;  // header lines; empty when no header
  std::string picture_text;         // without the '@'s
  std::optional<Picture> picture;   // compiled; empty when none or invalid
  int display_length = 0;           // characters the picture shows
  bool resizable = false, fixed = false, scrolling = false, right_border = false;
  bool underline = false, header_flag = false, last_on_line = false;
  bool colours = false, icon = false, tree = false, special = false;
  int scroll_width = 0;                 // pixels (scrolling columns)
  std::string tree_options;             // the letters given: L 1 R B I
  int colour_fields[4] = {0, 0, 0, 0};  // fg, bg, selected fg, selected bg
  int icon_field = 0, tree_field = 0;
  int group = -1;  // index into ListFormat::groups, -1 when none
  // Where the width digits are written in the format text (length 0: none written).
  std::size_t width_at = 0, width_length = 0;
};

struct ListGroup {
  int first = 0, last = -1;  // column indexes
  int width = 0;             // pixels (0: the columns' own)
  int width_units = 0;
  std::vector<std::string> header;
  Justify header_justify = Justify::kLeft;
  int header_indent = 0;
  bool resizable = false, fixed = false, scrolling = false, right_border = false;
  bool underline = false, header_flag = false;
  int scroll_width = 0;  // pixels (scrolling groups)
};

struct ListFormat {
  std::string text;
  std::vector<ListColumn> columns;
  std::vector<ListGroup> groups;
  int special_column = -1;  // index of the '?' column
  // Columns 0 .. fixed_columns-1 stay put while the others scroll across: every column
  // up to the last one marked fixed (itself or through its group).
  int fixed_columns = 0;
  int lines_per_row = 1;  // grows with '/'
  int header_lines = 0;   // the most header lines of any column (plus 1 for group headers)
  int row_height = 0;     // pixels
  int header_height = 0;
  int fields_used = 0;  // the highest queue field any column reads
};

ListFormat ParseListFormat(std::string_view text, const ListFontMetrics& font = {});

// A column's look with its group's modifiers added: a group's M makes each of its columns
// resizable, its '_' underlines them, its '|' draws a border after its last column.
struct ListColumnLook {
  bool resizable = false, right_border = false, underline = false;
};
ListColumnLook ColumnLook(const ListFormat& format, int column);

// Dialog units across to pixels and back, by the font's average character width.
int UnitsToPixels(int units, const ListFontMetrics& font);
int PixelsToUnits(int pixels, const ListFontMetrics& font);

// The format text with column `column`'s width set to `units` dialog units.
std::string SetColumnWidth(const ListFormat& format, int column, int units);

}  // namespace kv
