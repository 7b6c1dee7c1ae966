// The upgrade's progress window as data; its caption and texts are set when it opens.
#include "app/windows/upgrade_files.h"

namespace kv {

const WindowDef& UpgradeProgressWindow() {
  static const WindowDef def = ProgressWindowDef("UPGRADEFILES$PROGRESSWINDOW");
  return def;
}

}  // namespace kv
