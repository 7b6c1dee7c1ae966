#include "ui/list_format.h"

#include <gtest/gtest.h>

#include <utility>

namespace kv {
namespace {

// With an average character width of 4 pixels a dialog unit is one pixel, so widths and
// indents read in the units they were written in.
constexpr ListFontMetrics kUnitFont{4, 10};

// One column of a parsed format, as a row of the table below.
struct ColumnCase {
  const char* format;
  int column;
  int field;
  int width;
  Justify justify;
  int indent;
  Justify header_justify;
  int header_indent;
  const char* header;  // header lines joined by '|'
  const char* picture;
  const char* flags;  // letters for the flags set: M F S | _ * I T ? / H
  int columns;        // columns in the whole format
};

std::string Flags(const ListColumn& c) {
  std::string f;
  if (c.resizable) f += 'M';
  if (c.fixed) f += 'F';
  if (c.scrolling) f += 'S';
  if (c.right_border) f += '|';
  if (c.underline) f += '_';
  if (c.colours) f += '*';
  if (c.icon) f += 'I';
  if (c.tree) f += 'T';
  if (c.special) f += '?';
  if (c.last_on_line) f += '/';
  if (c.header_flag) f += 'H';
  return f;
}

std::string Header(const ListColumn& c) {
  std::string h;
  for (std::size_t i = 0; i < c.header.size(); ++i)
    h += (i ? "|" : "") + c.header[i];
  return h;
}

constexpr Justify L = Justify::kLeft, R = Justify::kRight, C = Justify::kCenter,
                  D = Justify::kDecimal;

TEST(ListFormat, ColumnsTable) {
  const ColumnCase cases[] = {
      // The application's formats.
      {"80L(2)|M~Service~@s30@", 0, 1, 80, L, 2, L, 2, "Service", "s30", "M|", 1},
      {"1020L~Tip~@s255@", 0, 1, 1020, L, 0, L, 0, "Tip", "s255", "", 1},
      {"80L(2)|M~Name~@s30@80L(2)|M~URL~@s90@", 1, 2, 80, L, 2, L, 2, "URL", "s90", "M|", 2},
      // Colours take four fields after the value: the next column shows field 6.
      {"50L*~A~@s5@50L~B~@s5@", 1, 6, 50, L, 0, L, 0, "B", "s5", "", 2},
      {"50L*IT~A~@s5@50L~B~@s5@", 1, 8, 50, L, 0, L, 0, "B", "s5", "", 2},
      // A header justification after the closing '~' leaves the data's alone.
      {"60C(3)~Name~R(4)@s20@", 0, 1, 60, C, 3, R, 4, "Name", "s20", "", 1},
      {"60D~N~@n9.2@", 0, 1, 60, D, 0, D, 0, "N", "n9.2", "", 1},
      // Any other justification character is consumed and means left.
      {"40X~A~", 0, 1, 40, L, 0, L, 0, "A", "", "", 1},
      // An explicit field number; the next column continues after it.
      {"30L#4#@s3@30L@s3@", 1, 5, 30, L, 0, L, 0, "", "s3", "", 2},
      // Only the first picture and header count; a line feed starts a header line.
      {"30L@s3@@s9@~One\nTwo~~Three~", 0, 1, 30, L, 0, L, 0, "One|Two", "s3", "", 1},
      // Every flag letter, upper and lower case.
      {"20LmfS(40)_|?I~x~", 0, 1, 20, L, 0, L, 0, "x", "", "MFS|_I?", 1},
      {"20RMFs*iT(L1)H(7)/20L", 0, 1, 20, R, 0, R, 0, "", "", "MFS*IT/H", 2},
      // No width: a column without its own width.
      {"L~A~", 0, 1, 0, L, 0, L, 0, "A", "", "", 1},
      // Unterminated header and picture run to the end.
      {"10L~Head", 0, 1, 10, L, 0, L, 0, "Head", "", "", 1},
      {"10L@s12", 0, 1, 10, L, 0, L, 0, "", "s12", "", 1},
      // A character no modifier takes ends the column; the next reads its width there.
      {"10LQ20R", 2, 3, 20, R, 0, R, 0, "", "", "", 3},
      {"10L=R", 2, 3, 0, R, 0, R, 0, "", "", "", 3},
  };
  for (const ColumnCase& k : cases) {
    SCOPED_TRACE(k.format);
    ListFormat f = ParseListFormat(k.format, kUnitFont);
    ASSERT_EQ(static_cast<int>(f.columns.size()), k.columns);
    const ListColumn& c = f.columns[k.column];
    EXPECT_EQ(c.field, k.field);
    EXPECT_EQ(c.width, k.width);
    EXPECT_EQ(c.justify, k.justify);
    EXPECT_EQ(c.indent, k.indent);
    EXPECT_EQ(c.header_justify, k.header_justify);
    EXPECT_EQ(c.header_indent, k.header_indent);
    EXPECT_EQ(Header(c), k.header);
    EXPECT_EQ(c.picture_text, k.picture);
    EXPECT_EQ(Flags(c), k.flags);
  }
}

TEST(ListFormat, ExtraFieldsAndTreeOptions) {
  ListFormat f = ParseListFormat("20L*IT(RB)@s2@", kUnitFont);
  const ListColumn& c = f.columns[0];
  EXPECT_EQ(c.colour_fields[0], 2);
  EXPECT_EQ(c.colour_fields[3], 5);
  EXPECT_EQ(c.icon_field, 6);
  EXPECT_EQ(c.tree_field, 7);
  EXPECT_EQ(c.tree_options, "RB");
  EXPECT_EQ(f.fields_used, 7);
  EXPECT_EQ(c.display_length, 2);
}

TEST(ListFormat, LinesPlacesAndHeights) {
  // Two lines in each row: the third column starts the second line at the row start.
  ListFormat f = ParseListFormat("30L~A~40L/~B\nb~50L~C~?", kUnitFont);
  ASSERT_EQ(f.columns.size(), 3u);
  EXPECT_EQ(f.columns[1].left, 30);
  EXPECT_EQ(f.columns[1].right(), 70);
  EXPECT_EQ(f.columns[2].left, 0);
  EXPECT_EQ(f.columns[2].line, 1);
  EXPECT_EQ(f.lines_per_row, 2);
  EXPECT_EQ(f.row_height, 20);
  EXPECT_EQ(f.header_lines, 2);
  EXPECT_EQ(f.header_height, 20);
  EXPECT_EQ(f.special_column, 2);
}

TEST(ListFormat, GroupsHaveTheirOwnHeaderWidthAndFlags) {
  ListFormat f = ParseListFormat("[30L~A~@s3@40R~B~@s4@](80)M|~Both~C(2)20L~C~", kUnitFont);
  ASSERT_EQ(f.columns.size(), 3u);
  ASSERT_EQ(f.groups.size(), 1u);
  const ListGroup& g = f.groups[0];
  EXPECT_EQ(g.first, 0);
  EXPECT_EQ(g.last, 1);
  EXPECT_EQ(g.width, 80);
  EXPECT_TRUE(g.resizable);
  EXPECT_TRUE(g.right_border);
  ASSERT_EQ(g.header.size(), 1u);
  EXPECT_EQ(g.header[0], "Both");
  EXPECT_EQ(g.header_justify, Justify::kCenter);
  EXPECT_EQ(g.header_indent, 2);
  EXPECT_EQ(f.columns[1].group, 0);
  EXPECT_EQ(f.columns[2].group, -1);
  EXPECT_EQ(f.columns[2].field, 3);
  EXPECT_EQ(f.header_lines, 2) << "a group header adds a line";
  EXPECT_FALSE(g.scrolling);

  // A group's S keeps its scroll width (100 units when none is given).
  for (const auto& [text, width] : {std::pair{"[30L40R]S(150)", 150}, {"[30L40RS(60)]S|", 100}}) {
    ListFormat s = ParseListFormat(text, kUnitFont);
    ASSERT_EQ(s.groups.size(), 1u) << text;
    EXPECT_TRUE(s.groups[0].scrolling) << text;
    EXPECT_EQ(s.groups[0].scroll_width, width) << text;
  }

  // The group's M, | and _ reach its columns: a border after its last column only.
  ListFormat u = ParseListFormat("[30L40R_](80)M|_20L", kUnitFont);
  const struct {
    int column;
    bool resizable, right_border, underline;
  } looks[] = {{0, true, false, true}, {1, true, true, true}, {2, false, false, false}};
  for (const auto& l : looks) {
    ListColumnLook look = ColumnLook(u, l.column);
    EXPECT_EQ(look.resizable, l.resizable) << l.column;
    EXPECT_EQ(look.right_border, l.right_border) << l.column;
    EXPECT_EQ(look.underline, l.underline) << l.column;
  }
}

TEST(ListFormat, FixedColumnsRunToTheLastFixedOne) {
  const struct {
    const char* format;
    int fixed;
  } cases[] = {
      {"40L40L", 0},       {"40LF40L40L", 1},         {"40L40LF40L", 2},    {"40Lf40L40LF40L", 3},
      {"[40L40L]F40L", 2}, {"40L[40L40L]F40L40L", 3}, {"[40L40L]M40LF", 3}, {"40LS(90)40L", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseListFormat(c.format, kUnitFont).fixed_columns, c.fixed) << c.format;
}

TEST(ListFormat, DialogUnitsFollowTheFont) {
  ListFormat f = ParseListFormat("80L(2)~A~", ListFontMetrics{7, 15});
  EXPECT_EQ(f.columns[0].width, 140);
  EXPECT_EQ(f.columns[0].indent, 4);
  EXPECT_EQ(PixelsToUnits(140, ListFontMetrics{7, 15}), 80);
}

TEST(ListFormat, SetColumnWidthRewritesOnlyTheWidth) {
  const char* text = "80L(2)|M~Name~@s30@80L(2)|M~URL~@s90@";
  ListFormat f = ParseListFormat(text, kUnitFont);
  EXPECT_EQ(SetColumnWidth(f, 1, 123), "80L(2)|M~Name~@s30@123L(2)|M~URL~@s90@");
  EXPECT_EQ(SetColumnWidth(f, 0, 7), "7L(2)|M~Name~@s30@80L(2)|M~URL~@s90@");
  EXPECT_EQ(SetColumnWidth(f, 2, 7), text) << "no such column";
  ListFormat g = ParseListFormat("L~A~@s3@", kUnitFont);
  std::string widened = SetColumnWidth(g, 0, 44);
  EXPECT_EQ(widened, "44L~A~@s3@");
  EXPECT_EQ(ParseListFormat(widened, kUnitFont).columns[0].width, 44);
}

TEST(ListFormat, EmptyAndGarbageNeverFail) {
  EXPECT_TRUE(ParseListFormat("", kUnitFont).columns.empty());
  for (const char* text : {"[", "]", "((((", "~", "@", "#", "#99999999999#", "[](", "S(", "T("}) {
    ListFormat f = ParseListFormat(text, kUnitFont);
    for (const ListColumn& c : f.columns)
      EXPECT_GE(c.field, 1) << text;
  }
}

}  // namespace
}  // namespace kv
