// The progress window of the file upgrade, UPGRADEFILES$PROGRESSWINDOW.
#pragma once

#include "app/windows/progress_window.h"
#include "ui/window_def.h"

namespace kv {

// Task shows "Upgrading Files"; Percent "nn% Completed", then "Process Completed".
namespace UPGRADEFIELD = PROGRESSFIELD;

const WindowDef& UpgradeProgressWindow();

}  // namespace kv
