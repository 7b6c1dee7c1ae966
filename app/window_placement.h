// Window placements kept in KVR32.INI: every window reappears where the person left it.
//
// One section per procedure, named after it ("Main", "BrowsePasswords" ...), with the keys
//   XPosit, YPosit   left and top edge      decimal text, dialog units
//   Width, Height    size of the client area
//   Maximize         "Yes" or "No"
// The restore routine runs right after a procedure has opened its window, the save routine
// right before the procedure closes it (both installed as the procedure pattern's hooks).
//
// Restore: an XPosit of 0 (or none) means no saved placement: the window keeps its
// defined placement and is neither maximized nor restored. Otherwise a window that is not
// maximized is moved to (XPosit, YPosit), and sized to (Width, Height) when it is
// resizable; a 0 among the values it needs skips the move. Then "Yes" under Maximize
// maximizes the window, anything else un-maximizes it.
//
// Save: the maximized state is noted and switched off, so that the normal placement is
// what gets written; a minimized window writes nothing (its older placement stays);
// otherwise Maximize, XPosit, YPosit, Width and Height are written in that order.
//
// Both keep the program's error state as it was: a placement that cannot be read or
// written is not the procedure's failure.
#pragma once

#include <string>
#include <string_view>

#include "ui/window.h"

namespace kv {

constexpr std::string_view kPlacementFileName = "KVR32.INI";

// Where the placements live: KVR32.INI in the configuration directory.
std::string PlacementFilePath();

void RestoreWindowPlacement(Window& window, std::string_view section, const std::string& ini_path);
void SaveWindowPlacement(Window& window, std::string_view section, const std::string& ini_path);

// Makes every procedure restore its window's placement after opening it and save it
// before closing it, under the procedure's name in PlacementFilePath().
void InstallWindowPlacement();

}  // namespace kv
