// The user form and the password question, used through the headless driver as a person
// would, over real data files; what lands in the files is read back with the storage
// layer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/confirm_password.h"
#include "app/file_use.h"
#include "app/procedure.h"
#include "app/update_users.h"
#include "app/windows/confirm_password.h"
#include "app/windows/update_users.h"
#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "tests/app/integrity_fixture.h"
#include "tests/app/shown_boxes.h"
#include "ui/headless/driver.h"

namespace kv {
namespace {

using testing::AddPassword;
using testing::Trimmed;
namespace U = UPDATEUSERS;

// The three fixed fields of a Users record, read back trimmed and compared whole.
struct User {
  std::string name, password, confirm;
  bool operator==(const User&) const = default;
};

// Needs the Users file open, as Seed does; ClearRecord keeps earlier fields out of the new record,
// and the ASSERT returns only from this helper.
void AddUser(const User& u) {
  FileInstance& users = Instance(Users);
  ClearRecord(users);
  SetStringField(users, users_field::kName, u.name);
  SetStringField(users, users_field::kPassword, u.password);
  SetStringField(users, users_field::kConfirmPassword, u.confirm);
  Add(Users);
  ASSERT_EQ(ErrorCode(), 0) << u.name;
}

User BufferUser() {
  const FileInstance& users = Instance(Users);
  return {Trimmed(FieldBytes(users, users_field::kName)),
          Trimmed(FieldBytes(users, users_field::kPassword)),
          Trimmed(FieldBytes(users, users_field::kConfirmPassword))};
}

class UserFormTest : public testing::DataDirectory {
 protected:
  // Users are added first, then each password record as a user and service pair.
  void Seed(const std::vector<User>& users,
            const std::vector<std::pair<std::string, std::string>>& passwords = {}) {
    testing::OpenAll();
    for (const User& u : users)
      AddUser(u);
    for (const auto& [user, service] : passwords)
      AddPassword(user, service);
    testing::CloseAll();
  }
  // The users in key order, and each password record as "user/service".
  std::vector<User> StoredUsers() {
    std::vector<User> out;
    testing::OpenAll();
    // The walk on key 0 gives the order the name key sorts in.
    Set(Users, Users.keys[0]);
    for (Next(Users); ErrorCode() == 0; Next(Users))
      out.push_back(BufferUser());
    testing::CloseAll();
    return out;
  }
  // Each record as "user/service", for example "Anna/bank", in key 0 order.
  std::vector<std::string> PasswordRecords() {
    std::vector<std::string> out;
    testing::OpenAll();
    FileInstance& p = Instance(Passwords);
    Set(Passwords, Passwords.keys[0]);
    for (Next(Passwords); ErrorCode() == 0; Next(Passwords)) {
      out.push_back(Trimmed(FieldBytes(p, passwords_field::kUser)) + "/" +
                    Trimmed(FieldBytes(p, passwords_field::kService)));
    }
    testing::CloseAll();
    return out;
  }
  // Starts a program thread that reads `user` (blank: a cleared buffer) the way the
  // user list does and calls the user form with `request`.
  void StartForm(int32_t request, const std::string& user = "") {
    // The lambda runs on the driver's program thread; request and user are copied, so they outlive
    // this call.
    d().Start([this, request, user] {
      ASSERT_TRUE(AcquireFile(Users));
      if (user.empty()) {
        ClearRecord(Instance(Users));
      } else {
        ASSERT_TRUE(testing::ReadUser(user));
      }
      // The response is kept for the test to read after WaitEnd.
      response = CallProcedure(UpdateUsers, request);
      ReleaseFile(Users);
    });
  }
  int WaitForm() {
    EXPECT_TRUE(d().WaitIdle());
    // 0 when the user form is not open.
    return d().Find("UPDATEUSERS$QUICKWINDOW");
  }
  std::vector<std::string> Boxes() { return testing::ShownBoxes(d()); }
  Driver& d() { return *driver_; }
  // A new run: the driver of the last one is done with.
  void Restart() { driver_ = std::make_unique<Driver>(); }
  // Replaced by Restart, so each pass of a loop works with a driver of its own.
  std::unique_ptr<Driver> driver_ = std::make_unique<Driver>();
  int32_t response = 0;
};

TEST_F(UserFormTest, AddingAUserWritesNamePasswordAndConfirmation) {
  StartForm(REQUEST::Insert);
  int form = WaitForm();
  ASSERT_NE(form, 0);
  EXPECT_EQ(d().Window(form)->caption, "Adding User");
  const WindowSnapshot w = *d().Window(form);
  EXPECT_EQ(w.Control(U::Name)->tip, "Login Name");
  EXPECT_EQ(w.Control(U::Password)->tip, "Login Password");
  // The picture holds 20 characters, which is why the next test keeps 20 of the 25 typed.
  EXPECT_EQ(w.Control(U::Password)->picture, "@s20");
  // The ampersand marks the button's access key.
  EXPECT_EQ(w.Control(U::Ok)->text, "&OK");
  ASSERT_TRUE(d().Type(form, U::Name, "Ann"));
  ASSERT_TRUE(d().Type(form, U::Password, "Secret"));
  ASSERT_TRUE(d().Type(form, U::Confirm, "Secret"));
  ASSERT_TRUE(d().Click(form, U::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);
  EXPECT_EQ(StoredUsers(), (std::vector<User>{{"Ann", "Secret", "Secret"}}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(UserFormTest, APasswordTakesTwentyCharactersOfItsTwentyFive) {
  StartForm(REQUEST::Insert);
  int form = WaitForm();
  ASSERT_TRUE(d().Type(form, U::Name, "Ann"));
  // Twenty-five characters typed into each entry; both are stored cut to the first twenty.
  ASSERT_TRUE(d().Type(form, U::Password, "abcdefghijklmnopqrstuvwxy"));
  ASSERT_TRUE(d().Type(form, U::Confirm, "abcdefghijklmnopqrstuvwxy"));
  ASSERT_TRUE(d().Click(form, U::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(StoredUsers(),
            (std::vector<User>{{"Ann", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst"}}));
}

TEST_F(UserFormTest, PasswordsThatDoNotMatchAreRefusedAndNothingIsWritten) {
  StartForm(REQUEST::Insert);
  int form = WaitForm();
  ASSERT_TRUE(d().Type(form, U::Name, "Ann"));
  ASSERT_TRUE(d().Type(form, U::Password, "Secret"));
  ASSERT_TRUE(d().Type(form, U::Confirm, "secret"));  // letter case counts
  d().ScriptMessage(BUTTON::Ok);
  ASSERT_TRUE(d().Click(form, U::Ok));
  ASSERT_TRUE(d().WaitIdle());
  // The refusal is a warning box; the form stays open with focus back on Password.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Warning: Passwords do not match."}));
  ASSERT_NE(d().Find("UPDATEUSERS$QUICKWINDOW"), 0);  // the form stays open
  EXPECT_EQ(d().Window(form)->focus, U::Password);
  // Trailing blanks do not count: the same password with blanks after it matches.
  ASSERT_TRUE(d().Type(form, U::Confirm, "Secret   "));
  ASSERT_TRUE(d().Click(form, U::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);
  EXPECT_EQ(StoredUsers(), (std::vector<User>{{"Ann", "Secret", "Secret"}}));
}

TEST_F(UserFormTest, CancelWritesNothing) {
  StartForm(REQUEST::Insert);
  int form = WaitForm();
  ASSERT_TRUE(d().Type(form, U::Name, "Ann"));
  // Cancel ends with Cancelled, and the file stays empty.
  ASSERT_TRUE(d().Click(form, U::Cancel));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Cancelled);
  EXPECT_TRUE(StoredUsers().empty());
}

TEST_F(UserFormTest, ANameThatExistsInAnyLetterCaseIsNamedAndTheFormStaysOpen) {
  // "Not Required" as the password means the password question is not asked, as the last test
  // shows.
  Seed({{"ann", "Not Required", "Not Required"}});
  StartForm(REQUEST::Insert);
  int form = WaitForm();
  // ANN collides with ann because the name key ignores letter case.
  ASSERT_TRUE(d().Type(form, U::Name, "ANN"));
  ASSERT_TRUE(d().Type(form, U::Password, "Not Required"));
  ASSERT_TRUE(d().Type(form, U::Confirm, "Not Required"));
  d().ScriptMessage(BUTTON::Ok);
  ASSERT_TRUE(d().Click(form, U::Ok));
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Duplicate Key Error: Adding this record creates a duplicate entry for "
                         "the key:Name"}));
  ASSERT_NE(d().Find("UPDATEUSERS$QUICKWINDOW"), 0);
  ASSERT_TRUE(d().Type(form, U::Name, "Bob"));
  ASSERT_TRUE(d().Click(form, U::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);
  // The users come back ann then Bob: the key sorts without letter case, where byte order would
  // put Bob first.
  EXPECT_EQ(StoredUsers(), (std::vector<User>{{"ann", "Not Required", "Not Required"},
                                              {"Bob", "Not Required", "Not Required"}}));
}

TEST_F(UserFormTest, ARenameTakesTheUsersPasswordRecordsAlong) {
  // ann's records include one stored under ANN; the rename must carry it along with the others.
  Seed({{"ann", "Not Required", "Not Required"}, {"bob", "Not Required", "Not Required"}},
       {{"ann", "bank"}, {"ANN", "mail"}, {"ann", "shop"}, {"bob", "bank"}});
  StartForm(REQUEST::Change, "ann");
  int form = WaitForm();  // no password question for a user without one
  ASSERT_NE(form, 0);
  EXPECT_EQ(d().Window(form)->caption, "Changing User");
  EXPECT_EQ(d().Value(form, U::Name), "ann");
  ASSERT_TRUE(d().Type(form, U::Name, "Anna"));
  ASSERT_TRUE(d().Click(form, U::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);
  EXPECT_EQ(StoredUsers(), (std::vector<User>{{"Anna", "Not Required", "Not Required"},
                                              {"bob", "Not Required", "Not Required"}}));
  // All three of ann's records, the ANN one included, now read Anna; bob's is untouched.
  EXPECT_EQ(PasswordRecords(),
            (std::vector<std::string>{"Anna/bank", "Anna/mail", "Anna/shop", "bob/bank"}));
}

TEST_F(UserFormTest, ChangingAUserWithAPasswordAsksForItFirst) {
  Seed({{"ann", "Secret", "Secret"}}, {{"ann", "bank"}});
  struct Case {
    std::optional<std::string> typed;  // nothing: Cancel
    bool form_opens;
  };
  // A wrong letter case is denied, Cancel gives up, and only the exact password opens the form;
  // only the last case renames.
  for (const Case& c : {Case{"SECRET", false}, Case{std::nullopt, false}, Case{"Secret", true}}) {
    SCOPED_TRACE(c.typed.value_or("(cancel)"));
    Restart();
    StartForm(REQUEST::Change, "ann");
    ASSERT_TRUE(d().WaitIdle());
    int question = d().Find("CONFIRMPASSWORD$WINDOW");
    ASSERT_NE(question, 0);
    ASSERT_EQ(d().Find("UPDATEUSERS$QUICKWINDOW"), 0);  // not before the answer
    if (c.typed) {
      ASSERT_TRUE(d().Type(question, CONFIRMPASSWORD::Password, *c.typed));
      // The Access Denied box is queued only for a wrong answer.
      if (!c.form_opens) d().ScriptMessage(BUTTON::Ok);
      ASSERT_TRUE(d().Click(question, CONFIRMPASSWORD::Ok));
    } else {
      ASSERT_TRUE(d().Click(question, CONFIRMPASSWORD::Cancel));
    }
    ASSERT_TRUE(d().WaitIdle());
    int form = d().Find("UPDATEUSERS$QUICKWINDOW");
    EXPECT_EQ(form != 0, c.form_opens);
    if (form != 0) {
      // The form opens with the stored password in the confirmation entry.
      EXPECT_EQ(d().Value(form, U::Confirm), "Secret");
      ASSERT_TRUE(d().Type(form, U::Name, "Anna"));
      ASSERT_TRUE(d().Click(form, U::Ok));
    }
    ASSERT_TRUE(d().WaitEnd());
    EXPECT_EQ(response, c.form_opens ? RESPONSE::Completed : RESPONSE::Cancelled);
    if (!c.form_opens) {
      EXPECT_EQ(StoredUsers(), (std::vector<User>{{"ann", "Secret", "Secret"}}));
      EXPECT_EQ(Boxes(), c.typed ? std::vector<std::string>{"Access Denied: Invalid password"}
                                 : std::vector<std::string>{});
    }
  }
  // Only the third case changed anything: ann is now Anna, with her record.
  EXPECT_EQ(StoredUsers(), (std::vector<User>{{"Anna", "Secret", "Secret"}}));
  EXPECT_EQ(PasswordRecords(), (std::vector<std::string>{"Anna/bank"}));
}

TEST_F(UserFormTest, AUserWhoOwnsPasswordRecordsIsNotDeleted) {
  Seed({{"ann", "Secret", "Secret"}, {"bob", "Not Required", "Not Required"}},
       {{"ann", "bank"}, {"ann", "mail"}});
  // The three answers go, in order, to the delete confirmation, the references error and the retry
  // question.
  d().ScriptMessage(BUTTON::Ok);  // "Confirm Delete"
  d().ScriptMessage(BUTTON::Ok);  // the references
  d().ScriptMessage(BUTTON::No);  // do not try again
  StartForm(REQUEST::Delete, "ann");
  ASSERT_TRUE(d().WaitEnd());  // no form and no password question
  EXPECT_EQ(response, RESPONSE::Cancelled);
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  // Only the captions of the first and last boxes are checked.
  EXPECT_EQ(boxes[0].substr(0, 16), "Confirm Delete: ");
  EXPECT_EQ(boxes[1],
            "Referential Integrity Delete Error: This record is referenced from the file "
            "Passwords.  This record cannot be deleted while these references exist.");
  EXPECT_EQ(boxes[2].substr(0, 21), "Record Update Error: ");
  EXPECT_EQ(StoredUsers(), (std::vector<User>{{"ann", "Secret", "Secret"},
                                              {"bob", "Not Required", "Not Required"}}));
  // Neither ann nor her records are gone.
  EXPECT_EQ(PasswordRecords(), (std::vector<std::string>{"ann/bank", "ann/mail"}));
}

TEST_F(UserFormTest, DeletingAUserWithoutRecordsAsksOnlyTheDeleteQuestion) {
  // ann owns no records; bob does, so deleting ann raises no references error.
  Seed({{"ann", "Secret", "Secret"}, {"bob", "Not Required", "Not Required"}}, {{"bob", "bank"}});
  for (int answer : {BUTTON::Cancel, BUTTON::Ok}) {
    Restart();
    // Cancel first, then Ok; only the Ok pass deletes.
    d().ScriptMessage(answer);
    StartForm(REQUEST::Delete, "ann");
    ASSERT_TRUE(d().WaitEnd());
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(response, answer == BUTTON::Ok ? RESPONSE::Completed : RESPONSE::Cancelled);
    // Two users stay after Cancel; one, bob, after Ok.
    EXPECT_EQ(StoredUsers().size(), answer == BUTTON::Ok ? 1u : 2u);
  }
  EXPECT_EQ(StoredUsers(), (std::vector<User>{{"bob", "Not Required", "Not Required"}}));
}

// The password question on its own: the buffer's password against what is typed.
TEST(ConfirmPasswordTest, AnswersByBlankPaddedByteEquality) {
  struct Case {
    std::string stored;
    std::optional<std::string> typed;  // nothing: Cancel; not asked for "Not Required"
    int32_t answer;
    bool denied;
  };
  // Trailing blanks are ignored, while leading blanks, letter case and an empty answer are denied;
  // Cancel answers Cancelled with no box; a stored "Not Required", padded or not, is never asked.
  const Case cases[] = {
      {"Secret", "Secret", RESPONSE::Completed, false},
      {"Secret", "Secret  ", RESPONSE::Completed, false},
      {"Secret", "secret", RESPONSE::Cancelled, true},
      {"Secret", " Secret", RESPONSE::Cancelled, true},
      {"Secret", "", RESPONSE::Cancelled, true},
      {"Secret", std::nullopt, RESPONSE::Cancelled, false},
      {"Not Required", std::nullopt, RESPONSE::Completed, false},
      {"Not Required  ", std::nullopt, RESPONSE::Completed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " / " + c.typed.value_or("(none)"));
    // A new driver for each case, since each runs a program of its own.
    Driver d;
    int32_t answer = 0;
    User after;
    // Captured by reference; `answer` and `after` are read only after WaitEnd has seen the program
    // end.
    d.Start([&] {
      FileInstance& users = Instance(Users);
      ClearRecord(users);
      SetStringField(users, users_field::kName, "ann");
      SetStringField(users, users_field::kPassword, c.stored);
      // The confirmation starts as "left over" so the test can see what the question writes there.
      SetStringField(users, users_field::kConfirmPassword, "left over");
      answer = CallProcedure(ConfirmPassword);
      after = BufferUser();
    });
    // Comparing the first 12 characters, the length of "Not Required", means a padded value is not
    // asked either.
    const bool asked = c.stored.substr(0, 12) != "Not Required";
    if (asked) {
      ASSERT_TRUE(d.WaitIdle());
      int question = d.Find("CONFIRMPASSWORD$WINDOW");
      ASSERT_NE(question, 0);
      EXPECT_EQ(d.Window(question)->caption, "Security Check");
      EXPECT_EQ(d.Value(question, CONFIRMPASSWORD::Password), "");  // blanked
      // The answer to the denial box is queued before the click that raises it.
      if (c.denied) d.ScriptMessage(BUTTON::Ok);
      if (c.typed) {
        ASSERT_TRUE(d.Type(question, CONFIRMPASSWORD::Password, *c.typed));
        ASSERT_TRUE(d.Click(question, CONFIRMPASSWORD::Ok));
      } else {
        ASSERT_TRUE(d.Click(question, CONFIRMPASSWORD::Cancel));
      }
    }
    ASSERT_TRUE(d.WaitEnd());
    EXPECT_EQ(answer, c.answer);
    std::vector<std::string> boxes;
    for (const Request& r : d.Shown())
      boxes.push_back(r.caption + ": " + r.lines.at(0));
    EXPECT_EQ(boxes, c.denied ? std::vector<std::string>{"Access Denied: Invalid password"}
                              : std::vector<std::string>{});
    // A wrong password leaves the stored one in the confirmation field.
    if (c.denied) {
      // After a denial the confirmation field holds the stored password instead of the leftover
      // text.
      EXPECT_EQ(after.confirm, "Secret");
    }
  }
}

}  // namespace
}  // namespace kv
