// UpdatePasswords: the password record form. The password list calls it on its own
// thread with the record in that thread's `Passwords` buffer (for an insert, the buffer
// the list prepared):
//   1 insert  "Add Password Information": the record is made the current user's and its
//             "More Notes" start with "Added ", the date and the time; the record is ADDed.
//   2 change  "Change Password Information": the record is written through the update
//             routine (app/integrity.h) over the record as it was read.
//   3 delete  no form: the standard delete question, then the delete routine.
// A collision with another record of the user names "Service" (same service and login
// name, letter case not counted) or "Name" (same login name and service); the form
// stays open. "&OK" refuses a password that differs from its confirmation. Answers
// (CallResponse) 1 when the record was written or deleted, else 2.
//
// On the form every field a person edits has a paste button (the clipboard's text, cut
// to the field's width) and a copy button; Tab out of such an entry skips both.
// "Gener&ate New Password" fills both password fields through GeneratePassword.
// "Clipboard Contents:" follows the clipboard, and accepting it puts its text there.
// Text dragged from one field and dropped on another replaces the other's contents.
#pragma once

#include <string>

namespace kv {

void UpdatePasswords();

// The text a new record's "More Notes" start with: "Added ", today's date (@d4), two
// blanks and the time (@t3).
std::string AddedNote();

}  // namespace kv
