// BrowsePasswords; see browse_passwords.h.
#include "app/browse_passwords.h"

#include <cstring>
#include <string>

#include "app/clipboard.h"
#include "app/procedure.h"
#include "app/record_fields.h"
#include "app/select_users.h"
#include "app/window_fit.h"
#include "app/windows/browse_passwords.h"
#include "runtime/bindings.h"
#include "runtime/text_trim.h"
#include "storage/file_instance.h"
#include "views/field_bindings.h"

namespace kv {
namespace {

namespace F = BROWSEPASSWORDS;

PasswordListCalls& Calls() {
  static PasswordListCalls* calls = new PasswordListCalls;  // used until the process ends
  return *calls;
}

constexpr const char* kInfoLine = "Keyvora - For more information, select HELP then TIPS";

// The orders in the sheet's tab order; Browse numbers them 1 to 3 the same way.
struct PasswordOrder {
  int tab;
  int key;  // index into the file's keys
  int sort_field;
  int second_field;  // cleared when the locator or the thumb set the sort field
  const char* variable;
  const char* filter;
};
constexpr PasswordOrder kOrders[] = {
    {F::ServiceTab, 0, passwords_field::kService, passwords_field::kName,
     "BRW1::Sort3:Reset:U_:Name", "UPPER(P_:User) = UPPER(BRW1::Sort3:Reset:U_:Name)"},
    {F::UrlTab, 2, passwords_field::kUrl, passwords_field::kName, "BRW1::Sort1:Save:P_:User",
     "UPPER(P_:User) = UPPER(BRW1::Sort1:Save:P_:User)"},
    {F::NameTab, 1, passwords_field::kName, passwords_field::kService, "BRW1::Sort2:Save:P_:User",
     "UPPER(P_:User) = UPPER(BRW1::Sort2:Save:P_:User)"},
};
constexpr int kOrderCount = int(std::size(kOrders));

// The window popup's items, in order ("-" is a separator and not counted); items 1 to 9
// press the button beside them, 10 filters the clipboard, 11 shows the whole record.
struct WindowPopupItem {
  const char* text;
  int button;
  bool needs_row;
};
constexpr WindowPopupItem kWindowPopup[] = {
    {"&Insert", F::Insert, false},
    {"&Change", F::Change, true},
    {"&Delete", F::Delete, true},
    {"-", 0, false},
    {"Copy &Name", F::CopyName, true},
    {"Copy &Password", F::CopyPassword, true},
    {"Copy &URL", F::CopyUrl, true},
    {"Copy No&tes", F::CopyNotes, true},
    {"Copy &More Notes", F::CopyMoreNotes, true},
    {"Copy &Service", F::CopyService, true},
    {"-", 0, false},
    {"&Filter Clipboard", 0, false},
    {"-", 0, false},
    {"Display &All", 0, true},
};
constexpr int kFilterClipboardItem = 10;
constexpr int kDisplayAllItem = 11;

// The text a copy button puts on the clipboard, from the record in the buffer.
std::string CopiedText(int button) {
  const FileInstance& record = Instance(Passwords);
  switch (button) {
    case F::CopyName:
      return FieldText(Passwords, passwords_field::kName);
    case F::CopyPassword:
      return FieldText(Passwords, passwords_field::kPassword);
    case F::CopyUrl:
      return FieldText(Passwords, passwords_field::kUrl);
    case F::CopyNotes:
      return std::string(MemoText(record, 1));
    case F::CopyMoreNotes:
      return std::string(MemoText(record, 2));
    case F::CopyService:
      return FieldText(Passwords, passwords_field::kService);
  }
  return {};
}

bool IsCopyButton(int field) {
  return field >= F::CopyName && field <= F::CopyService;
}

std::string CurrentUser() {
  return std::string(FieldBytes(Instance(Users), users_field::kName));
}

}  // namespace

void SetPasswordListCalls(PasswordListCalls calls) {
  Calls() = std::move(calls);
}

BrowseDef PasswordsBrowseDef(PasswordFilterUsers& users) {
  BrowseDef def{
      .procedure = "BrowsePasswords",
      .file = &Passwords,
      .list = F::List,
      .columns = {{.field = passwords_field::kService},
                  {.field = passwords_field::kUrl},
                  {.field = passwords_field::kName},
                  {.memo = 1, .width = 255}},
      .insert_button = F::Insert,
      .change_button = F::Change,
      .delete_button = F::Delete,
      .popup = {{"&Insert", F::Insert, false}, {"&Change", F::Change}, {"&Delete", F::Delete}}};
  for (int i = 0; i < kOrderCount; ++i) {
    const PasswordOrder& o = kOrders[i];
    std::memset(users.user[i], ' ', kPasswordFilterWidth);
    Bind(o.variable, StringVariable(users.user[i], kPasswordFilterWidth));
    def.orders.push_back({.key = o.key,
                          .filter = o.filter,
                          .sort_field = o.sort_field,
                          .second_field = o.second_field,
                          // Positions and new records start at the order's user.
                          .prime = [user = users.user[i]] {
                            SetFieldText(Passwords, passwords_field::kUser,
                                         std::string_view(user, kPasswordFilterWidth));
                          }});
  }
  return def;
}

int PasswordOrderOfTab(int tab) {
  for (int i = 0; i < kOrderCount; ++i)
    if (kOrders[i].tab == tab) return i + 1;
  return 1;  // the default order, by service
}

void BrowsePasswords() {
  ProcedureScope proc("BrowsePasswords");
  if (!proc.UseFile(Passwords)) return;
  BindFields(Passwords);  // P_:User of the filters, P_:Notes and P_:MoreNotes
  if (!proc.UseFile(Users)) return;
  BindFields(Users);
  if (!proc.Open(BrowsePasswordsWindow())) return;
  Window& w = proc.window();

  // Without a user the window closes before it shows anything (and before the list's
  // column format is read, so the one saved is left alone).
  if (CallProcedure(SelectUsers, REQUEST::Select) != RESPONSE::Completed) return;

  // The filter variables, and each one's value at its order's last reset.
  PasswordFilterUsers filter_users;
  std::string last_reset[kOrderCount];
  BrowseDef def = PasswordsBrowseDef(filter_users);
  def.procedure = proc.name();
  def.form = Calls().form;
  // The order of the tab shown takes the current user; a new user starts the list again
  // at the top, a new tab keeps the highlighted record, anything else reads the page again.
  Browse browse(def, w);
  auto take_user = [&](int order) {
    const std::string user = CurrentUser();
    std::memcpy(filter_users.user[order - 1], user.data(), kPasswordFilterWidth);
    const bool changed = user != last_reset[order - 1];
    last_reset[order - 1] = user;
    return changed;
  };
  auto update_list = [&] {
    const int order = PasswordOrderOfTab(w.GetInt(F::Sheet, PROP::ChoiceTab));
    const bool new_user = take_user(order);
    if (order != browse.order()) {
      browse.SetOrder(order);
    } else if (new_user) {
      browse.ResetToTop();
    } else {
      browse.Refresh();
    }
  };

  (void)take_user(PasswordOrderOfTab(F::ServiceTab));
  w.Use(F::ClipContents, UseRef::String(&ClipContents, kClipContentsWidth));
  ClipContents = FixedWidth(ClipboardText(), kClipContentsWidth);
  w.Change(F::InfoLine, kInfoLine);
  (void)browse.Start();
  w.Alert(KEY::MouseRight);  // the window popup (the list's own right button comes first)
  // The list filter's work string, as the frame's command has its own.
  std::string clip_work(kClipWorkSize, ' ');

  auto fit = [&] {
    FollowWindowSize(w, BrowsePasswordsWindow(),
                     {{.field = F::Sheet, .stretch = true},
                      {.field = F::List, .stretch = true},
                      {.field = F::DifferentUser, .move_down = true},
                      {.field = F::Insert, .move_down = true},
                      {.field = F::Change, .move_down = true},
                      {.field = F::Delete, .move_down = true},
                      {.field = F::Close, .move_right = true, .move_down = true},
                      {.field = F::CopyGroup, .move_down = true},
                      {.field = F::CopyName, .move_down = true},
                      {.field = F::CopyPassword, .move_down = true},
                      {.field = F::CopyUrl, .move_down = true},
                      {.field = F::CopyNotes, .move_down = true},
                      {.field = F::CopyMoreNotes, .move_down = true},
                      {.field = F::CopyService, .move_down = true},
                      {.field = F::ClipPrompt, .move_down = true},
                      {.field = F::ClipContents, .move_down = true},
                      {.field = F::InfoLine, .move_down = true}});
  };
  auto copy = [&](int button) {
    if (browse.ReadHighlighted()) SetClipboard(CopiedText(button));
  };
  auto display_all = [&] {
    if (Calls().display_all && browse.ReadHighlighted()) {
      (void)CallProcedure(Calls().display_all);
      w.Select(F::List);
    }
  };
  auto different_user = [&] {
    const std::string saved_user = Instance(Users).record;  // SavedUser
    (void)browse.ReadHighlighted();
    (void)CallProcedure(SelectUsers, REQUEST::Select);
    // A cancelled choice leaves no user: the former one comes back before the refresh.
    if (TrimRight(CurrentUser()).empty()) Instance(Users).record = saved_user;
    proc.Refresh(update_list);
  };
  auto window_popup = [&] {
    const bool row = browse.ReadHighlighted();
    std::string text;
    for (const WindowPopupItem& item : kWindowPopup) {
      if (!text.empty()) text += '|';
      if (item.needs_row && !row) text += '~';
      text += item.text;
    }
    const int chosen = Popup(text);
    int n = 0;
    for (const WindowPopupItem& item : kWindowPopup) {
      if (std::strcmp(item.text, "-") == 0 || ++n != chosen) continue;
      if (item.button != 0) PostEvent(EVENT::Accepted, item.button);
    }
    if (chosen == kFilterClipboardItem) {
      FilterClipboard(clip_work, ClipFilterCaller::kList);
      w.Display(F::ClipContents);
    } else if (chosen == kDisplayAllItem) {
      display_all();
    }
  };

  while (w.Accept()) {
    FollowClipboard(w, F::ClipContents);
    if (browse.TakeEvent() || ListWindowEvent(proc, browse, fit, update_list)) continue;
    switch (Event()) {
      case EVENT::NewSelection:
        if (Field() == F::Sheet) proc.Refresh(update_list);
        break;
      case EVENT::AlertKey:
        if (Field() == 0 && KeyCode() == KEY::MouseRight) window_popup();
        break;
      case EVENT::Accepted:
        if (IsCopyButton(Field())) {
          copy(Field());
        } else if (Field() == F::ClipContents) {
          AcceptClipContents();
        } else if (Field() == F::DifferentUser) {
          different_user();
        } else if (Field() == F::Close) {
          PostEvent(EVENT::CloseWindow);  // answers 2, as every way out of the list
        }
        break;
    }
  }
}

}  // namespace kv
