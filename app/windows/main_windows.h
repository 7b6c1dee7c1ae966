// Window definitions of the program body: the application frame MAIN$APPFRAME with its
// menu, and the splash window SPLASHR$WINDOW.
#pragma once

#include "ui/window_def.h"

namespace kv {

// Menu items of the frame (negative field numbers).
namespace MAINMENU {
constexpr int Passwords = -1;
constexpr int UserSetup = -2;
constexpr int PrintSetup = -3;
constexpr int Print = -4;
constexpr int PrintByService = -5;
constexpr int PrintByUrl = -6;
constexpr int PrintByName = -7;
constexpr int Exit = -8;
constexpr int Cut = -9;
constexpr int Copy = -10;
constexpr int Paste = -11;
constexpr int FilterClipboard = -12;
constexpr int Tile = -13;
constexpr int Cascade = -14;
constexpr int ArrangeIcons = -15;
constexpr int Tips = -16;
}  // namespace MAINMENU

const WindowDef& MainFrameWindow();  // MAIN$APPFRAME
const WindowDef& SplashWindow();     // SPLASHR$WINDOW
// Registers every definition of this file under its name.
void RegisterMainWindows();

}  // namespace kv
