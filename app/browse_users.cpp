// BrowseUsers; see browse_users.h.
#include "app/browse_users.h"

#include "app/confirm_password.h"
#include "app/procedure.h"
#include "app/standard_message.h"
#include "app/update_users.h"
#include "app/window_fit.h"
#include "app/windows/browse_users.h"
#include "runtime/errors.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"

namespace kv {

// Returns only the parts both user lists share: the `Users` file, one name column and one order on
// key 0 sorted by name. Each caller fills in the procedure, the list control, the buttons, the
// popup and the form.
BrowseDef UsersBrowseDef() {
  return BrowseDef{.file = &Users,
                   .columns = {{.field = users_field::kName}},
                   .orders = {{.key = 0, .sort_field = users_field::kName}}};
}

bool AddDefaultUser() {
  // Nothing is added when the file already holds records, or when counting them set an error. Only
  // an empty file that was counted cleanly gets the default user.
  if (Records(Users) != 0 || ErrorCode() != 0) return true;
  FileInstance& user = Instance(Users);
  ClearRecord(user);
  SetStringField(user, users_field::kName, "Default User");
  // Both password fields hold kPasswordNotRequired, so ConfirmPassword answers 1 for this user at
  // once, without opening a window.
  SetStringField(user, users_field::kPassword, kPasswordNotRequired);
  SetStringField(user, users_field::kConfirmPassword, kPasswordNotRequired);
  Add(Users);
  if (ErrorCode() == 0) return true;
  // The file error is saved before the insert error message is shown.
  SaveFileError();
  (void)StandardMessage(Msg::kInsertError);
  return false;
}

void BrowseUsers() {
  ProcedureScope proc("BrowseUsers");
  if (!proc.UseFile(Users)) return;
  (void)AddDefaultUser();
  if (!proc.Open(BrowseUsersWindow())) return;
  Window& w = proc.window();

  // The shared definition is completed here with this window's list, buttons, popup and the
  // UpdateUsers form.
  BrowseDef def = UsersBrowseDef();
  def.procedure = proc.name();
  def.list = BROWSEUSERS::List;
  def.insert_button = BROWSEUSERS::Insert;
  def.change_button = BROWSEUSERS::Change;
  def.delete_button = BROWSEUSERS::Delete;
  def.popup = {{"&Insert", BROWSEUSERS::Insert, false},
               {"&Change", BROWSEUSERS::Change},
               {"&Delete", BROWSEUSERS::Delete}};
  def.form = UpdateUsers;
  Browse browse(def, w);
  (void)browse.Start();

  // The sheet and the list stretch with the window, the three buttons move down, and Close moves
  // right and down.
  auto fit = [&] {
    FollowWindowSize(w, BrowseUsersWindow(),
                     {{.field = BROWSEUSERS::Sheet, .stretch = true},
                      {.field = BROWSEUSERS::List, .stretch = true},
                      {.field = BROWSEUSERS::Insert, .move_down = true},
                      {.field = BROWSEUSERS::Change, .move_down = true},
                      {.field = BROWSEUSERS::Delete, .move_down = true},
                      {.field = BROWSEUSERS::Close, .move_right = true, .move_down = true}});
  };
  while (w.Accept()) {
    // The browse takes its own events first, then the list-window handling, which is given `fit`;
    // whatever is left falls through to the Close check.
    if (browse.TakeEvent() || ListWindowEvent(proc, browse, fit)) continue;
    if (Event() == EVENT::Accepted && Field() == BROWSEUSERS::Close) {
      proc.response = RESPONSE::Completed;
      PostEvent(EVENT::CloseWindow);
    }
  }
}

}  // namespace kv
