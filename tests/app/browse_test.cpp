// The shared browse over a `Users` file of 1,000 names, through a small test list driven
// as a person would: keys scroll, page, jump and locate; the thumb drags to its stops;
// the popup and the list's keys reach the form, and the list comes back on the record the
// form wrote; the column format lives in KVR32.INI; a filter that cannot be set leaves
// the list empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/browse.h"
#include "app/main_frame.h"
#include "app/procedure.h"
#include "app/window_placement.h"
#include "config_sandbox.h"
#include "integrity_fixture.h"
#include "runtime/profile.h"
#include "runtime/views/field_bindings.h"
#include "ui/headless/driver.h"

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
  std::string saw;       // U_:Name as the form found it
  std::string new_name;  // written by insert and change; empty: the form is cancelled
};
FormLog g_form;

std::string UserName() {
  return Trimmed(FieldBytes(Instance(Users), users_field::kName));
}

void TestForm() {
  ProcedureScope proc("TestForm");
  g_form.request = proc.request;
  g_form.saw = UserName();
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
  (void)browse.Start();
  while (w.Accept()) {
    if (browse.TakeEvent()) continue;
    if (Event() == EVENT::Accepted && Field() == kClose) PostEvent(EVENT::CloseWindow);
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
      if (int w = d.Find("Test Users")) (void)d.CloseBox(w);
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
