// UpdateUsers: the user form. The user list calls it with the user in the calling
// thread's `Users` buffer (a blank buffer to insert):
//   1 insert  "Adding User": the new user is ADDed.
//   2 change  "Changing User": a user with a password is first asked for it
//             (ConfirmPassword); the form opens only when it was given. The record is
//             written through the update routine, which carries a new name to the
//             user's password records.
//   3 delete  no form: the standard delete question, then the delete routine, which
//             refuses a user who still owns password records. No password is asked.
// "&OK" refuses a password that differs from its confirmation ("Passwords do not
// match."). Answers (CallResponse) 1 when the record was written or deleted, else 2.
#pragma once

namespace kv {

void UpdateUsers();

}  // namespace kv
