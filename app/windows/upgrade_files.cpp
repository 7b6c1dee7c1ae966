// The upgrade's progress window as data; its caption and texts are set when it opens.
#include "app/windows/upgrade_files.h"

namespace kv {

const WindowDef& UpgradeProgressWindow() {
  using namespace UPGRADEFIELD;
  static const WindowDef def{
      .name = "UPGRADEFILES$PROGRESSWINDOW",
      .kind = WindowKind::kWindow,
      .caption = "Progress...",
      .at = {0, 0, 160, 72},
      .centered = true,
      .timer = 1,  // each tick converts one batch of records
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
  return def;
}

}  // namespace kv
