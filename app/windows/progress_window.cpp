// The progress window as data.
#include "app/windows/progress_window.h"

#include <utility>

namespace kv {

// Unlike the other accessors, this returns a new definition on every call, and the callers keep
// their own static copies. The name is moved in, not copied. The bar's range of 0 to 100 matches
// the percentage shown under it.
WindowDef ProgressWindowDef(std::string name) {
  using namespace PROGRESSFIELD;
  // The rows stack at y = 6, 20, 36 and 52 in a window 72 high. Cancel is centred because (160 −
  // 48) / 2 = 56.
  return {
      .name = std::move(name),
      .kind = WindowKind::kWindow,
      .caption = "Progress...",
      .at = {0, 0, 160, 72},
      .centered = true,
      .timer = 1,  // each tick does one batch
      .controls =
          {
              ControlDef{.kind = ControlKind::kString, .field = Task, .at = {8, 6, 144, 10}},
              ControlDef{.kind = ControlKind::kProgress,
                         .field = Progress,
                         .at = {8, 20, 144, 12},
                         .range_low = 0,
                         .range_high = 100},
              ControlDef{.kind = ControlKind::kString, .field = Percent, .at = {8, 36, 144, 10}},
              ControlDef{.kind = ControlKind::kButton,
                         .field = Cancel,
                         .text = "Cancel",
                         .at = {56, 52, 48, 14}},
          },
  };
}

}  // namespace kv
