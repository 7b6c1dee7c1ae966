#include "ui/list_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/events.h"

namespace kv {
namespace {

// A row of the tree drawn as text: one character per step, then '>' where the text
// starts. Through lines are '|'; the row's own step shows its box ('-' expanded, '+'
// contracted) or its elbow ('L' up only, 'T' up and down, 'r' down only, '-' across
// only, '.' nothing).
std::string Draw(const ListTreeRow& r) {
  std::string out;
  for (bool line : r.through)
    out += line ? '|' : ' ';
  if (r.own_step >= 0) {
    if (r.box)
      out += r.contracted ? '+' : '-';
    else if (r.line_up && r.line_down)
      out += 'T';
    else if (r.line_up)
      out += 'L';
    else if (r.line_down)
      out += 'r';
    else
      out += r.line_across ? '-' : '.';
  }
  out.resize(static_cast<std::size_t>(r.text_step), ' ');
  return out + '>';
}

std::vector<std::string> DrawAll(const std::vector<int>& levels, const char* options) {
  std::vector<std::string> rows;
  for (const ListTreeRow& r : LayoutListTree(levels, options))
    rows.push_back(Draw(r));
  return rows;
}

using Picture = std::vector<std::string>;

TEST(ListTree, Table) {
  const std::vector<int> levels = {1, 2, 3, 3, 2, -2, 1, 2};
  const struct {
    const char* options;
    Picture picture;
  } cases[] = {
      {"", {"->", " ->", " |T>", " |L>", " T>", " +>", "->", " L>"}},
      // Lines only: no boxes.
      {"B", {".>", " T>", " |T>", " |L>", " T>", " L>", ".>", " L>"}},
      // Boxes only.
      {"L", {"->", " ->", "  .>", "  .>", " .>", " +>", "->", " .>"}},
      // The top-level rows joined by a line.
      {"RB", {"r>", "|T>", "||T>", "||L>", "|T>", "|L>", "L>", " L>"}},
      // The top level takes no step.
      {"1", {">", "->", "|T>", "|L>", "T>", "+>", ">", "L>"}},
      // Every text starts after the deepest level's steps.
      {"I", {"-  >", " - >", " |T>", " |L>", " T >", " + >", "-  >", " L >"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DrawAll(levels, c.options), c.picture) << c.options;
}

TEST(ListTree, LevelsAndEdges) {
  // Level 0 counts as the top level; a jump of two levels still joins to the ancestor.
  EXPECT_EQ(DrawAll({0, 3, 1}, "B"), (Picture{".>", "  L>", ".>"}));
  EXPECT_EQ(DrawAll({}, ""), Picture{});
  std::vector<ListTreeRow> rows = LayoutListTree({2, -4}, "");
  EXPECT_EQ(rows[0].level, 2);
  EXPECT_FALSE(rows[0].contracted);
  EXPECT_EQ(rows[1].level, 4);
  EXPECT_TRUE(rows[1].contracted);
  EXPECT_EQ(rows[1].text_step, 4);
}

TEST(ListTree, ABoxClickedAsksToContractOrExpand) {
  std::vector<ListTreeRow> rows = LayoutListTree({1, 2, -1, 1}, "");
  EXPECT_EQ(ListTreeBoxEvent(rows[0]), EVENT::Contracting);
  EXPECT_EQ(ListTreeBoxEvent(rows[1]), 0) << "no box";
  EXPECT_EQ(ListTreeBoxEvent(rows[2]), EVENT::Expanding);
  EXPECT_EQ(ListTreeBoxEvent(LayoutListTree({-1}, "B")[0]), 0) << "boxes switched off";
}

}  // namespace
}  // namespace kv
