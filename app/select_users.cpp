// SelectUsers; see select_users.h.
#include "app/select_users.h"

#include "app/browse.h"
#include "app/browse_users.h"
#include "app/confirm_password.h"
#include "app/procedure.h"
#include "app/window_fit.h"
#include "app/windows/select_users.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"

namespace kv {
namespace {

// The password the highlighted user was asked for has been given (or is not needed).
bool PasswordGiven() {
  const FileInstance& user = Instance(Users);
  if (PasswordNotRequired(FieldBytes(user, users_field::kPassword))) return true;
  if (CallProcedure(ConfirmPassword) == RESPONSE::Cancelled) return false;
  return SamePassword(FieldBytes(user, users_field::kPassword),
                      FieldBytes(user, users_field::kConfirmPassword));
}

}  // namespace

void SelectUsers() {
  ProcedureScope proc("SelectUsers");
  if (proc.UseFile(Users) && AddDefaultUser() && proc.Open(SelectUsersWindow())) {
    Window& w = proc.window();
    // The choice keeps the list's format of its window: nothing is saved.
    BrowseDef def = UsersBrowseDef();
    def.procedure = proc.name();
    def.keep_format = false;
    def.list = SELECTUSERS::List;
    def.change_button = SELECTUSERS::Select;  // a double-click chooses
    def.popup = {{"&Select", SELECTUSERS::Select}};
    Browse browse(def, w);
    if (browse.Start() && Records(Users) == 1) PostEvent(EVENT::Accepted, SELECTUSERS::Select);

    auto fit = [&] {
      FollowWindowSize(w, SelectUsersWindow(),
                       {{.field = SELECTUSERS::Sheet, .stretch = true},
                        {.field = SELECTUSERS::List, .stretch = true},
                        {.field = SELECTUSERS::Select, .move_right = true, .move_down = true},
                        {.field = SELECTUSERS::Cancel, .move_right = true, .move_down = true}});
    };
    while (w.Accept()) {
      if (browse.TakeEvent() || ListWindowEvent(proc, browse, fit)) continue;
      if (Event() != EVENT::Accepted) continue;
      if (Field() == SELECTUSERS::Select && browse.ReadHighlighted()) {
        if (PasswordGiven()) {
          proc.response = RESPONSE::Completed;
          PostEvent(EVENT::CloseWindow);
        } else {
          ClearRecord(Instance(Users));
          w.Select(SELECTUSERS::List);
        }
      } else if (Field() == SELECTUSERS::Cancel) {
        proc.response = RESPONSE::Cancelled;
        PostEvent(EVENT::CloseWindow);
      }
    }
  }
  // Whatever ended the choice without a user leaves no user behind.
  if (proc.response != RESPONSE::Completed) ClearRecord(Instance(Users));
}

}  // namespace kv
