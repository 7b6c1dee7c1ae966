// Restoring and saving window placements (see window_placement.h).
#include "app/window_placement.h"

#include "app/procedure.h"
#include "runtime/errors.h"
#include "runtime/profile.h"
#include "runtime/string_compare.h"

namespace kv {
namespace {

// The Maximize value is read into a text of this many characters.
constexpr size_t kMaximizeTextSize = 20;

// Keeps the program's error state across a placement routine.
class KeepErrorState {
 public:
  // Saves the error state on construction and restores it when the routine leaves by any path,
  // including the early returns, so placement reads and writes never change the procedure's last
  // error.
  KeepErrorState() { SaveState(); }
  ~KeepErrorState() { RestoreState(); }
  KeepErrorState(const KeepErrorState&) = delete;
  KeepErrorState& operator=(const KeepErrorState&) = delete;
};

// A missing key reads as 0, which every caller treats as no saved value.
int32_t ReadNumber(const std::string& path, std::string_view section, std::string_view key) {
  return GetProfileInt(path, section, key, 0);
}

}  // namespace

std::string PlacementFilePath() {
  return ConfigFilePath(kPlacementFileName);
}

void RestoreWindowPlacement(Window& window, std::string_view section, const std::string& ini_path) {
  KeepErrorState keep;
  // Returning here skips the Maximize setting too, so a window without saved placement keeps
  // whatever maximized state it opened with.
  if (ReadNumber(ini_path, section, "XPosit") == 0) return;
  if (window.GetInt(0, PROP::Maximize) == 0) {
    int32_t x = ReadNumber(ini_path, section, "XPosit");
    int32_t y = ReadNumber(ini_path, section, "YPosit");
    // A 0 in either coordinate skips both the move and any resize.
    if (x != 0 && y != 0) {
      if (window.GetInt(0, PROP::Resize) != 0) {
        int32_t width = ReadNumber(ini_path, section, "Width");
        int32_t height = ReadNumber(ini_path, section, "Height");
        // A resizable window is moved only together with a nonzero size, so it is never placed at
        // saved coordinates with its defined size.
        if (width != 0 && height != 0) {
          window.Set(0, PROP::X, x);
          window.Set(0, PROP::Y, y);
          window.Set(0, PROP::Width, width);
          window.Set(0, PROP::Height, height);
        }
      } else {
        window.Set(0, PROP::X, x);
        window.Set(0, PROP::Y, y);
      }
    }
  }
  std::string maximize = GetProfileString(ini_path, section, "Maximize", "");
  // Only the first 20 characters of the stored text take part in the comparison.
  if (maximize.size() > kMaximizeTextSize) maximize.resize(kMaximizeTextSize);
  window.Set(0, PROP::Maximize, StringsEqual(maximize, "Yes") ? 1 : 0);
}

void SaveWindowPlacement(Window& window, std::string_view section, const std::string& ini_path) {
  KeepErrorState keep;
  // Read before the next line clears it, so the saved Maximize value is the state the person left,
  // while the coordinates written are those of the normal, un-maximized window.
  const char* maximized = window.GetInt(0, PROP::Maximize) != 0 ? "Yes" : "No";
  window.Set(0, PROP::Maximize, 0);
  // Checked after un-maximizing, so a minimized window still has Maximize cleared even though
  // nothing is written.
  if (window.GetInt(0, PROP::Iconize) != 0) return;
  // A write that fails (a read-only directory, a full disk) would fail for the rest too.
  (void)(PutProfileString(ini_path, section, "Maximize", maximized) &&
         PutProfileInt(ini_path, section, "XPosit", window.GetInt(0, PROP::X)) &&
         PutProfileInt(ini_path, section, "YPosit", window.GetInt(0, PROP::Y)) &&
         PutProfileInt(ini_path, section, "Width", window.GetInt(0, PROP::Width)) &&
         PutProfileInt(ini_path, section, "Height", window.GetInt(0, PROP::Height)));
}

// Starts from the current hooks and replaces only the two placement entries, so hooks installed
// earlier stay. Each hook computes the file path when it runs.
void InstallWindowPlacement() {
  ProcedureHooks hooks = CurrentProcedureHooks();
  hooks.restore_placement = [](Window& window, const std::string& procedure) {
    RestoreWindowPlacement(window, procedure, PlacementFilePath());
  };
  hooks.save_placement = [](Window& window, const std::string& procedure) {
    SaveWindowPlacement(window, procedure, PlacementFilePath());
  };
  SetProcedureHooks(std::move(hooks));
}

}  // namespace kv
