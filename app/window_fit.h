// Controls that follow their window's size. A window definition gives each control its
// place at the defined size; when the window is resized, a control that stretches keeps
// the distance of its right and bottom edges from the window's, and one that moves keeps
// the distance of its left (move_right) or top (move_down) edge. A window made smaller
// than its definition is set back to the defined size, so nothing is cut off.
#pragma once

#include <initializer_list>

#include "ui/window.h"
#include "ui/window_def.h"

namespace kv {

struct FollowSize {
  int field = 0;
  bool stretch = false;
  bool move_right = false;
  bool move_down = false;
};

void FollowWindowSize(Window& w, const WindowDef& def, std::initializer_list<FollowSize> rules);

}  // namespace kv
