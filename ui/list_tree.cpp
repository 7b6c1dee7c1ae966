// The tree layout: one backward pass keeps, for every level, whether a later row at that
// level follows before a shallower row ends it; that answers each row's lines at once.
#include "ui/list_tree.h"

#include <algorithm>
#include <cstdlib>

#include "ui/events.h"

namespace kv {

std::vector<ListTreeRow> LayoutListTree(const std::vector<int>& levels, std::string_view options) {
  auto has = [&](char letter) { return options.find(letter) != std::string_view::npos; };
  const bool lines = !has('L'), boxes = !has('B'), root_lines = has('R');
  const int shift = has('1') ? 1 : 0;  // steps the top level gives up
  const int n = static_cast<int>(levels.size());

  std::vector<ListTreeRow> rows(static_cast<std::size_t>(n));
  int deepest = 0;
  for (int i = 0; i < n; ++i) {
    ListTreeRow& r = rows[i];
    r.level = std::max(1, std::abs(levels[i]));
    r.contracted = levels[i] < 0;
    r.own_step = r.level - 1 - shift;
    r.text_step = r.own_step + 1;
    deepest = std::max(deepest, r.text_step);
  }

  int first_top = n;
  for (int i = 0; i < n && first_top == n; ++i)
    if (rows[i].level == 1) first_top = i;

  // pending[m]: a row at level m comes later, before any row shallower than m.
  std::vector<bool> pending(static_cast<std::size_t>(deepest + shift + 2), false);
  for (int i = n - 1; i >= 0; --i) {
    ListTreeRow& r = rows[i];
    const int next_level = i + 1 < n ? std::max(1, std::abs(levels[i + 1])) : 0;
    if (r.own_step >= 0) {
      r.box = boxes && (r.contracted || next_level > r.level);
      // A top-level row is joined to others only when the options say so.
      const bool joined = lines && (r.level > 1 || root_lines);
      r.line_up = joined && (r.level > 1 || i > first_top);
      r.line_down = joined && pending[r.level];
      r.line_across = lines && (r.line_up || r.line_down || r.level > 1);
      r.through.assign(static_cast<std::size_t>(r.own_step), false);
      for (int step = 0; step < r.own_step; ++step) {
        const int m = step + 1 + shift;  // the level that owns this step
        r.through[step] = lines && (m > 1 || root_lines) && pending[m];
      }
    }
    pending[r.level] = true;
    for (std::size_t m = r.level + 1; m < pending.size(); ++m)
      pending[m] = false;
  }
  if (has('I'))
    for (ListTreeRow& r : rows)
      r.text_step = deepest;
  return rows;
}

int ListTreeBoxEvent(const ListTreeRow& row) {
  if (!row.box) return 0;
  return row.contracted ? EVENT::Expanding : EVENT::Contracting;
}

}  // namespace kv
