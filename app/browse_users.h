// BrowseUsers: the user list, started from File > &User Setup on a thread of its own.
// The users by name; "&Insert", "&Change" and "&Delete" (also the Insert and Delete keys,
// Ctrl+Enter and a double-click, and the list's popup) call UpdateUsers with request 1, 2
// or 3, and the list then comes back on the user written. The list's column format is
// kept in KVR32.INI under [BrowseUsers] ?Browse:1.
#pragma once

#include "app/browse.h"

namespace kv {

void BrowseUsers();

// The list of users by U_:KeyName that both user lists show (BrowseUsers with its form,
// SelectUsers without).
BrowseDef UsersBrowseDef();

// When the `Users` file (open on the calling thread) holds no record, adds the default
// user: "Default User" with the password "Not Required". False when that add failed
// (the insert error has been shown).
bool AddDefaultUser();

}  // namespace kv
