// The user list, used through the headless driver as a person would, from the frame's
// menu over real data files: the first run shows the default user; users added, renamed
// and deleted through the form come back highlighted in the list; the list takes the
// window's free space; its column format is kept in KVR32.INI.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/procedures.h"
#include "app/window_placement.h"
#include "app/windows/browse_users.h"
#include "app/windows/main_windows.h"
#include "app/windows/update_users.h"
#include "config_sandbox.h"
#include "integrity_fixture.h"
#include "runtime/profile.h"
#include "ui/headless/driver.h"

namespace kv {
namespace {

using testing::Trimmed;

class BrowseUsersTest : public testing::DataDirectory {
 protected:
  void SetUp() override {
    DataDirectory::SetUp();
    RegisterProcedures();
  }
  void TearDown() override {
    if (frame_) {
      (void)d.CloseBox(frame_);
      EXPECT_TRUE(d.WaitEnd());
    }
    DataDirectory::TearDown();
  }
  // The frame, and the user list chosen from its menu.
  void OpenList() {
    d.Start(ProgramBody);
    ASSERT_TRUE(d.WaitIdle());
    frame_ = d.Find("MAIN$APPFRAME");
    ASSERT_NE(frame_, 0);
    ASSERT_TRUE(d.ChooseMenu(frame_, {"File", "User Setup"}));
    ASSERT_TRUE(d.WaitIdle());
    list_ = d.Find("BROWSEUSERS$QUICKWINDOW");
    ASSERT_NE(list_, 0);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::optional<WindowSnapshot> s = d.Window(list_);
    for (const std::string& row : s->Control(BROWSEUSERS::List)->items)
      rows.push_back(Trimmed(row));
    return rows;
  }
  std::string Highlighted() {
    std::optional<WindowSnapshot> s = d.Window(list_);
    const ControlSnapshot* c = s->Control(BROWSEUSERS::List);
    return c->selected > 0 ? Trimmed(c->items[size_t(c->selected) - 1]) : "";
  }
  // Fills the user form that is up and presses "&OK".
  void FillForm(const std::string& name, const std::string& password) {
    int form = d.Find("UPDATEUSERS$QUICKWINDOW");
    ASSERT_NE(form, 0);
    ASSERT_TRUE(d.Type(form, UPDATEUSERS::Name, name));
    ASSERT_TRUE(d.Type(form, UPDATEUSERS::Password, password));
    ASSERT_TRUE(d.Type(form, UPDATEUSERS::Confirm, password));
    ASSERT_TRUE(d.Click(form, UPDATEUSERS::Ok));
    ASSERT_TRUE(d.WaitIdle());
  }

  Driver d;
  int frame_ = 0;
  int list_ = 0;
};

TEST_F(BrowseUsersTest, AddsUsersAndComesBackOnEach) {
  OpenList();
  EXPECT_EQ(d.Window(list_)->caption, "Users");
  EXPECT_EQ(Rows(), std::vector<std::string>{"Default User"}) << "the first run's user";

  ASSERT_TRUE(d.Click(list_, BROWSEUSERS::Insert));
  ASSERT_TRUE(d.WaitIdle());
  FillForm("carol", "Not Required");
  EXPECT_EQ(Highlighted(), "carol");

  ASSERT_TRUE(d.Key(list_, KEY::Insert, BROWSEUSERS::List));
  ASSERT_TRUE(d.WaitIdle());
  FillForm("Ann", "Secret");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Ann", "carol", "Default User"}));
  EXPECT_EQ(Highlighted(), "Ann");

  // A change of a user without a password asks nothing; the list follows the new name.
  ASSERT_TRUE(d.SelectRow(list_, BROWSEUSERS::List, 2));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.Key(list_, KEY::CtrlEnter, BROWSEUSERS::List));
  ASSERT_TRUE(d.WaitIdle());
  FillForm("Zoe", "Not Required");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Ann", "Default User", "Zoe"}));
  EXPECT_EQ(Highlighted(), "Zoe");

  // A delete asks the standard question first; the page is read again without the user.
  d.ScriptMessage(BUTTON::Ok);
  ASSERT_TRUE(d.Key(list_, KEY::Delete, BROWSEUSERS::List));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Ann", "Default User"}));
}

TEST_F(BrowseUsersTest, TheListTakesTheWindowsFreeSpace) {
  OpenList();
  std::optional<WindowSnapshot> s = d.Window(list_);
  const Rect list = s->Control(BROWSEUSERS::List)->at;
  const Rect close = s->Control(BROWSEUSERS::Close)->at;
  const Rect window = BrowseUsersWindow().at;
  ASSERT_TRUE(d.Place(list_, {10, 10, window.width + 60, window.height + 40}));
  ASSERT_TRUE(d.WaitIdle());
  s = d.Window(list_);
  EXPECT_EQ(s->Control(BROWSEUSERS::List)->at,
            (Rect{list.x, list.y, list.width + 60, list.height + 40}));
  EXPECT_EQ(s->Control(BROWSEUSERS::Close)->at,
            (Rect{close.x + 60, close.y + 40, close.width, close.height}));
  // Smaller than its definition, the window is set back: nothing is cut off.
  ASSERT_TRUE(d.Place(list_, {10, 10, 40, 30}));
  ASSERT_TRUE(d.WaitIdle());
  s = d.Window(list_);
  EXPECT_EQ(s->at.width, window.width);
  EXPECT_EQ(s->at.height, window.height);
  EXPECT_EQ(s->Control(BROWSEUSERS::List)->at, list);
}

TEST_F(BrowseUsersTest, TheColumnFormatIsSavedUnderTheProcedure) {
  OpenList();
  ASSERT_TRUE(d.ResizeColumn(list_, BROWSEUSERS::List, 0, 100));
  ASSERT_TRUE(d.CloseBox(list_));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(GetProfileString(ConfigFilePath(kPlacementFileName), "BrowseUsers", "?Browse:1"),
            "100L(2)|M~Name~@s30@");
  ASSERT_TRUE(d.ChooseMenu(frame_, {"File", "User Setup"}));
  ASSERT_TRUE(d.WaitIdle());
  list_ = d.Find("BROWSEUSERS$QUICKWINDOW");
  std::optional<WindowSnapshot> s = d.Window(list_);
  EXPECT_EQ(s->Control(BROWSEUSERS::List)->format, "100L(2)|M~Name~@s30@");
}

}  // namespace
}  // namespace kv
