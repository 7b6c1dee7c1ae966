// Screenshots of the running program for scripts/screenshot (under Xvfb).
//
// When KEYVORA_SCREENSHOT names a PNG file, the program waits until its frame (or the
// procedure that the desktop program runs instead of it for KEYVORA_SCREENSHOT_PROCEDURE)
// is up and every program thread is idle, then optionally opens the menus of
// KEYVORA_SCREENSHOT_MENU ("File" or "File/Print"; a last entry that is an item is
// chosen) or shows KEYVORA_SCREENSHOT_MESSAGE ("text|caption") as a message box the way
// the program shows them, writes the whole screen to the file, and closes the program
// through EVENT:CloseDown.
#pragma once

namespace kv {

class QtBackend;

// Returns false when KEYVORA_SCREENSHOT is not set (nothing scheduled).
bool ScheduleScreenshot(QtBackend& backend);

}  // namespace kv
