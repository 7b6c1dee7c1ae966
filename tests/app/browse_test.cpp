// The shared browse over a `Users` file of 1,000 names, through a small test list driven
// as a person would: keys scroll, page, jump and locate; the thumb drags to its stops;
// the popup and the list's keys reach the form, and the list comes back on the record the
// form wrote; the column format lives in KVR32.INI; a filter that cannot be set leaves
// the list empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/browse.h"
#include "app/main_frame.h"
#include "app/procedure.h"
#include "app/window_placement.h"
#include "config_sandbox.h"
#include "integrity_fixture.h"
#include "runtime/bindings.h"
#include "runtime/profile.h"
#include "ui/headless/driver.h"
#include "views/field_bindings.h"

namespace kv {
namespace {

using testing::AddUser;
using testing::Trimmed;

constexpr int kList = 1, kInsert = 2, kChange = 3, kDelete = 4, kClose = 5;
constexpr int kUsers = 1000;
constexpr const char* kFormat = "80L(2)|M~Name~@s30@";

// At the headless font a list 88 dialog units high shows a header and 10 rows.
const WindowDef kTestListDef{
    .name = "BROWSETEST$QUICKWINDOW",
    .caption = "Test Users",
    .at = {0, 0, 200, 120},
    .controls = {ControlDef{.kind = ControlKind::kList,
                            .field = kList,
                            .format = kFormat,
                            .at = {4, 4, 190, 88},
                            .scroll = true},
                 ControlDef{.kind = ControlKind::kButton,
                            .field = kInsert,
                            .text = "&Insert",
                            .at = {4, 96, 40, 14}},
                 ControlDef{.kind = ControlKind::kButton,
                            .field = kChange,
                            .text = "&Change",
                            .at = {48, 96, 40, 14}},
                 ControlDef{.kind = ControlKind::kButton,
                            .field = kDelete,
                            .text = "&Delete",
                            .at = {92, 96, 40, 14}},
                 ControlDef{.kind = ControlKind::kButton,
                            .field = kClose,
                            .text = "Cl&ose",
                            .at = {150, 96, 40, 14}}},
};

// Name i: a letter (40 names each) and three digits, so the names are in sorted order.
std::string NameOf(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "%c%03d", 'A' + i / 40, i % 40);
  return name;
}

// A popup's items as one text, '~' before the unavailable ones.
std::string PopupText(const Request& popup) {
  std::string text;
  for (const PopupItem& item : popup.items)
    text += (text.empty() ? "" : "|") + std::string(item.enabled ? "" : "~") + item.text;
  return text;
}

// The form's stand-in: what it was asked and saw, and what it does.
struct FormLog {
  int32_t request = 0;
  std::string saw;            // U_:Name as the form found it
  std::string new_name;       // written by insert and change; empty: the form is cancelled
  std::string password_user;  // P_:User as the form found it
};
FormLog g_form;

std::string UserName() {
  return Trimmed(FieldBytes(Instance(Users), users_field::kName));
}

std::string PasswordUser() {
  return Trimmed(FieldBytes(Instance(Passwords), passwords_field::kUser));
}

void TestForm() {
  ProcedureScope proc("TestForm");
  g_form.request = proc.request;
  g_form.saw = UserName();
  g_form.password_user = PasswordUser();
  if (g_form.new_name.empty()) return;
  if (proc.request == REQUEST::Delete) {
    Delete(Users);
  } else {
    SetStringField(Instance(Users), users_field::kName, g_form.new_name);
    proc.request == REQUEST::Insert ? Add(Users) : Put(Users);
  }
  if (ErrorCode() == 0) proc.response = RESPONSE::Completed;
}

std::string g_filter;  // the test list's filter
std::string g_buffer;  // U_:Name of the list's thread after its last event

void TestList() {
  InitialiseRuntime();
  ProcedureScope proc("BrowseTest");
  if (!proc.UseFile(Users) || !proc.Open(kTestListDef)) return;
  BindFields(Users);
  BrowseDef def{.procedure = "BrowseTest",
                .file = &Users,
                .list = kList,
                .columns = {{.field = users_field::kName}},
                .orders = {{.key = 0, .filter = g_filter, .sort_field = users_field::kName}},
                .insert_button = kInsert,
                .change_button = kChange,
                .delete_button = kDelete,
                .popup = {{"&Insert", kInsert, false}, {"&Change", kChange}, {"&Delete", kDelete}},
                .form = TestForm};
  Window& w = proc.window();
  Browse browse(def, w);
  ClearRecord(Instance(Users));
  (void)browse.Start();
  while (w.Accept()) {
    const bool taken = browse.TakeEvent();
    g_buffer = UserName();
    if (taken) continue;
    if (Event() == EVENT::Accepted && Field() == kClose) PostEvent(EVENT::CloseWindow);
  }
}

// A password list with two orders over one user's records: by service (key
// P_:KeyService) and by URL (P_:KeyURL), each filtered on the bound user name.
constexpr int kSheet = 6;
const WindowDef kTestPasswordsDef{
    .name = "BROWSETESTPASSWORDS$QUICKWINDOW",
    .caption = "Test Passwords",
    .at = {0, 0, 200, 120},
    .controls = {ControlDef{.kind = ControlKind::kSheet,
                            .field = kSheet,
                            .at = {0, 0, 200, 10},
                            .children = {ControlDef{.kind = ControlKind::kTab, .text = "Service"},
                                         ControlDef{.kind = ControlKind::kTab, .text = "URL"}}},
                 ControlDef{.kind = ControlKind::kList,
                            .field = kList,
                            .format = "40L~Service~@s30@40L~URL~@s90@40L~Notes~@s20@",
                            .at = {4, 4, 190, 88}},
                 ControlDef{.kind = ControlKind::kButton,
                            .field = kInsert,
                            .text = "&Insert",
                            .at = {4, 96, 40, 14}}},
};

char g_user[30];  // the bound user name the filters compare with

void TestPasswords() {
  InitialiseRuntime();
  ProcedureScope proc("BrowseTestPasswords");
  if (!proc.UseFile(Passwords) || !proc.Open(kTestPasswordsDef)) return;
  BindFields(Passwords);
  Bind("Test:User", StringVariable(g_user, sizeof g_user));
  auto prime = [] { SetStringField(Instance(Passwords), passwords_field::kUser, "ann"); };
  const std::string filter = "UPPER(P_:User) = UPPER(Test:User)";
  BrowseDef def{.procedure = "BrowseTestPasswords",
                .keep_format = false,
                .file = &Passwords,
                .list = kList,
                .columns = {{.field = passwords_field::kService},
                            {.field = passwords_field::kUrl},
                            {.memo = 1, .width = 20}},
                .orders = {{.key = 0,
                            .filter = filter,
                            .sort_field = passwords_field::kService,
                            .second_field = passwords_field::kName,
                            .prime = prime},
                           {.key = 2,
                            .filter = filter,
                            .sort_field = passwords_field::kUrl,
                            .second_field = passwords_field::kName,
                            .prime = prime}},
                .insert_button = kInsert,
                .form = TestForm};
  Window& w = proc.window();
  Browse browse(def, w);
  (void)browse.Start();
  while (w.Accept()) {
    if (browse.TakeEvent()) continue;
    if (Event() == EVENT::NewSelection && Field() == kSheet)
      browse.SetOrder(w.GetInt(kSheet, PROP::ChoiceTab));
  }
}

class BrowseTest : public testing::DataDirectory {
 protected:
  void SetUp() override {
    DataDirectory::SetUp();
    g_form = {};
    g_filter.clear();
  }
  void TearDown() override {
    if (started_) {
      for (const WindowSnapshot& open : d.Windows())
        (void)d.CloseBox(open.id);
      EXPECT_TRUE(d.WaitEnd());
    }
    DataDirectory::TearDown();
  }
  void AddUsers(int count) {
    Open(Users, kOpenReadWriteDenyNone);
    for (int i = 0; i < count; ++i)
      AddUser(NameOf(i));
    Close(Users);
  }
  void StartList() {
    d.Start(TestList);
    started_ = true;
    ASSERT_TRUE(d.WaitIdle());
    w = d.Find("Test Users");
    ASSERT_NE(w, 0);
  }
  void Press(int keycode) {
    ASSERT_TRUE(d.Key(w, keycode, kList));
    ASSERT_TRUE(d.WaitIdle());
  }
  const ControlSnapshot* List() {
    snapshot_ = d.Window(w);
    return snapshot_ ? snapshot_->Control(kList) : nullptr;
  }
  // The names shown, first and last, and the highlighted row.
  std::string Shown() {
    const ControlSnapshot* c = List();
    if (!c || c->items.empty()) return "none";
    auto name = [](const std::string& row) { return row.substr(0, row.find(' ')); };
    return name(c->items.front()) + ".." + name(c->items.back()) + " @" +
           std::to_string(c->selected);
  }
  std::string Highlighted() {
    const ControlSnapshot* c = List();
    if (!c || c->selected < 1) return "";
    return Trimmed(c->items[size_t(c->selected) - 1]);
  }

  Driver d;
  int w = 0;
  bool started_ = false;
  std::optional<WindowSnapshot> snapshot_;
};

TEST_F(BrowseTest, KeysScrollPageJumpAndLocate) {
  AddUsers(kUsers);
  StartList();
  EXPECT_EQ(Shown(), "A000..A009 @1");
  EXPECT_EQ(List()->thumb, 0);
  const struct {
    int keycode;
    const char* shown;
  } steps[] = {
      {KEY::Up, "A000..A009 @1"},                  // nothing above the first user
      {KEY::Down, "A000..A009 @2"},                // inside the page
      {KEY::End, "A000..A009 @10"},                // the last row shown
      {KEY::Down, "A001..A010 @10"},               // one more user read
      {KEY::PgDn, "A011..A020 @10"},               // a page further
      {KEY::Home, "A011..A020 @1"},                //
      {KEY::Up, "A010..A019 @1"},                  // one user back
      {KEY::PgUp, "A000..A009 @1"},                // a page back
      {KEY::PgUp, "A000..A009 @1"},                // at the top already
      {KEY::Ctrl | KEY::End, "Y030..Y039 @10"},    // the last user
      {KEY::Down, "Y030..Y039 @10"},               // nothing after it
      {KEY::Home, "Y030..Y039 @1"},                //
      {KEY::PgDn, "Y030..Y039 @10"},               // the highlight goes to the end
      {KEY::Ctrl | KEY::Home, "A000..A009 @1"},    // the first user
      {KEY::ForCharacter('m'), "M000..M009 @1"},   // the locator ignores case
      {KEY::ForCharacter('Y'), "Y000..Y009 @1"},   //
      {KEY::ForCharacter(' '), "Y000..Y009 @1"},   // a blank does nothing
      {KEY::ForCharacter('Z'), "Y030..Y039 @10"},  // after every name: the last page
  };
  for (const auto& step : steps) {
    Press(step.keycode);
    EXPECT_EQ(Shown(), step.shown) << std::hex << step.keycode;
    EXPECT_EQ(g_buffer, "") << "the list leaves the buffer as it found it";
  }
  EXPECT_EQ(List()->thumb, 100);
}

TEST_F(BrowseTest, TheThumbDragsToItsStops) {
  AddUsers(kUsers);
  StartList();
  // Stops run from "A000" to "Y039" in base 27 over A..Z: stop 50 is "LWRM", so the list
  // goes to the first name at or after it, and the thumb shows the first stop not below
  // "M000" (stop 51, "MCFE"); "Y000" lies above stop 99 ("XTIZ").
  const struct {
    int position;
    const char* shown;
    int thumb;
  } drags[] = {{50, "M000..M009 @1", 51},
               {100, "Y030..Y039 @10", 100},
               {1, "A000..A009 @1", 0},
               {0, "A000..A009 @1", 0},
               {99, "Y000..Y009 @1", 100}};
  for (const auto& drag : drags) {
    ASSERT_TRUE(d.DragThumb(w, kList, drag.position));
    ASSERT_TRUE(d.WaitIdle());
    EXPECT_EQ(Shown(), drag.shown) << drag.position;
    EXPECT_EQ(List()->thumb, drag.thumb) << drag.position;
  }
}

TEST_F(BrowseTest, AFilterKeepsTheListToItsRecords) {
  AddUsers(kUsers);
  g_filter = "UPPER(U_:Name) >= 'M' AND UPPER(U_:Name) < 'N'";
  StartList();
  EXPECT_EQ(Shown(), "M000..M009 @1");
  const struct {
    int keycode;
    const char* shown;
  } steps[] = {
      {KEY::ForCharacter('a'), "M000..M009 @1"},   // before the records: the first ones
      {KEY::ForCharacter('x'), "M030..M039 @10"},  // after them: the last ones
      {KEY::PgDn, "M030..M039 @10"},
      {KEY::Ctrl | KEY::Home, "M000..M009 @1"},
      {KEY::PgDn, "M010..M019 @1"},
  };
  for (const auto& step : steps) {
    Press(step.keycode);
    EXPECT_EQ(Shown(), step.shown) << std::hex << step.keycode;
  }
}

TEST_F(BrowseTest, OrdersOverOneUsersRecords) {
  Open(Passwords, kOpenReadWriteDenyNone);
  for (const char* user : {"ann", "BOB"}) {
    // Service s00..s19 and URL t..a: the two orders run opposite ways.
    for (int i = 0; i < 20; ++i) {
      ClearRecord(Instance(Passwords));
      std::string service = (i < 10 ? "s0" : "s") + std::to_string(i);
      SetStringField(Instance(Passwords), passwords_field::kUser, user);
      SetStringField(Instance(Passwords), passwords_field::kService, service);
      SetStringField(Instance(Passwords), passwords_field::kUrl,
                     std::string(1, char('t' - i)) + ".example");
      SetMemo(Instance(Passwords), 1, std::string("note of ") + service);
      Add(Passwords);
      ASSERT_EQ(ErrorCode(), 0);
    }
  }
  Close(Passwords);
  std::memset(g_user, ' ', sizeof g_user);
  std::memcpy(g_user, "ANN", 3);  // letter case does not count
  d.Start(TestPasswords);
  started_ = true;
  ASSERT_TRUE(d.WaitIdle());
  w = d.Find("Test Passwords");
  ASSERT_NE(w, 0);
  ASSERT_EQ(Shown(), "s00..s09 @1");
  EXPECT_EQ(List()->items[2], "s02" + std::string(27, ' ') + "\tr.example" + std::string(81, ' ') +
                                  "\tnote of s02" + std::string(9, ' '))
      << "the memo column is cut to its width";

  // A new order keeps the highlighted record in view, highlighted.
  ASSERT_TRUE(d.SelectRow(w, kList, 3));
  ASSERT_TRUE(d.ChooseTab(w, kSheet, 2));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(Shown(), "s09..s00 @8");
  EXPECT_EQ(Highlighted().substr(0, 3), "s02");
  const struct {
    int keycode;
    const char* shown;
  } steps[] = {
      {KEY::ForCharacter('c'), "s17..s08 @1"},
      {KEY::Ctrl | KEY::End, "s09..s00 @10"},  // the user's last record, not the next user's
      {KEY::PgDn, "s09..s00 @10"},
      {KEY::Ctrl | KEY::Home, "s19..s10 @1"},
  };
  for (const auto& step : steps) {
    Press(step.keycode);
    EXPECT_EQ(Shown(), step.shown) << std::hex << step.keycode;
  }
  ASSERT_TRUE(d.DragThumb(w, kList, 100));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(Shown(), "s09..s00 @10");

  // An insert starts from a blank record that belongs to the user.
  ASSERT_TRUE(d.Click(w, kInsert));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(g_form.request, REQUEST::Insert);
  EXPECT_EQ(g_form.password_user, "ann");
  ASSERT_TRUE(d.CloseBox(w));
}

TEST_F(BrowseTest, FormRequestsAndTheListAfterThem) {
  AddUsers(30);  // A000..A029
  StartList();
  Press(KEY::Down);
  Press(KEY::Down);

  // Change through a double-click: the form gets the highlighted user; the list comes
  // back highlighting the renamed record where it now sorts.
  g_form.new_name = "A0055";
  Press(KEY::MouseLeft2);
  EXPECT_EQ(g_form.request, REQUEST::Change);
  EXPECT_EQ(g_form.saw, "A002");
  EXPECT_EQ(Highlighted(), "A0055");
  EXPECT_EQ(g_buffer, "A0055") << "the record the form wrote";
  EXPECT_EQ(Shown(), "A004..A012 @3") << "on the row it was highlighted on";

  // Insert through the popup; a new record starts from a blank buffer.
  g_form.new_name = "A0150";
  d.ScriptPopup(1);
  ASSERT_TRUE(d.RightClickRow(w, kList, 5));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(PopupText(d.Shown().back()), "&Insert|&Change|&Delete");
  EXPECT_EQ(g_form.request, REQUEST::Insert);
  EXPECT_EQ(g_form.saw, "");
  EXPECT_EQ(Highlighted(), "A0150");

  // A cancelled change reads the same page again.
  const std::string before = Shown();
  g_form.new_name.clear();
  Press(KEY::CtrlEnter);
  EXPECT_EQ(g_form.request, REQUEST::Change);
  EXPECT_EQ(Shown(), before);

  // Delete through the Delete key: the page is read again without the record.
  g_form.new_name = "-";
  Press(KEY::Delete);
  EXPECT_EQ(g_form.request, REQUEST::Delete);
  EXPECT_EQ(g_form.saw, "A0150");
  EXPECT_EQ(Highlighted(), "A016");
  Open(Users, kOpenReadWriteDenyNone);
  EXPECT_EQ(Records(Users), 30u);
  Close(Users);
}

TEST_F(BrowseTest, AnEmptyListOffersOnlyInsert) {
  StartList();
  EXPECT_EQ(Shown(), "none");
  Press(KEY::PgDn);
  Press(KEY::ForCharacter('a'));
  EXPECT_EQ(Shown(), "none");
  Press(KEY::MouseRight);
  std::vector<Request> up = d.Pending();
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(PopupText(up[0]), "&Insert|~&Change|~&Delete");
  EXPECT_FALSE(d.ChoosePopup(2)) << "an unavailable item";
  ASSERT_TRUE(d.ChoosePopup(0));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(g_form.request, 0);
  g_form.new_name = "Only";
  Press(KEY::Insert);
  EXPECT_EQ(g_form.request, REQUEST::Insert);
  EXPECT_EQ(Shown(), "Only..Only @1");
}

TEST_F(BrowseTest, TheColumnFormatIsKeptInTheIniFile) {
  AddUsers(3);
  StartList();
  ASSERT_TRUE(d.ResizeColumn(w, kList, 0, 120));
  ASSERT_TRUE(d.CloseBox(w));
  ASSERT_TRUE(d.WaitEnd());
  started_ = false;
  const std::string ini = ConfigFilePath(kPlacementFileName);
  EXPECT_EQ(GetProfileString(ini, "BrowseTest", "?Browse:1"), "120L(2)|M~Name~@s30@");

  Driver again;
  again.Start(TestList);
  ASSERT_TRUE(again.WaitIdle());
  int list = again.Find("Test Users");
  EXPECT_EQ(again.Window(list)->Control(kList)->format, "120L(2)|M~Name~@s30@");
  ASSERT_TRUE(again.CloseBox(list));
  ASSERT_TRUE(again.WaitEnd());
}

TEST_F(BrowseTest, AFilterThatCannotBeSetShowsNoRecords) {
  AddUsers(3);
  g_filter = "UPPER(U_:Name = ";
  d.Start(TestList);
  started_ = true;
  std::optional<Request> message = d.WaitForRequest();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->caption, "View Open Error");
  ASSERT_TRUE(d.AnswerMessage(BUTTON::Ok));
  ASSERT_TRUE(d.WaitIdle());
  w = d.Find("Test Users");
  EXPECT_EQ(Shown(), "none");
  Press(KEY::Ctrl | KEY::End);
  EXPECT_EQ(Shown(), "none");
}

}  // namespace
}  // namespace kv
