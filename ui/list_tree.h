// The tree of a list column with the tree modifier: where each row's lines, box and text
// go, worked out from the rows' tree levels alone (the backends only draw it).
//
// A row's level is the magnitude of its tree-level field (0 counts as 1, the top level);
// a negative level marks a contracted row, whose deeper rows are not in the queue. The
// cell is divided into steps of one row height: level L owns step L-1, holding its box
// or the elbow of its lines, and its text starts after that step.
//
//   box      drawn on a row that has deeper rows right after it ('-', expanded) or is
//            contracted ('+')
//   elbow    a line from the row's parent down to the row's middle and across to its
//            text, continued to the bottom when a later row at the same level follows
//            before the parent's level ends
//   through  in the steps left of a row, the lines of its ancestors that go on below it
//
// The tree options change that:
//   L  no lines           B  no boxes
//   R  the top-level rows are joined by a line like the rows of any other level
//      (otherwise each top-level row stands alone)
//   1  the top level takes no step: its rows have neither box nor elbow and their text
//      starts at the cell's edge; level 2 owns the first step
//   I  the texts of all rows start at the same place, after the deepest row's steps
//
// A click on a row's box asks the program to contract an expanded row or expand a
// contracted one (EVENT:Contracting / EVENT:Expanding to the list, the row selected
// first); the program changes the queue's rows and levels to match.
#pragma once

#include <string_view>
#include <vector>

namespace kv {

struct ListTreeRow {
  int level = 1;  // 1 = the top level
  bool contracted = false;
  int own_step = 0;           // the step of the row's box or elbow; -1 when it has none
  int text_step = 1;          // the text starts after this many steps
  bool box = false;           // when the row has a box: '-' (expanded) or '+' (contracted)
  bool line_up = false;       // the elbow: from the top down to the middle ...
  bool line_down = false;     // ... and on to the bottom
  bool line_across = false;   // ... and across to the text
  std::vector<bool> through;  // one per step left of own_step: an ancestor's line passes
};

// The tree for rows with these levels (in row order), drawn with these option letters.
std::vector<ListTreeRow> LayoutListTree(const std::vector<int>& levels, std::string_view options);

// The event a click on the row's box posts to the list; 0 when the row has no box.
int ListTreeBoxEvent(const ListTreeRow& row);

}  // namespace kv
