// The progress window of long-running work (the printed lists, the file upgrade): a
// text, a bar from 0 to 100, the percentage and "Cancel". Each procedure gives it its own
// name; its timer ticks once a hundredth of a second, each tick doing one batch.
#pragma once

#include <string>

#include "ui/window_def.h"

namespace kv {

namespace PROGRESSFIELD {
constexpr int Progress = 1;  // the bar, 0 to 100
constexpr int Task = 2;      // what is being done
constexpr int Percent = 3;   // "nn% Completed"
constexpr int Cancel = 4;
}  // namespace PROGRESSFIELD

// Captioned "Progress..."; the procedure sets its caption when it opens.
WindowDef ProgressWindowDef(std::string name);

}  // namespace kv
