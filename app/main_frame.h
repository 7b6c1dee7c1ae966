// The program body, the application frame `Main` and the splash window `SplashR`.
//
// ProgramBody runs the start-up file test and then Main. Main opens the frame, starts
// the splash on its own thread at EVENT:OpenWindow, closes the splash at the first
// accepted command, and starts each menu item's procedure on a new thread. Items whose
// procedures arrive with later parts of the program start nothing yet: their entries in
// the menu-procedure table are empty until those parts register them.
#pragma once

#include <functional>

#include "ui/threads.h"

namespace kv {

// The program's first thread runs this: the runtime's start-up (national settings, key
// order), the start-up file test, then Main.
void ProgramBody();
void InitialiseRuntime();
void Main();
void SplashR();

// A menu item's procedure and the stack size it is STARTed with.
struct MenuProcedure {
  Procedure procedure;
  int stack_size = 50000;
};
// Sets (or, with an empty procedure, clears) what a menu item of the frame starts.
void SetMenuProcedure(int field, MenuProcedure procedure);

// The start-up file test: OPEN the password file (mode 42h); when it answers 47 (the
// previous record layout), CLOSE it and run the upgrade before the frame opens. Empty
// functions mean the real ones (PasswordFileNeedsUpgrade, UpgradeFiles); tests may
// replace them.
void SetStartupFileCheck(std::function<bool()> needs_upgrade, Procedure upgrade);
bool PasswordFileNeedsUpgrade();

// Every event the frame's loop takes, for tests (called on the frame's thread).
void SetFrameEventObserver(std::function<void(int event, int field)> observer);

}  // namespace kv
