// The progress window's percentage; see progress_window.h.
#include "app/progress_window.h"

#include <string>

#include "app/windows/progress_window.h"
#include "runtime/picture.h"

namespace kv {

void ShowPercent(Window& w, int percent) {
  w.Change(PROGRESSFIELD::Progress, std::to_string(percent));
  w.Change(PROGRESSFIELD::Percent, FormatFunction(double(percent), "@N3") + "% Completed");
  w.Display();
}

}  // namespace kv
