// Every window definition and menu procedure of the application.
#include "app/procedures.h"

#include "app/browse_passwords.h"
#include "app/browse_users.h"
#include "app/display_all.h"
#include "app/main_frame.h"
#include "app/print_passwords.h"
#include "app/tips.h"
#include "app/update_passwords.h"
#include "app/windows/browse_passwords.h"
#include "app/windows/browse_users.h"
#include "app/windows/confirm_password.h"
#include "app/windows/display_all.h"
#include "app/windows/generate_password.h"
#include "app/windows/main_windows.h"
#include "app/windows/print_passwords.h"
#include "app/windows/report_preview.h"
#include "app/windows/select_users.h"
#include "app/windows/tips.h"
#include "app/windows/update_passwords.h"
#include "app/windows/update_users.h"

namespace kv {

// Registers the window definitions first, some in groups and some one by one, then binds each
// MAINMENU item to the procedure it starts. Each procedure is paired with a number, 50000 or
// 25000, which SetMenuProcedure is given along with it.
void RegisterProcedures() {
  RegisterMainWindows();
  RegisterGeneratePasswordWindows();
  RegisterTipsWindows();
  RegisterPreviewWindows();
  RegisterPrintPasswordsWindows();
  RegisterWindowDef(UpdateUsersWindow());
  RegisterWindowDef(ConfirmPasswordWindow());
  RegisterWindowDef(BrowseUsersWindow());
  RegisterWindowDef(SelectUsersWindow());
  RegisterWindowDef(BrowsePasswordsWindow());
  SetMenuProcedure(MAINMENU::Passwords, {BrowsePasswords, 50000});
  RegisterWindowDef(UpdatePasswordsWindow());
  RegisterWindowDef(DisplayAllWindow());
  // Hands the password list the two procedures it calls, UpdatePasswords then DisplayAll, once
  // both of their windows are registered on the two lines above.
  SetPasswordListCalls({UpdatePasswords, DisplayAll});
  SetMenuProcedure(MAINMENU::UserSetup, {BrowseUsers, 50000});
  // The Tips item is the one menu binding given 25000 rather than 50000.
  SetMenuProcedure(MAINMENU::Tips, {AboutR, 25000});
  SetMenuProcedure(MAINMENU::PrintByService, {PrintP_KeyService, 50000});
  SetMenuProcedure(MAINMENU::PrintByUrl, {PrintP_KeyURL, 50000});
  SetMenuProcedure(MAINMENU::PrintByName, {PrintP_KeyName, 50000});
}

}  // namespace kv
