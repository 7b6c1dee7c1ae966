// The user choice, used through the headless driver as a person would, over real data
// files: the first run's default user is chosen without a question, a single user with a
// password is chosen at once and asked for it, a wrong password keeps the list open, and
// cancelling leaves the `Users` buffer blank.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/procedure.h"
#include "app/select_users.h"
#include "app/windows/confirm_password.h"
#include "app/windows/select_users.h"
#include "config_sandbox.h"
#include "integrity_fixture.h"
#include "ui/headless/driver.h"

namespace kv {
namespace {

using testing::Trimmed;

// What the caller found when SelectUsers returned.
struct Choice {
  bool returned = false;
  int32_t response = 0;
  std::string name;      // U_:Name of the caller's buffer
  std::string password;  // U_:Password
};
Choice g_choice;

// A caller as a password list is one: its own use of `Users`, then the choice.
void Caller() {
  InitialiseRuntime();
  ProcedureScope proc("Caller");
  if (!proc.UseFile(Users)) return;
  g_choice.response = CallProcedure(SelectUsers, REQUEST::Select);
  g_choice.returned = true;
  g_choice.name = Trimmed(FieldBytes(Instance(Users), users_field::kName));
  g_choice.password = Trimmed(FieldBytes(Instance(Users), users_field::kPassword));
}

void AddUser(const std::string& name, const std::string& password) {
  ClearRecord(Instance(Users));
  SetStringField(Instance(Users), users_field::kName, name);
  SetStringField(Instance(Users), users_field::kPassword, password);
  SetStringField(Instance(Users), users_field::kConfirmPassword, password);
  Add(Users);
  ASSERT_EQ(ErrorCode(), 0) << name;
}

class SelectUsersTest : public testing::DataDirectory {
 protected:
  void SetUp() override {
    DataDirectory::SetUp();
    g_choice = {};
  }
  void TearDown() override {
    if (started_) {
      for (const WindowSnapshot& open : d.Windows())
        (void)d.CloseBox(open.id);
      EXPECT_TRUE(d.WaitEnd());
    }
    DataDirectory::TearDown();
  }
  void Seed(std::initializer_list<std::pair<std::string, std::string>> users) {
    Open(Users, kOpenReadWriteDenyNone);
    for (const auto& [name, password] : users)
      AddUser(name, password);
    Close(Users);
  }
  void Start() {
    d.Start(Caller);
    started_ = true;
    ASSERT_TRUE(d.WaitIdle());
  }
  std::vector<std::string> UserNames() {
    std::vector<std::string> names;
    Open(Users, kOpenReadWriteDenyNone);
    Set(Users, Users.keys[0]);
    for (Next(Users); ErrorCode() == 0; Next(Users))
      names.push_back(Trimmed(FieldBytes(Instance(Users), users_field::kName)));
    Close(Users);
    return names;
  }
  // Answers the password question, which must be up.
  void AnswerPassword(const std::string& password) {
    int question = d.Find("Security Check");
    ASSERT_NE(question, 0);
    ASSERT_TRUE(d.Type(question, CONFIRMPASSWORD::Password, password));
    ASSERT_TRUE(d.Click(question, CONFIRMPASSWORD::Ok));
    ASSERT_TRUE(d.WaitIdle());
  }

  Driver d;
  bool started_ = false;
};

TEST_F(SelectUsersTest, TheFirstRunsDefaultUserIsChosenWithoutAQuestion) {
  Start();
  EXPECT_TRUE(g_choice.returned);
  EXPECT_EQ(g_choice.response, RESPONSE::Completed);
  EXPECT_EQ(g_choice.name, "Default User");
  EXPECT_EQ(g_choice.password, "Not Required");
  EXPECT_TRUE(d.Shown().empty()) << "no window asked anything";
  EXPECT_EQ(UserNames(), std::vector<std::string>{"Default User"});
}

TEST_F(SelectUsersTest, ASingleUserWithAPasswordIsChosenAtOnceAndAskedForIt) {
  Seed({{"Ann", "Secret"}});
  Start();
  EXPECT_FALSE(g_choice.returned);
  ASSERT_NE(d.Find("Security Check"), 0) << "asked without a click";
  AnswerPassword("Secret   ");  // trailing blanks do not count
  EXPECT_TRUE(g_choice.returned);
  EXPECT_EQ(g_choice.response, RESPONSE::Completed);
  EXPECT_EQ(g_choice.name, "Ann");
}

TEST_F(SelectUsersTest, AWrongPasswordKeepsTheListOpenAndCancelLeavesNoUser) {
  Seed({{"Ann", "Secret"}, {"Bob", "Not Required"}});
  Start();
  int list = d.Find("Select User");
  ASSERT_NE(list, 0);
  std::optional<WindowSnapshot> s = d.Window(list);
  EXPECT_EQ(s->Control(SELECTUSERS::List)->items.size(), 2u);
  // Ann, double-clicked, with the password in the wrong case: refused.
  ASSERT_TRUE(d.Key(list, KEY::MouseLeft2, SELECTUSERS::List));
  ASSERT_TRUE(d.WaitIdle());
  d.ScriptMessage(BUTTON::Ok);  // "Access Denied"
  AnswerPassword("SECRET");
  EXPECT_FALSE(g_choice.returned);
  EXPECT_EQ(d.Find("Select User"), list) << "open for another choice";
  ASSERT_TRUE(d.Click(list, SELECTUSERS::Cancel));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_TRUE(g_choice.returned);
  EXPECT_EQ(g_choice.response, RESPONSE::Cancelled);
  EXPECT_EQ(g_choice.name, "");
  EXPECT_EQ(g_choice.password, "");
}

TEST_F(SelectUsersTest, AUserWithoutPasswordIsChosenThroughThePopup) {
  Seed({{"Ann", "Secret"}, {"Bob", "Not Required"}});
  Start();
  int list = d.Find("Select User");
  d.ScriptPopup(1);  // "&Select"
  ASSERT_TRUE(d.RightClickRow(list, SELECTUSERS::List, 2));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_TRUE(g_choice.returned);
  EXPECT_EQ(g_choice.response, RESPONSE::Completed);
  EXPECT_EQ(g_choice.name, "Bob");
  EXPECT_EQ(d.Find("Security Check"), 0) << "never asked";
}

}  // namespace
}  // namespace kv
