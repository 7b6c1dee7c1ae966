// SelectUsers: chooses the current user before a password list or a printed list shows
// anything (request 4). The users by name; a file with exactly one user chooses it at
// once. "&Select" (also a double-click and the list's popup) takes the highlighted user
// into the calling thread's `Users` buffer and, unless the user's password is "Not
// Required", asks for it (ConfirmPassword): answer 1 with the user in the buffer. A wrong
// or cancelled password clears the buffer and the list stays open for another choice.
// "Cancel" (or closing the window) answers 2 with the buffer cleared.
#pragma once

namespace kv {

void SelectUsers();

}  // namespace kv
