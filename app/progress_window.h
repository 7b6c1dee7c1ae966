// What long-running work shows in its progress window (app/windows/progress_window.h).
#pragma once

#include "ui/window.h"

namespace kv {

// Sets the bar to `percent` (0 to 100) and the percentage text to it through the picture
// "N3" followed by "% Completed" (" 42% Completed"), and shows both.
void ShowPercent(Window& w, int percent);

}  // namespace kv
