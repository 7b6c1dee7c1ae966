// Controls that follow their window's size; see window_fit.h.
#include "app/window_fit.h"

#include <vector>

namespace kv {
namespace {

// Searches depth first, each control before its children, so controls nested in a sheet, tab,
// group or option are found and the first match in definition order wins. Returns nullptr when no
// control has that field.
const ControlDef* FindControl(const std::vector<ControlDef>& controls, int field) {
  for (const ControlDef& c : controls) {
    if (c.field == field) return &c;
    if (const ControlDef* inner = FindControl(c.children, field)) return inner;
  }
  return nullptr;
}

}  // namespace

void FollowWindowSize(Window& w, const WindowDef& def, std::initializer_list<FollowSize> rules) {
  int width = w.GetInt(0, PROP::Width);
  int height = w.GetInt(0, PROP::Height);
  // Setting a too-small window back to its defined size also keeps dx and dy below from going
  // negative.
  if (width < def.at.width) w.Set(0, PROP::Width, width = def.at.width);
  if (height < def.at.height) w.Set(0, PROP::Height, height = def.at.height);
  // For example, a 400 by 260 window with a 344 by 230 definition gives dx 56 and dy 30, so a
  // stretching control defined at 324 by 122 becomes 380 by 152.
  const int dx = width - def.at.width, dy = height - def.at.height;
  for (const FollowSize& rule : rules) {
    const ControlDef* c = FindControl(def.controls, rule.field);
    // A rule naming a field the definition lacks is skipped.
    if (!c) continue;
    if (rule.stretch) {
      w.Set(rule.field, PROP::Width, c->at.width + dx);
      w.Set(rule.field, PROP::Height, c->at.height + dy);
    }
    if (rule.move_right) w.Set(rule.field, PROP::X, c->at.x + dx);
    if (rule.move_down) w.Set(rule.field, PROP::Y, c->at.y + dy);
  }
}

}  // namespace kv
