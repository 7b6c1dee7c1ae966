// BrowsePasswords: the password list, the program's main working window, started from
// File > &Passwords (Ctrl+P) on a thread of its own; several may be open at once.
//
// It first asks for the user (SelectUsers; a cancel closes the window at once) and then
// shows that user's records in one of three orders, chosen by the sheet's tabs:
//
//   tab         reading key      filter variable (bound)       view filter
//   Ser&vice    P_:KeyService    BRW1::Sort3:Reset:U_:Name     UPPER(P_:User) = UPPER(...)
//   U&RL        P_:KeyURL        BRW1::Sort1:Save:P_:User      UPPER(P_:User) = UPPER(...)
//   N&ame       P_:KeyName       BRW1::Sort2:Save:P_:User      UPPER(P_:User) = UPPER(...)
//
// Each filter variable takes the current user's name (the thread's `Users` buffer) at
// every refresh; when it differs from the value of the order's last reset (another user
// was chosen) the list starts again at the user's first record, otherwise a new tab keeps
// the highlighted record in view and a plain refresh reads the page again.
//
// "&Insert", "&Change" and "&Delete" (the Insert and Delete keys, Ctrl+Enter, a
// double-click, the popups) call the record form with request 1, 2 or 3; a new record is
// primed with the current user. The six copy buttons re-read the highlighted record and
// put one field on the clipboard. The "Clipboard Contents:" entry follows the clipboard
// except while it has the focus; accepting it sets the clipboard. A right-click on a row
// offers "&Insert|&Change|&Delete"; a right-click elsewhere on the window offers those,
// the six copies, "&Filter Clipboard" and "Display &All". "Password &List for Different
// User" asks for another user and keeps the former one when that is cancelled.
#pragma once

#include "app/browse.h"
#include "ui/threads.h"

namespace kv {

void BrowsePasswords();

// The filter variables of the three orders, in tab order, each STRING(30) like U_:Name.
constexpr size_t kPasswordFilterWidth = 30;
struct PasswordFilterUsers {
  char user[3][kPasswordFilterWidth];
};
// The list's data: its columns, buttons and list popup, and the three orders in tab order,
// each filtered on its variable in `users` (blank here; bound under its name on the
// calling thread) and priming P_:User with it. `users` must outlive the browse.
BrowseDef PasswordsBrowseDef(PasswordFilterUsers& users);
// The order (1 to 3, as PasswordsBrowseDef numbers them) that a tab of the sheet shows.
int PasswordOrderOfTab(int tab);

// The record form (UpdatePasswords: request 1, 2 or 3 in CallRequest, the record in the
// thread's `Passwords` buffer) and the full display (DisplayAll) that the list calls.
struct PasswordListCalls {
  Procedure form;
  Procedure display_all;
};
void SetPasswordListCalls(PasswordListCalls calls);

}  // namespace kv
