// The progress window of the file upgrade, UPGRADEFILES$PROGRESSWINDOW.
#pragma once

#include "ui/window_def.h"

namespace kv {

namespace UPGRADEFIELD {
constexpr int Progress = 1;  // the bar, 0 to 100
constexpr int Task = 2;      // "Upgrading Files"
constexpr int Percent = 3;   // "nn% Completed", then "Process Completed"
constexpr int Cancel = 4;
}  // namespace UPGRADEFIELD

const WindowDef& UpgradeProgressWindow();

}  // namespace kv
