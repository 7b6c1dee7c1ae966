// The user form.
#include "app/update_users.h"

#include "app/confirm_password.h"
#include "app/form.h"
#include "app/integrity.h"
#include "app/procedure.h"
#include "app/windows/update_users.h"
#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "ui/window.h"

namespace kv {

// Requests other than insert, change and delete return at once, as does a failure to use a file or
// open the window.
void UpdateUsers() {
  using namespace UPDATEUSERS;
  ProcedureScope proc("UpdateUsers");
  const int32_t request = proc.request;
  if (request != REQUEST::Insert && request != REQUEST::Change && request != REQUEST::Delete)
    return;
  if (!proc.UseFile(Users)) return;
  // A change may carry a new name to the user's password records, and a delete looks
  // for them: both need the password file.
  if (request != REQUEST::Insert && !proc.UseFile(Passwords)) return;
  FileInstance& user = Instance(Users);

  if (request == REQUEST::Delete) {
    if (DeleteFormRecord(Users)) proc.response = RESPONSE::Completed;
    return;
  }
  if (request == REQUEST::Change &&
      !PasswordNotRequired(FieldBytes(user, users_field::kPassword)) &&
      CallProcedure(ConfirmPassword) != RESPONSE::Completed) {
    return;
  }
  // Taken after any password confirmation and before the window opens; SaveFormRecord gets it with
  // the request, so the record as the form started is what a change is written over.
  const RecordAsRead as_read = TakeRecordAsRead(Users);

  if (!proc.Open(UpdateUsersWindow())) return;
  Window& w = proc.window();
  w.SetText(0, request == REQUEST::Insert ? "Adding User" : "Changing User");
  w.Use(Name, FieldRef(Users, users_field::kName));
  w.Use(Password, FieldRef(Users, users_field::kPassword));
  w.Use(Confirm, FieldRef(Users, users_field::kConfirmPassword));
  while (w.Accept()) {
    if (proc.WindowEvent({}, Name)) continue;
    switch (Event()) {
      case EVENT::Accepted:
        if (Field() == Ok) {
          // Only a matching pair reaches w.Select(); a mismatch warns and puts focus back on
          // Password, so nothing is saved.
          if (!SamePassword(FieldBytes(user, users_field::kPassword),
                            FieldBytes(user, users_field::kConfirmPassword))) {
            Message("Passwords do not match.", "Warning", ICON::Exclamation, BUTTON::Ok);
            w.Select(Password);
          } else {
            w.Select();  // every field is validated, then EVENT:Completed
          }
        } else if (Field() == Cancel) {
          proc.CloseWith(RESPONSE::Cancelled);
        }
        break;
      case EVENT::Completed:
        // EVENT::Completed follows the validation that w.Select() started, and the user's name key
        // is the only one whose collision is named ("Name"); FinishFormSave also gets Name as the
        // field passed on a failed save.
        FinishFormSave(proc, SaveFormRecord(Users, request, as_read, {{&Users.keys[0], "Name"}}),
                       Name);
        break;
    }
  }
}

}  // namespace kv
