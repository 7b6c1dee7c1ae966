// The program body, Main and SplashR.
#include "app/main_frame.h"

#include <map>
#include <memory>
#include <string>

#include "app/clipboard.h"
#include "app/procedure.h"
#include "app/upgrade_files.h"
#include "app/window_placement.h"
#include "app/windows/main_windows.h"
#include "runtime/errors.h"
#include "runtime/intl.h"
#include "runtime/random.h"
#include "runtime/string_compare.h"
#include "storage/collation.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "ui/window.h"

namespace kv {
namespace {

struct FrameSetup {
  std::map<int, MenuProcedure> menu;
  std::function<bool()> needs_upgrade;
  Procedure upgrade;
  std::function<void(int, int)> observer;
};

FrameSetup& Setup() {
  static FrameSetup* setup = new FrameSetup;  // used until the process ends
  return *setup;
}

}  // namespace

void SetMenuProcedure(int field, MenuProcedure procedure) {
  if (procedure.procedure) {
    Setup().menu[field] = std::move(procedure);
  } else {
    Setup().menu.erase(field);
  }
}

void SetStartupFileCheck(std::function<bool()> needs_upgrade, Procedure upgrade) {
  Setup().needs_upgrade = std::move(needs_upgrade);
  Setup().upgrade = std::move(upgrade);
}

void SetFrameEventObserver(std::function<void(int event, int field)> observer) {
  Setup().observer = std::move(observer);
}

// The runtime's start-up, before any file is opened: the national settings (WIN.INI
// "intl" and the environment file, loaded once) and the key order they define, which the
// storage layer takes through its collation hook (storage sits below the runtime's
// string comparison, so the runtime cannot install it itself).
// The random generator is seeded once, from the local date and time. Every procedure's
// window (the frame's under "Main" too) takes its placement from KVR32.INI when it opens
// and writes it back when it closes, also when the session's end closes the frame.
void InitialiseRuntime() {
  (void)National();
  SetKeyCollationTransform(&KeyCollation);
  SeedRandomFromClock();
  InstallWindowPlacement();
}

// OPEN answers 47 when the password file on disk still has the previous record layout.
// A missing file (2) or any other answer needs no upgrade here: the procedures' own
// open-check deals with it.
bool PasswordFileNeedsUpgrade() {
  Open(Passwords, kOpenReadWriteDenyNone);
  bool previous_layout = ErrorCode() == kErrorInvalidDeclaration;
  Close(Passwords);
  Clear();
  return previous_layout;
}

void ProgramBody() {
  InitialiseRuntime();
  const auto& needs_upgrade =
      Setup().needs_upgrade ? Setup().needs_upgrade : PasswordFileNeedsUpgrade;
  if (needs_upgrade()) Setup().upgrade ? Setup().upgrade() : UpgradeFiles();
  Main();
}

void Main() {
  ProcedureScope proc("Main");
  int32_t splash_thread = 0;
  // The clipboard filter's work string, taken when Main starts and freed when it ends.
  auto clip_work = std::make_unique<std::string>(kClipWorkSize, ' ');

  if (!proc.Open(MainFrameWindow())) return;
  Window& frame = proc.window();
  // The frame's native handle: the backend turns the desktop session's end (and SIGTERM,
  // SIGHUP) into EVENT:CloseDown for this window, which closes it through its normal path.
  (void)frame.GetInt(0, PROP::Handle);

  auto initialise = [] {};
  while (frame.Accept()) {
    if (Setup().observer) Setup().observer(Event(), Field());
    switch (Event()) {
      case EVENT::OpenWindow:
        splash_thread = Start(SplashR, 0);
        if (splash_thread < 0) splash_thread = 0;
        proc.OpenWindowEvent(initialise, 1);
        break;
      case EVENT::GainFocus:
        proc.GainFocusEvent(initialise);
        break;
      case EVENT::Rejected:
        proc.RejectedEvent();
        break;
      default:
        if (splash_thread != 0 && Event() == EVENT::Accepted) {
          // The splash closes at the first accepted command.
          PostEvent(EVENT::CloseWindow, 0, splash_thread);
          splash_thread = 0;
        }
        break;
    }
    if (Event() != EVENT::Accepted) continue;
    if (Field() == MAINMENU::FilterClipboard) {
      FilterClipboard(*clip_work, ClipFilterCaller::kFrame);
      continue;
    }
    auto item = Setup().menu.find(Field());
    if (item == Setup().menu.end()) continue;
    if (Start(item->second.procedure, item->second.stack_size) < 0) {
      Message(
          "The window could not be opened: too many windows are open.|Close a window and "
          "try again.",
          "Keyvora", ICON::Exclamation, BUTTON::Ok);
    }
    proc.Refresh();
  }
}

void SplashR() {
  ProcedureScope proc("SplashR");
  if (!proc.Open(SplashWindow())) return;
  Window& w = proc.window();
  w.SetTimer(3000);
  w.Alert(KEY::MouseLeft);
  w.Alert(KEY::MouseLeft2);
  w.Alert(KEY::MouseRight);
  while (w.Accept()) {
    switch (Event()) {
      case EVENT::OpenWindow:
        w.Select(1);
        break;
      case EVENT::Timer:
        PostEvent(EVENT::CloseWindow);
        break;
      case EVENT::AlertKey:
        if (KeyCode() == KEY::MouseLeft || KeyCode() == KEY::MouseLeft2 ||
            KeyCode() == KEY::MouseRight)
          PostEvent(EVENT::CloseWindow);
        break;
    }
  }
}

}  // namespace kv
