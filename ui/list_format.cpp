// The list format parser: one function per rule of the grammar in list_format.h, over a
// cursor into the text; then a layout pass that numbers fields and places columns.
#include "ui/list_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kv {

namespace {

// Recursive descent over the view `s_` with one cursor `pos_`, writing each column and group into
// `*out_` in the order met. `scroll_units_` is shared state: SharedModifier stores an 'S' width
// there, and Column or Group, which clear it before their modifiers, copy it out at the end. The
// view is not copied, so the text must outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, ListFormat* out) : s_(text), out_(out) {}

  // format := item*
  void Format() {
    while (!AtEnd()) {
      std::size_t before = pos_;
      if (Peek() == '[')
        Group();
      else
        Column(-1);
      if (pos_ == before) ++pos_;  // never stall on a character no rule takes
    }
  }

 private:
  bool AtEnd() const { return pos_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }

  // number := digit*  (0 when none)
  int Number() {
    int n = 0;
    while (!AtEnd() && std::isdigit(static_cast<unsigned char>(Peek()))) {
      // Digits keep being consumed but the value stops growing once it reaches 100000, so a long
      // run cannot overflow: "1234567" reads as 123456 with all seven digits consumed.
      if (n < 100000) n = n * 10 + (Peek() - '0');
      ++pos_;
    }
    return n;
  }

  // '(' number ')', when the next character is '('
  std::optional<int> Parenthesised() {
    if (Peek() != '(') return std::nullopt;
    ++pos_;
    // A missing ')' is tolerated and an empty "()" gives 0, so "(" alone at the end also reads 0.
    int n = Number();
    if (Peek() == ')') ++pos_;
    return n;
  }

  // The text up to `end` (or the end of the format); the closing character is consumed.
  std::string Delimited(char end) {
    std::size_t close = s_.find(end, pos_);
    if (close == std::string_view::npos) close = s_.size();
    std::string text(s_.substr(pos_, close - pos_));
    // The closing character is stepped over only when it was found; an unterminated text leaves
    // the cursor at the end.
    pos_ = close < s_.size() ? close + 1 : close;
    return text;
  }

  static std::optional<Justify> JustifyOf(char c) {
    switch (c) {
      case 'L':
        return Justify::kLeft;
      case 'R':
        return Justify::kRight;
      case 'C':
        return Justify::kCenter;
      case 'D':
        return Justify::kDecimal;
    }
    return std::nullopt;
  }

  // header := '~' text '~' [L|R|C|D ['(' indent ')']]; a line feed starts a new line.
  void Header(std::vector<std::string>* lines, Justify* justify, int* indent) {
    ++pos_;  // '~'
    std::string text = Delimited('~');
    lines->clear();
    std::size_t start = 0;
    for (;;) {
      std::size_t nl = text.find('\n', start);
      // With npos the substring runs to the end, so "a\nb" gives {"a", "b"} and an empty header
      // "~~" still gives one empty line, which counts toward header_lines.
      lines->push_back(text.substr(start, nl == std::string::npos ? nl : nl - start));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    // A justification is taken only right after the closing '~', and an indent only after a
    // justification.
    if (auto j = JustifyOf(Peek())) {
      ++pos_;
      *justify = *j;
      if (auto n = Parenthesised()) *indent = *n;
    }
  }

  // The modifiers a group and a column share; false when `c` is none of them.
  template <typename T>
  bool SharedModifier(char c, T* item, bool* header_seen) {
    // The cases that break share the single step at the end; S, H and '~' consume their own text
    // and return. 'S' alone stores 100 units, "S(40)" stores 40.
    switch (c) {
      case 'M':
      case 'm':
        item->resizable = true;
        break;
      case 'F':
      case 'f':
        item->fixed = true;
        break;
      case 'S':
      case 's':
        ++pos_;
        item->scrolling = true;
        scroll_units_ = Parenthesised().value_or(100);
        return true;
      case 'H':
      case 'h':
        ++pos_;
        item->header_flag = true;
        (void)Parenthesised();  // the number is read and not kept
        return true;
      case '|':
        item->right_border = true;
        break;
      case '_':
        item->underline = true;
        break;
      case '~': {
        std::vector<std::string> lines;
        Justify j = item->header_justify;
        int indent = item->header_indent;
        Header(&lines, &j, &indent);
        // Only the first header is kept; later ones are still parsed so the cursor moves past
        // them.
        if (!*header_seen) {
          *header_seen = true;
          item->header = std::move(lines);
          item->header_justify = j;
          item->header_indent = indent;
        }
        return true;
      }
      default:
        return false;
    }
    ++pos_;
    return true;
  }

  // group := '[' column* ']' ['(' width ')'] groupmod*
  void Group() {
    ++pos_;  // '['
    ListGroup g;
    // The slot is reserved before the columns are parsed so the index the columns record is fixed;
    // the finished group is moved into it at the end.
    int index = static_cast<int>(out_->groups.size());
    out_->groups.push_back({});
    g.first = static_cast<int>(out_->columns.size());
    while (!AtEnd() && Peek() != ']') {
      std::size_t before = pos_;
      Column(index);
      if (pos_ == before) ++pos_;
    }
    if (Peek() == ']') ++pos_;
    // An empty group "[]" gets last = first - 1: with two columns before it, first 2 and last 1.
    g.last = static_cast<int>(out_->columns.size()) - 1;
    g.width_units = Parenthesised().value_or(0);
    bool header_seen = false;
    // Cleared here because the group's own columns also store 'S' widths in the shared field.
    scroll_units_ = 0;
    while (!AtEnd() && SharedModifier(Peek(), &g, &header_seen)) {
    }
    g.scroll_width = g.scrolling ? scroll_units_ : 0;
    out_->groups[index] = std::move(g);
  }

  // column := [width] justification ['(' indent ')'] modifier*
  void Column(int group) {
    ListColumn c;
    c.group = group;
    // The position and length of the width digits let SetColumnWidth rewrite them later. "0L"
    // records one digit yet has_width is false.
    c.width_at = pos_;
    c.width_units = Number();
    c.width_length = pos_ - c.width_at;
    c.has_width = c.width_units > 0;
    // Nothing left and no digits: no column is made, but digits at the very end still make a
    // left-justified column.
    if (AtEnd() && c.width_length == 0) return;
    if (!AtEnd()) {
      // Any character is taken as the justification: "20X" is a left column and the 'X' is gone.
      c.justify = JustifyOf(Peek()).value_or(Justify::kLeft);
      ++pos_;  // always consumed
    }
    // The header starts with the column's justification and indent; a '~' header with its own
    // letter or indent replaces them.
    c.header_justify = c.justify;
    int indent_units = Parenthesised().value_or(0);
    int header_indent_units = indent_units;
    c.header_indent = header_indent_units;
    bool header_seen = false, picture_seen = false, field_seen = false;
    scroll_units_ = 0;
    int field = 0;
    while (!AtEnd()) {
      char ch = Peek();
      // '/' and the one-character flags below fall through to the shared step at the loop's end.
      if (ch == '/') {
        c.last_on_line = true;
      } else if (ch == '@') {
        ++pos_;
        std::string picture = Delimited('@');
        if (!picture_seen) {
          picture_seen = true;
          c.picture_text = picture;
        }
        continue;
      } else if (ch == '#') {
        ++pos_;
        int n = Number();
        if (Peek() == '#') ++pos_;
        // Only the first positive '#n#' is kept; "#0#" leaves the field for the layout pass, and
        // the closing '#' is optional.
        if (!field_seen && n > 0) {
          field_seen = true;
          field = n;
        }
        continue;
      } else if (ch == '*') {
        c.colours = true;
      } else if (ch == 'I' || ch == 'i') {
        c.icon = true;
      } else if (ch == 'T' || ch == 't') {
        ++pos_;
        c.tree = true;
        if (Peek() == '(') {
          ++pos_;
          while (!AtEnd() && Peek() != ')') {
            if (std::string_view("L1RBI").find(Peek()) != std::string_view::npos &&
                c.tree_options.find(Peek()) == std::string::npos)
              c.tree_options += Peek();
            ++pos_;
          }
          if (Peek() == ')') ++pos_;
        }
        continue;
      } else if (ch == '?') {
        c.special = true;
      } else if (SharedModifier(ch, &c, &header_seen)) {
        continue;
      } else {
        // The cursor stays on this character, so the caller starts the next column there: in
        // "20L30R" the '3' ends the first column and begins the width 30.
        break;  // ends the column
      }
      ++pos_;
    }
    c.indent = indent_units;  // still units: converted by the layout pass
    c.scroll_width = c.scrolling ? scroll_units_ : 0;
    c.field = field;  // 0: the next in sequence, numbered by the layout pass
    out_->columns.push_back(std::move(c));
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  ListFormat* out_;
  int scroll_units_ = 0;
};

// Numbers the fields, converts units to pixels and places the columns in their lines.
void Layout(ListFormat* f, const ListFontMetrics& font) {
  int next_field = 1, left = 0, line = 0;
  for (std::size_t i = 0; i < f->columns.size(); ++i) {
    ListColumn& c = f->columns[i];
    // Example: a first column "L*" takes field 1 and colours 2..5, so the next column gets 6; a
    // column with "#10#" moves the sequence on to 11 for the columns after it.
    if (c.field == 0) c.field = next_field;
    int last = c.field;
    if (c.colours)
      for (int& colour : c.colour_fields)
        colour = ++last;
    if (c.icon) c.icon_field = ++last;
    if (c.tree) c.tree_field = ++last;
    next_field = last + 1;
    f->fields_used = std::max(f->fields_used, last);

    if (c.picture_text.size() > 0) {
      c.picture = CompilePicture(c.picture_text);
      // display_length stays 0 when the picture does not compile.
      if (c.picture) c.display_length = c.picture->length;
    }
    c.indent = UnitsToPixels(c.indent, font);
    c.header_indent = UnitsToPixels(c.header_indent, font);
    c.scroll_width = UnitsToPixels(c.scroll_width, font);
    c.width = UnitsToPixels(c.width_units, font);
    // `left` adds up the widths of the columns on the current line and goes back to 0 on each new
    // line.
    c.left = left;
    c.line = line;
    left += c.width;
    // The first '?' column wins; later ones are ignored.
    if (c.special && f->special_column < 0) f->special_column = static_cast<int>(i);
    f->header_lines = std::max(f->header_lines, static_cast<int>(c.header.size()));
    if (c.last_on_line && i + 1 < f->columns.size()) {
      left = 0;
      ++line;
    }
  }
  for (std::size_t i = 0; i < f->columns.size(); ++i) {
    const ListColumn& c = f->columns[i];
    // Ends as one past the last fixed column: a fixed column at index 2 gives 3, so columns 0..2
    // stay put.
    if (c.fixed || (c.group >= 0 && f->groups[c.group].fixed))
      f->fixed_columns = static_cast<int>(i) + 1;
  }
  bool group_headers = false;
  for (ListGroup& g : f->groups) {
    g.width = UnitsToPixels(g.width_units, font);
    g.header_indent = UnitsToPixels(g.header_indent, font);
    g.scroll_width = UnitsToPixels(g.scroll_width, font);
    group_headers = group_headers || !g.header.empty();
  }
  // Group headers add a single line in all, however many groups have one.
  f->header_lines += group_headers ? 1 : 0;
  f->lines_per_row = line + 1;
  f->row_height = f->lines_per_row * font.line_height;
  f->header_height = f->header_lines * font.line_height;
}

}  // namespace

ListColumnLook ColumnLook(const ListFormat& format, int column) {
  ListColumnLook look;
  if (column < 0 || column >= static_cast<int>(format.columns.size())) return look;
  const ListColumn& c = format.columns[column];
  // A column out of range returns all flags false.
  look = {c.resizable, c.right_border, c.underline};
  if (c.group >= 0) {
    const ListGroup& g = format.groups[c.group];
    look.resizable = look.resizable || g.resizable;
    look.underline = look.underline || g.underline;
    // A group's border is drawn only after the group's last column.
    look.right_border = look.right_border || (g.right_border && column == g.last);
  }
  return look;
}

int UnitsToPixels(int units, const ListFontMetrics& font) {
  // Adding 2 rounds to the nearest pixel: with char_width 6, 40 units give (240 + 2) / 4 = 60.
  return (units * font.char_width + 2) / 4;
}

int PixelsToUnits(int pixels, const ListFontMetrics& font) {
  // Rounds to the nearest unit and gives 0 for a zero width instead of dividing by it: 60 pixels
  // at width 6 give (240 + 3) / 6 = 40.
  return font.char_width > 0 ? (pixels * 4 + font.char_width / 2) / font.char_width : 0;
}

ListFormat ParseListFormat(std::string_view text, const ListFontMetrics& font) {
  ListFormat f;
  // The copy holds the same characters the parser reads, so each column's width_at offset indexes
  // f.text.
  f.text = std::string(text);
  Parser(text, &f).Format();
  Layout(&f, font);
  return f;
}

std::string SetColumnWidth(const ListFormat& format, int column, int units) {
  if (column < 0 || column >= static_cast<int>(format.columns.size())) return format.text;
  const ListColumn& c = format.columns[column];
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", std::max(units, 1));
  std::string text = format.text;
  // Only the digits are replaced, or new ones inserted before the justification when none were
  // written: "20L30R" with column 1 set to 45 gives "20L45R", and "L" becomes "45L". Units below 1
  // are written as 1.
  text.replace(c.width_at, c.width_length, digits);
  return text;
}

}  // namespace kv
