// The password list, used through the headless driver as a person would, from the
// frame's menu (Ctrl+P) over real data files: the user is chosen first; each tab shows
// only that user's records in its order; new records belong to the current user; copy
// buttons and the popups put fields on the clipboard; the clipboard field follows the
// clipboard; two lists of two users stay apart; a cancelled user switch keeps the user.
// The record form and the full display are small stand-ins that write what they are told
// and note what they were given, except in the last test, which goes through the real ones.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/browse_passwords.h"
#include "app/main_frame.h"
#include "app/procedure.h"
#include "app/procedures.h"
#include "app/window_placement.h"
#include "app/windows/browse_passwords.h"
#include "app/windows/main_windows.h"
#include "app/windows/select_users.h"
#include "app/windows/update_passwords.h"
#include "config_sandbox.h"
#include "integrity_fixture.h"
#include "runtime/profile.h"
#include "ui/headless/driver.h"

namespace kv {
namespace {

namespace F = BROWSEPASSWORDS;
using testing::Trimmed;

struct Record {
  std::string user, service, url, name, password, notes, more_notes;
};

void WriteFields(const Record& r) {
  FileInstance& p = Instance(Passwords);
  SetStringField(p, passwords_field::kService, r.service);
  SetStringField(p, passwords_field::kUrl, r.url);
  SetStringField(p, passwords_field::kName, r.name);
  SetStringField(p, passwords_field::kPassword, r.password);
  SetStringField(p, passwords_field::kConfirmPassword, r.password);
  SetMemo(p, 1, r.notes);
  SetMemo(p, 2, r.more_notes);
}

// The form's stand-in: what it was given, and what it writes (nothing: cancelled).
struct FormLog {
  int32_t request = 0;
  std::string primed_user;  // P_:User as the form found it
  std::string service;      // P_:Service as the form found it
  std::optional<Record> write;
};
FormLog g_form;
std::vector<std::string> g_displayed;  // services DisplayAll was called for

std::string BufferField(int field) {
  return Trimmed(FieldBytes(Instance(Passwords), field));
}

void StandInForm() {
  ProcedureScope proc("UpdatePasswords");
  g_form.request = proc.request;
  g_form.primed_user = BufferField(passwords_field::kUser);
  g_form.service = BufferField(passwords_field::kService);
  if (!g_form.write) return;
  if (proc.request == REQUEST::Delete) {
    Delete(Passwords);
  } else {
    // The form makes every record the current user's.
    SetStringField(Instance(Passwords), passwords_field::kUser,
                   FieldBytes(Instance(Users), users_field::kName));
    WriteFields(*g_form.write);
    proc.request == REQUEST::Insert ? Add(Passwords) : Put(Passwords);
  }
  if (ErrorCode() == 0) proc.response = RESPONSE::Completed;
}

void AddUser(const std::string& name) {
  ClearRecord(Instance(Users));
  SetStringField(Instance(Users), users_field::kName, name);
  SetStringField(Instance(Users), users_field::kPassword, "Not Required");
  Add(Users);
  EXPECT_EQ(ErrorCode(), 0) << name;
}

void StandInDisplay() {
  g_displayed.push_back(BufferField(passwords_field::kService));
}

// Users Ann and Bob; Ann's records are stored under her name in two letter cases.
const Record kAnnRecords[] = {
    {"ann", "Bank", "https://bank.example", "ann.b", "b4nk   ", "branch 12", "card 9"},
    {"ANN", "Mail", "https://a-mail.example", "annmail", "m41l", "", "second note"},
    {"Ann", "Shop", "https://zshop.example", "zed", "sh0p", "lots of notes", ""},
};
const Record kBobRecords[] = {
    {"Bob", "Bank", "https://bank.example", "bob.b", "bobpw", "", ""},
    {"Bob", "Forum", "https://forum.example", "bobby", "fpw", "", ""},
};

class BrowsePasswordsTest : public testing::DataDirectory {
 protected:
  void SetUp() override {
    DataDirectory::SetUp();
    g_form = {};
    g_displayed.clear();
    RegisterProcedures();
    SetPasswordListCalls({StandInForm, StandInDisplay});
  }
  void TearDown() override {
    if (frame_) {
      for (const WindowSnapshot& open : d.Windows())
        if (open.id != frame_) (void)d.CloseBox(open.id);
      (void)d.CloseBox(frame_);
      EXPECT_TRUE(d.WaitEnd());
    }
    SetPasswordListCalls({});
    DataDirectory::TearDown();
  }
  void Seed(bool bob = true) {
    Open(Users, kOpenReadWriteDenyNone);
    AddUser("Ann");
    if (bob) AddUser("Bob");
    Close(Users);
    Open(Passwords, kOpenReadWriteDenyNone);
    auto add = [](const Record& r) {
      ClearRecord(Instance(Passwords));
      SetStringField(Instance(Passwords), passwords_field::kUser, r.user);
      WriteFields(r);
      Add(Passwords);
      EXPECT_EQ(ErrorCode(), 0) << r.service;
    };
    for (const Record& r : kAnnRecords)
      add(r);
    for (const Record& r : kBobRecords)
      add(r);
    Close(Passwords);
  }
  void StartFrame() {
    d.Start(ProgramBody);
    ASSERT_TRUE(d.WaitIdle());
    frame_ = d.Find("MAIN$APPFRAME");
    ASSERT_NE(frame_, 0);
  }
  // Ctrl+P on the frame, then the user (row `user_row` of the choice; 0: the choice is
  // made without a list). Returns the new list's window, 0 when none is open.
  int OpenList(int user_row) {
    const int before = d.Find("BROWSEPASSWORDS$QUICKWINDOW");
    EXPECT_TRUE(d.Key(frame_, KEY::Ctrl | 'P'));
    EXPECT_TRUE(d.WaitIdle());
    if (user_row > 0) ChooseUser(user_row);
    const int list = d.Find("BROWSEPASSWORDS$QUICKWINDOW");
    return list == before ? 0 : list;
  }
  void ChooseUser(int row) {
    int choice = d.Find("SELECTUSERS$QUICKWINDOW");
    ASSERT_NE(choice, 0);
    ASSERT_TRUE(d.SelectRow(choice, SELECTUSERS::List, row));
    ASSERT_TRUE(d.Click(choice, SELECTUSERS::Select));
    ASSERT_TRUE(d.WaitIdle());
  }
  const ControlSnapshot* List(int w) {
    snapshot_ = d.Window(w);
    return snapshot_ ? snapshot_->Control(F::List) : nullptr;
  }
  // Column `column` (0: Service, 1: URL, 2: Name, 3: Notes) of every row shown.
  std::vector<std::string> Column(int w, int column = 0) {
    std::vector<std::string> cells;
    const ControlSnapshot* c = List(w);
    if (!c) return cells;
    for (const std::string& row : c->items) {
      size_t start = 0;
      for (int i = 0; i < column; ++i)
        start = row.find('\t', start) + 1;
      cells.push_back(Trimmed(row.substr(start, row.find('\t', start) - start)));
    }
    return cells;
  }
  std::string Highlighted(int w, int column = 0) {
    const ControlSnapshot* c = List(w);
    if (!c || c->selected < 1) return "";
    const size_t row = size_t(c->selected) - 1;  // Column takes a new snapshot
    std::vector<std::string> cells = Column(w, column);
    return row < cells.size() ? cells[row] : "";
  }
  void Do(bool done) {
    ASSERT_TRUE(done);
    ASSERT_TRUE(d.WaitIdle());
  }

  Driver d;
  int frame_ = 0;
  std::optional<WindowSnapshot> snapshot_;
};

using Services = std::vector<std::string>;

TEST_F(BrowsePasswordsTest, CancellingTheUserChoiceClosesTheList) {
  Seed();
  StartFrame();
  ASSERT_TRUE(d.Key(frame_, KEY::Ctrl | 'P'));
  ASSERT_TRUE(d.WaitIdle());
  int choice = d.Find("SELECTUSERS$QUICKWINDOW");
  ASSERT_NE(choice, 0);
  ASSERT_TRUE(d.Click(choice, SELECTUSERS::Cancel));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Find("BROWSEPASSWORDS$QUICKWINDOW"), 0);
  EXPECT_EQ(GetProfileString(ConfigFilePath(kPlacementFileName), "BrowsePasswords", "?Browse:1"),
            "")
      << "no column format was read, so none is written";
}

TEST_F(BrowsePasswordsTest, EachTabShowsOnlyTheUsersRecordsInItsOrder) {
  Seed();
  StartFrame();
  const int w = OpenList(1);
  ASSERT_NE(w, 0);
  EXPECT_EQ(d.Window(w)->caption, "Passwords");
  EXPECT_EQ(Trimmed(d.Value(w, F::InfoLine)),
            "Keyvora - For more information, select HELP then TIPS");
  // User names match without regard to letter case; Bob's "Bank" is not Ann's.
  EXPECT_EQ(Column(w), (Services{"Bank", "Mail", "Shop"}));
  EXPECT_EQ(Column(w, 3), (Services{"branch 12", "", "lots of notes"}));

  // A new tab keeps the highlighted record, in the new order.
  ASSERT_TRUE(d.SelectRow(w, F::List, 3));
  Do(d.ChooseTab(w, F::Sheet, F::UrlTab));
  EXPECT_EQ(Column(w, 1),
            (Services{"https://a-mail.example", "https://bank.example", "https://zshop.example"}));
  EXPECT_EQ(Highlighted(w), "Shop");
  // The locator: the first URL at or after the letter typed, in any case.
  Do(d.Key(w, KEY::ForCharacter('H'), F::List));
  EXPECT_EQ(Highlighted(w), "Mail");
  Do(d.Key(w, KEY::ForCharacter('i'), F::List));
  EXPECT_EQ(Highlighted(w), "Shop") << "past the last URL: the last record";

  Do(d.ChooseTab(w, F::Sheet, F::NameTab));
  EXPECT_EQ(Column(w, 2), (Services{"ann.b", "annmail", "zed"}));
  Do(d.Key(w, KEY::ForCharacter('a'), F::List));
  EXPECT_EQ(Highlighted(w), "Bank");
  Do(d.Key(w, KEY::Ctrl | KEY::End, F::List));
  EXPECT_EQ(Highlighted(w, 2), "zed") << "Ann's last name, not Bob's";
}

TEST_F(BrowsePasswordsTest, ANewRecordBelongsToTheCurrentUserWhateverTheTab) {
  Seed();
  StartFrame();
  const int w = OpenList(2);  // Bob
  ASSERT_NE(w, 0);
  EXPECT_EQ(Column(w), (Services{"Bank", "Forum"}));
  Do(d.ChooseTab(w, F::Sheet, F::NameTab));
  g_form.write = Record{"", "Games", "https://games.example", "b0b", "gpw", "", ""};
  Do(d.Key(w, KEY::Insert, F::List));
  EXPECT_EQ(g_form.request, REQUEST::Insert);
  EXPECT_EQ(g_form.primed_user, "Bob");
  EXPECT_EQ(g_form.service, "") << "a new record starts blank";
  EXPECT_EQ(Column(w, 2), (Services{"b0b", "bob.b", "bobby"}));
  EXPECT_EQ(Highlighted(w), "Games") << "the list comes back on the record written";
  EXPECT_EQ(d.Window(w)->focus, F::List);

  // Change through a double-click: the form gets the highlighted record.
  g_form.write = Record{"", "Games", "https://games.example", "zz", "gpw2", "", ""};
  Do(d.Key(w, KEY::MouseLeft2, F::List));
  EXPECT_EQ(g_form.request, REQUEST::Change);
  EXPECT_EQ(g_form.service, "Games");
  EXPECT_EQ(Column(w, 2), (Services{"bob.b", "bobby", "zz"}));
  EXPECT_EQ(Highlighted(w), "Games");

  // Delete through the list's popup.
  d.ScriptPopup(3);
  Do(d.RightClickRow(w, F::List, 1));
  EXPECT_EQ(g_form.request, REQUEST::Delete);
  EXPECT_EQ(g_form.service, "Bank");
  EXPECT_EQ(Column(w), (Services{"Forum", "Games"}));

  Open(Passwords, kOpenReadWriteDenyNone);
  EXPECT_TRUE(testing::ReadPassword("BOB", "Games"));
  EXPECT_EQ(BufferField(passwords_field::kUser), "Bob");
  Close(Passwords);
}

TEST_F(BrowsePasswordsTest, CopyButtonsReReadTheRecordAndDropTrailingBlanks) {
  Seed();
  StartFrame();
  const int w = OpenList(1);
  ASSERT_NE(w, 0);
  ASSERT_TRUE(d.SelectRow(w, F::List, 1));  // Bank
  const struct {
    int button;
    const char* clipboard;
  } copies[] = {
      {F::CopyName, "ann.b"},
      {F::CopyPassword, "b4nk"},  // stored as "b4nk   "
      {F::CopyUrl, "https://bank.example"},
      {F::CopyNotes, "branch 12"},
      {F::CopyMoreNotes, "card 9"},
      {F::CopyService, "Bank"},
  };
  for (const auto& copy : copies) {
    d.SetClipboard("before");
    Do(d.Click(w, copy.button));
    EXPECT_EQ(d.Clipboard(), copy.clipboard) << copy.button;
  }
  // An empty field empties the clipboard.
  ASSERT_TRUE(d.SelectRow(w, F::List, 2));  // Mail, without notes
  d.SetClipboard("before");
  Do(d.Click(w, F::CopyNotes));
  EXPECT_EQ(d.Clipboard(), "");

  // The record is read again: a password changed since the page was read is the one
  // copied.
  Open(Passwords, kOpenReadWriteDenyNone);
  ASSERT_TRUE(testing::ReadPassword("ANN", "Mail"));
  SetStringField(Instance(Passwords), passwords_field::kPassword, "n3w");
  Put(Passwords);
  ASSERT_EQ(ErrorCode(), 0);
  Close(Passwords);
  Do(d.Click(w, F::CopyPassword));
  EXPECT_EQ(d.Clipboard(), "n3w");
}

TEST_F(BrowsePasswordsTest, TheClipboardFieldFollowsTheClipboardUnlessItHasTheFocus) {
  Seed();
  d.SetClipboard("at the start");
  StartFrame();
  const int w = OpenList(1);
  ASSERT_NE(w, 0);
  EXPECT_EQ(Trimmed(d.Value(w, F::ClipContents)), "at the start");

  d.SetClipboard("from another program");
  Do(d.SelectRow(w, F::List, 2));
  EXPECT_EQ(Trimmed(d.Value(w, F::ClipContents)), "from another program");

  Do(d.Focus(w, F::ClipContents));
  d.SetClipboard("not while focused");
  Do(d.Post(w, EVENT::GainFocus));
  EXPECT_EQ(Trimmed(d.Value(w, F::ClipContents)), "from another program");

  // Accepting the field puts its text (without trailing blanks) on the clipboard.
  Do(d.Type(w, F::ClipContents, "typed here  "));
  EXPECT_EQ(d.Clipboard(), "typed here");

  // Longer clipboard text shows its first 90 characters.
  Do(d.Focus(w, F::List));
  d.SetClipboard(std::string(95, 'x'));
  Do(d.Post(w, EVENT::GainFocus));
  EXPECT_EQ(d.Value(w, F::ClipContents), std::string(90, 'x'));
}

TEST_F(BrowsePasswordsTest, TheWindowPopupCopiesFiltersAndDisplays) {
  Seed();
  StartFrame();
  const int w = OpenList(1);
  ASSERT_NE(w, 0);
  ASSERT_TRUE(d.SelectRow(w, F::List, 3));  // Shop
  // A right-click beside the list (on the copy group) raises the window's popup.
  ASSERT_TRUE(d.Key(w, KEY::MouseRight, F::CopyGroup));
  std::optional<Request> popup = d.WaitForRequest();
  ASSERT_TRUE(popup);
  std::string items;
  for (const PopupItem& item : popup->items)
    items += (items.empty() ? "" : "|") + (item.separator ? "-" : item.text);
  EXPECT_EQ(items,
            "&Insert|&Change|&Delete|-|Copy &Name|Copy &Password|Copy &URL|Copy No&tes|"
            "Copy &More Notes|Copy &Service|-|&Filter Clipboard|-|Display &All");
  ASSERT_TRUE(d.ChoosePopup(5));  // Copy &Password
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Clipboard(), "sh0p");

  d.ScriptPopup(11);  // Display &All
  Do(d.Key(w, KEY::MouseRight, F::InfoLine));
  EXPECT_EQ(g_displayed, std::vector<std::string>{"Shop"});

  // The list's own filter: control characters and runs of blanks go; the field shows
  // the clipboard as it reads back.
  d.SetClipboard("a\tb  c_d");
  d.ScriptPopup(10);  // &Filter Clipboard
  Do(d.Key(w, KEY::MouseRight, F::CopyGroup));
  EXPECT_EQ(d.Clipboard(), "ab cd");
  EXPECT_EQ(Trimmed(d.Value(w, F::ClipContents)), "ab cd");

  d.ScriptPopup(2);  // &Change
  Do(d.Key(w, KEY::MouseRight, F::CopyGroup));
  EXPECT_EQ(g_form.request, REQUEST::Change);
  EXPECT_EQ(g_form.service, "Shop");
}

TEST_F(BrowsePasswordsTest, AnEmptyListOffersOnlyInsertAndCopiesNothing) {
  Seed(false);
  Open(Users, kOpenReadWriteDenyNone);
  AddUser("Cy");
  Close(Users);
  StartFrame();
  const int w = OpenList(2);  // Cy, who has no records
  ASSERT_NE(w, 0);
  EXPECT_TRUE(Column(w).empty());
  d.SetClipboard("kept");
  Do(d.Click(w, F::CopyPassword));
  EXPECT_EQ(d.Clipboard(), "kept");
  ASSERT_TRUE(d.Key(w, KEY::MouseRight, F::CopyGroup));
  std::optional<Request> popup = d.WaitForRequest();
  ASSERT_TRUE(popup);
  std::vector<bool> enabled;
  for (const PopupItem& item : popup->items)
    if (!item.separator) enabled.push_back(item.enabled);
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, false, false, false, false, false,
                                        false, true, false}));
  ASSERT_TRUE(d.ChoosePopup(0));
  ASSERT_TRUE(d.WaitIdle());
}

TEST_F(BrowsePasswordsTest, TwoListsOfTwoUsersStayApart) {
  Seed();
  StartFrame();
  const int ann = OpenList(1);
  ASSERT_NE(ann, 0);
  const int bob = OpenList(2);
  ASSERT_NE(bob, 0);
  ASSERT_NE(ann, bob);
  EXPECT_EQ(Column(bob), (Services{"Bank", "Forum"}));
  // Each list, refreshed and in another tab, keeps its own user's records.
  Do(d.Post(ann, EVENT::GainFocus));
  Do(d.ChooseTab(ann, F::Sheet, F::UrlTab));
  EXPECT_EQ(Column(ann), (Services{"Mail", "Bank", "Shop"}));
  Do(d.ChooseTab(bob, F::Sheet, F::NameTab));
  EXPECT_EQ(Column(bob), (Services{"Bank", "Forum"}));
  // A new record in Bob's list is Bob's, whatever Ann's list shows.
  g_form.write = Record{"", "Chat", "https://chat.example", "bc", "cpw", "", ""};
  Do(d.Click(bob, F::Insert));
  EXPECT_EQ(g_form.primed_user, "Bob");
  Do(d.Post(ann, EVENT::GainFocus));
  EXPECT_EQ(Column(ann), (Services{"Mail", "Bank", "Shop"}));
  EXPECT_EQ(Column(bob, 2), (Services{"bc", "bob.b", "bobby"}));
}

TEST_F(BrowsePasswordsTest, ADifferentUserReplacesTheListAndACancelKeepsTheFormerOne) {
  Seed();
  StartFrame();
  const int w = OpenList(1);
  ASSERT_NE(w, 0);
  Do(d.ChooseTab(w, F::Sheet, F::UrlTab));
  Do(d.Click(w, F::DifferentUser));
  int choice = d.Find("SELECTUSERS$QUICKWINDOW");
  ASSERT_NE(choice, 0);
  Do(d.Click(choice, SELECTUSERS::Cancel));
  EXPECT_EQ(Column(w), (Services{"Mail", "Bank", "Shop"})) << "still Ann's";
  g_form.write = Record{"", "Tax", "https://tax.example", "t", "tpw", "", ""};
  Do(d.Click(w, F::Insert));
  EXPECT_EQ(g_form.primed_user, "Ann") << "the former user is the current one again";

  // Bob chosen: every tab shows his records from his first one on.
  Do(d.Click(w, F::DifferentUser));
  ChooseUser(2);
  EXPECT_EQ(Column(w), (Services{"Bank", "Forum"}));
  EXPECT_EQ(List(w)->selected, 1);
  Do(d.ChooseTab(w, F::Sheet, F::ServiceTab));
  EXPECT_EQ(Column(w), (Services{"Bank", "Forum"}));
  Do(d.ChooseTab(w, F::Sheet, F::NameTab));
  EXPECT_EQ(Column(w, 2), (Services{"bob.b", "bobby"}));
}

TEST_F(BrowsePasswordsTest, TheWindowKeepsItsSizeRulesAndItsColumnFormat) {
  Seed();
  StartFrame();
  int w = OpenList(1);
  ASSERT_NE(w, 0);
  const Rect window = BrowsePasswordsWindow().at;
  const Rect list = d.Window(w)->Control(F::List)->at;
  const Rect close = d.Window(w)->Control(F::Close)->at;
  ASSERT_TRUE(d.Place(w, {0, 0, window.width + 50, window.height + 30}));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Window(w)->Control(F::List)->at,
            (Rect{list.x, list.y, list.width + 50, list.height + 30}));
  EXPECT_EQ(d.Window(w)->Control(F::Close)->at,
            (Rect{close.x + 50, close.y + 30, close.width, close.height}));
  EXPECT_EQ(Column(w), (Services{"Bank", "Mail", "Shop"}));
  // Smaller than the window's least size: set back, nothing cut off.
  ASSERT_TRUE(d.Place(w, {0, 0, 150, 80}));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_GE(d.Window(w)->at.width, 200);
  EXPECT_GE(d.Window(w)->at.height, 100);
  EXPECT_EQ(d.Window(w)->Control(F::List)->at, list);

  ASSERT_TRUE(d.ResizeColumn(w, F::List, 1, 120));
  Do(d.Click(w, F::Close));
  EXPECT_EQ(d.Find("BROWSEPASSWORDS$QUICKWINDOW"), 0);
  const std::string format =
      GetProfileString(ConfigFilePath(kPlacementFileName), "BrowsePasswords", "?Browse:1");
  EXPECT_EQ(format,
            "80L(2)|M~Service~@s30@120L(2)|M~URL~@s90@80L(2)|M~Name~@s30@80L(2)|M~Notes~@s255@");
  w = OpenList(1);
  ASSERT_NE(w, 0);
  EXPECT_EQ(d.Window(w)->Control(F::List)->format, format);
}

// The real record form and full display, reached through the list: a record inserted in
// the "N&ame" tab is the current user's and comes back highlighted; a change through
// Ctrl+Enter writes the new password over it; "Display &All" shows the highlighted one;
// a delete asks first and the list reads its page again without the record.
TEST_F(BrowsePasswordsTest, TheRecordFormInsertsChangesAndDeletesThroughTheList) {
  namespace U = UPDATEPASSWORDS;
  RegisterProcedures();  // the program's own form and full display
  Seed();
  StartFrame();
  const int w = OpenList(2);  // Bob
  ASSERT_NE(w, 0);
  Do(d.ChooseTab(w, F::Sheet, F::NameTab));
  Do(d.Click(w, F::Insert));
  int form = d.Find("UPDATEPASSWORDS$QUICKWINDOW");
  ASSERT_NE(form, 0);
  for (const auto& [field, text] :
       std::vector<std::pair<int, std::string>>{{U::Service, "Games"},
                                                {U::Url, "https://games.example"},
                                                {U::Name, "b0b"},
                                                {U::Password, "g4mes"},
                                                {U::Confirm, "g4mes"}})
    ASSERT_TRUE(d.Type(form, field, text)) << field;
  Do(d.Click(form, U::Ok));
  EXPECT_EQ(d.Find("UPDATEPASSWORDS$QUICKWINDOW"), 0);
  EXPECT_EQ(Column(w, 2), (Services{"b0b", "bob.b", "bobby"}));
  EXPECT_EQ(Highlighted(w), "Games");

  Do(d.Key(w, KEY::CtrlEnter, F::List));
  form = d.Find("UPDATEPASSWORDS$QUICKWINDOW");
  ASSERT_NE(form, 0);
  EXPECT_EQ(Trimmed(d.Value(form, U::Service)), "Games");
  ASSERT_TRUE(d.Type(form, U::Password, "n3w-g4mes"));
  ASSERT_TRUE(d.Type(form, U::Confirm, "n3w-g4mes"));
  Do(d.Click(form, U::Ok));
  EXPECT_EQ(Highlighted(w), "Games");
  Do(d.Click(w, F::CopyPassword));
  EXPECT_EQ(d.Clipboard(), "n3w-g4mes");

  d.ScriptPopup(11);  // Display &All
  Do(d.Key(w, KEY::MouseRight, F::CopyGroup));
  const int shown = d.Find("DISPLAYALL$WINDOW");
  ASSERT_NE(shown, 0);
  ASSERT_TRUE(d.CloseBox(shown));
  ASSERT_TRUE(d.WaitIdle());

  d.ScriptMessage(BUTTON::Ok);  // the delete question
  Do(d.Key(w, KEY::Delete, F::List));
  EXPECT_EQ(Column(w, 2), (Services{"bob.b", "bobby"}));

  Open(Passwords, kOpenReadWriteDenyNone);
  EXPECT_FALSE(testing::ReadPassword("Bob", "Games"));
  Close(Passwords);
}

}  // namespace
}  // namespace kv
