// The password record form and the full display, used through the headless driver as a
// person would, over real data files. A small procedure stands in for the password list:
// it reads the current user and the record into its thread's buffers and calls the form.
// What lands in the file is read back with the storage layer.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/display_all.h"
#include "app/file_use.h"
#include "app/procedure.h"
#include "app/update_passwords.h"
#include "app/windows/display_all.h"
#include "app/windows/generate_password.h"
#include "app/windows/update_passwords.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "tests/app/integrity_fixture.h"
#include "tests/app/shown_boxes.h"
#include "ui/headless/driver.h"

namespace kv {
namespace {

using testing::Trimmed;
namespace F = UPDATEPASSWORDS;

constexpr char kForm[] = "UPDATEPASSWORDS$QUICKWINDOW";

// One password record: the fixed-width fields read back trimmed, plus the two memos; the defaulted
// == lets whole maps of records be compared.
struct Record {
  std::string user, service, url, name, password, confirm, notes, more_notes;
  bool operator==(const Record&) const = default;
};

// Lets gtest print a Record in failure messages as its fields separated by bars.
std::ostream& operator<<(std::ostream& out, const Record& r) {
  return out << "{" << r.user << "|" << r.service << "|" << r.url << "|" << r.name << "|"
             << r.password << "|" << r.confirm << "|" << r.notes << "|" << r.more_notes << "}";
}

// Reads the current Passwords buffer of the calling thread; fixed fields go through Trimmed so
// they compare with plain typed strings, while the memos are taken whole.
Record BufferRecord() {
  const FileInstance& p = Instance(Passwords);
  return {Trimmed(FieldBytes(p, passwords_field::kUser)),
          Trimmed(FieldBytes(p, passwords_field::kService)),
          Trimmed(FieldBytes(p, passwords_field::kUrl)),
          Trimmed(FieldBytes(p, passwords_field::kName)),
          Trimmed(FieldBytes(p, passwords_field::kPassword)),
          Trimmed(FieldBytes(p, passwords_field::kConfirmPassword)),
          std::string(MemoText(p, 1)),
          std::string(MemoText(p, 2))};
}

void WriteBuffer(const Record& r) {
  FileInstance& p = Instance(Passwords);
  // ClearRecord first, so fields not set below hold nothing left over from the record last in the
  // buffer.
  ClearRecord(p);
  SetStringField(p, passwords_field::kUser, r.user);
  SetStringField(p, passwords_field::kService, r.service);
  SetStringField(p, passwords_field::kUrl, r.url);
  SetStringField(p, passwords_field::kName, r.name);
  SetStringField(p, passwords_field::kPassword, r.password);
  SetStringField(p, passwords_field::kConfirmPassword, r.confirm);
  SetMemo(p, 1, r.notes);
  SetMemo(p, 2, r.more_notes);
}

// The seed: two records of ann and one of bob that shares ann's service name, so checks that a key
// is per user can be told apart from checks on service alone.
const Record kBank{"ann", "Bank",      "https://bank.example", "ann1", "pw1",
                   "pw1", "branch 12", "Added long ago"};
const Record kMail{"ann", "Mail", "", "ann.m", "pw2", "pw2", "", ""};
const Record kBobBank{"bob", "Bank", "", "bob1", "pw3", "pw3", "", ""};

class PasswordFormTest : public testing::DataDirectory {
 protected:
  void SetUp() override {
    testing::DataDirectory::SetUp();
    // The clock is pinned so the "Added" stamp primed into MoreNotes of a new record is fixed;
    // TearDown unpins it.
    PinClock(LocalDateTime{2026, 12, 13, 9, 5, 30, 0});
    testing::OpenAll();
    // The users go in before the password records, since each record carries a user.
    for (const char* user : {"ann", "bob"})
      testing::AddUser(user);
    for (const Record& r : {kBank, kMail, kBobBank}) {
      WriteBuffer(r);
      Add(Passwords);
      // Streaming the service names the seed record whose Add failed.
      ASSERT_EQ(ErrorCode(), 0) << r.service;
    }
    // The files are closed again, so the program under test opens them itself.
    testing::CloseAll();
  }
  void TearDown() override {
    // Unpinning lets later tests see the real clock.
    PinClock(std::nullopt);
    testing::DataDirectory::TearDown();
  }

  // The stand-in for the password list: `user` is the current user; the record of
  // `service` is read (none: the buffer is cleared for an insert), then `procedure` runs
  // with `request`. The buffer as the form left it is kept in `after`.
  void StartList(int32_t request, const std::string& service = "",
                 std::function<void()> procedure = UpdatePasswords,
                 const std::string& user = "ann") {
    // The lambda runs on the program thread the driver starts; [=] copies request, service,
    // procedure and user, so they outlive this call.
    d().Start([=, this] {
      // Both files are acquired for the program thread, as the list would hold them, and released
      // in reverse order after the procedure returns.
      ASSERT_TRUE(AcquireFile(Users));
      ASSERT_TRUE(AcquireFile(Passwords));
      ASSERT_TRUE(testing::ReadUser(user));
      if (service.empty()) {
        ClearRecord(Instance(Passwords));
      } else {
        ASSERT_TRUE(testing::ReadPassword(user, service));
      }
      // CallProcedure hands back the procedure's response; the buffer is copied into `after`
      // before the files are released.
      response = CallProcedure(procedure, request);
      after = BufferRecord();
      ReleaseFile(Passwords);
      ReleaseFile(Users);
    });
  }
  // Returns 0 when no window of that name is open after the program went idle, which the tests
  // check with ASSERT_NE.
  int WaitForm(const char* name = kForm) {
    EXPECT_TRUE(d().WaitIdle());
    return d().Find(name);
  }
  // The stored records by "user/service/name", as the storage layer reads them.
  std::map<std::string, Record> Stored() {
    // Keyed by "user/service/name", so a map compare checks both which records exist and every
    // field of each; the walk follows key 0.
    std::map<std::string, Record> out;
    testing::OpenAll();
    Set(Passwords, Passwords.keys[0]);
    for (Next(Passwords); ErrorCode() == 0; Next(Passwords)) {
      Record r = BufferRecord();
      out[r.user + "/" + r.service + "/" + r.name] = r;
    }
    testing::CloseAll();
    return out;
  }
  // What Stored returns right after SetUp, before any test writes.
  std::map<std::string, Record> Seeded() {
    return {{"ann/Bank/ann1", kBank}, {"ann/Mail/ann.m", kMail}, {"bob/Bank/bob1", kBobBank}};
  }
  std::vector<std::string> Boxes() { return testing::ShownBoxes(d()); }
  // Types into a record's fields by their form field numbers.
  void Fill(int form, const std::vector<std::pair<int, std::string>>& typed) {
    for (const auto& [field, text] : typed)
      ASSERT_TRUE(d().Type(form, field, text)) << field;
  }
  // Reached through a pointer so Restart can replace the driver for each pass of a loop; a driver
  // whose program has ended is not started again.
  Driver& d() { return *driver_; }
  void Restart() { driver_ = std::make_unique<Driver>(); }
  std::unique_ptr<Driver> driver_ = std::make_unique<Driver>();
  // Both are written on the program thread and read only after WaitEnd.
  int32_t response = 0;
  Record after;
};

TEST_F(PasswordFormTest, ANewRecordIsPrimedForTheCurrentUserAndStoredAsTyped) {
  StartList(REQUEST::Insert);
  int form = WaitForm();
  ASSERT_NE(form, 0);
  const WindowSnapshot w = *d().Window(form);
  EXPECT_EQ(w.caption, "Add Password Information");
  // A new record opens with focus on Service, its first entry.
  EXPECT_EQ(w.focus, F::Service);
  EXPECT_EQ(w.Control(F::PasteUrl)->tip, "Paste URL");
  EXPECT_EQ(w.Control(F::CopyMoreNotes)->tip, "Copy More Notes");
  // MoreNotes is primed with "Added" and the pinned clock's time; the test only checks that exact
  // text.
  EXPECT_EQ(d().Value(form, F::MoreNotes), "Added December  13, 2026  9:05AM");
  EXPECT_EQ(d().Value(form, F::Service), "");
  Fill(form, {{F::Service, "Shop"},
              {F::Url, "https://shop.example/login"},
              {F::Name, "ann@shop"},
              {F::Password, "s3cret"},
              {F::Confirm, "s3cret"},
              {F::Notes, "first line\nsecond line"}});
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);
  EXPECT_TRUE(Boxes().empty());
  std::map<std::string, Record> expected = Seeded();
  // The user comes from the current user that StartList read, not from anything typed.
  expected["ann/Shop/ann@shop"] = {
      "ann",    "Shop",   "https://shop.example/login", "ann@shop",
      "s3cret", "s3cret", "first line\nsecond line",    "Added December  13, 2026  9:05AM"};
  EXPECT_EQ(Stored(), expected);
}

// The list may have shown another user's records in the URL or Name order: the new record
// is the current user's all the same.
TEST_F(PasswordFormTest, ANewRecordBelongsToTheCurrentUserWhateverTheBufferHeld) {
  // The current user is bob, but the buffer still holds ann's Mail record, as a list sorted by URL
  // or name could leave it.
  d().Start([this] {
    ASSERT_TRUE(AcquireFile(Users));
    ASSERT_TRUE(AcquireFile(Passwords));
    ASSERT_TRUE(testing::ReadUser("bob"));
    ASSERT_TRUE(testing::ReadPassword("ann", "Mail"));  // left over in the buffer
    response = CallProcedure(UpdatePasswords, REQUEST::Insert);
    ReleaseFile(Passwords);
    ReleaseFile(Users);
  });
  int form = WaitForm();
  ASSERT_NE(form, 0);
  Fill(form, {{F::Service, "Shop"}});
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);
  std::map<std::string, Record> stored = Stored();
  // The stored key is bob/Shop/ann.m: the user is replaced by the current one, the service is the
  // typed one, and the login name is kept from the leftover buffer.
  ASSERT_EQ(stored.count("bob/Shop/ann.m"), 1u);
  // Three seeded records plus the new one: ann's Mail record itself is untouched.
  EXPECT_EQ(stored.size(), 4u);
}

TEST_F(PasswordFormTest, ADuplicateOfTheUsersOwnRecordIsRefusedNamingServiceAndStaysOpen) {
  struct Case {
    std::string user, service, name;
    bool refused;
  };
  // The key compares user, service and login name without letter case, so only the first case
  // collides, with ann/Bank/ann1.
  const Case cases[] = {
      {"ann", "BANK", "ANN1", true},    // same service and login name in another letter case
      {"ann", "Bank", "ann2", false},   // the same service under another login name
      {"bob", "mail", "ann.m", false},  // another user's record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + " " + c.service + " " + c.name);
    // Each case gets a new driver, and `before` is taken afresh because earlier cases added
    // records.
    Restart();
    std::map<std::string, Record> before = Stored();
    StartList(REQUEST::Insert, "", UpdatePasswords, c.user);
    int form = WaitForm();
    ASSERT_NE(form, 0);
    Fill(form, {{F::Service, c.service}, {F::Name, c.name}});
    // The Ok answer is queued only where a box is expected; an unexpected box would find no
    // scripted answer.
    if (c.refused) d().ScriptMessage(BUTTON::Ok);
    ASSERT_TRUE(d().Click(form, F::Ok));
    // WaitIdle, not WaitEnd: a refused write leaves the form open.
    ASSERT_TRUE(d().WaitIdle());
    if (!c.refused) {
      ASSERT_TRUE(d().WaitEnd());
      EXPECT_EQ(Stored().size(), before.size() + 1);
      continue;
    }
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Duplicate Key Error: Adding this record creates "
                                                 "a duplicate entry for the key:Service"}));
    ASSERT_EQ(d().Find(kForm), form);
    // After a duplicate key, focus returns to Service, the first entry of the key.
    EXPECT_EQ(d().Window(form)->focus, F::Service);
    EXPECT_EQ(Stored(), before);
    ASSERT_TRUE(d().Click(form, F::Cancel));
    ASSERT_TRUE(d().WaitEnd());
    // Cancel after the refusal ends the form with Cancelled and writes nothing.
    EXPECT_EQ(response, RESPONSE::Cancelled);
  }
}

TEST_F(PasswordFormTest, PasswordsThatDoNotMatchAreRefusedAndNothingIsWritten) {
  StartList(REQUEST::Change, "Bank");
  int form = WaitForm();
  ASSERT_NE(form, 0);
  EXPECT_EQ(d().Window(form)->caption, "Change Password Information");
  // The two entries differ only in letter case, and that is enough to refuse the save.
  Fill(form, {{F::Password, "new"}, {F::Confirm, "NEW"}});
  d().ScriptMessage(BUTTON::Ok);
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Cannot Save Changes: Passwords do not match."}));
  // After this refusal focus sits on Ok, unlike the duplicate key case, which returns to Service.
  EXPECT_EQ(d().Window(form)->focus, F::Ok);
  EXPECT_EQ(Stored(), Seeded());
  // Trailing blanks do not count.
  Fill(form, {{F::Confirm, "new   "}});
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);
  std::map<std::string, Record> expected = Seeded();
  // Trimmed, the confirmation reads back as "new", the same as the password.
  expected["ann/Bank/ann1"].password = expected["ann/Bank/ann1"].confirm = "new";
  EXPECT_EQ(Stored(), expected);
}

TEST_F(PasswordFormTest, CancelAndTheCloseBoxLeaveTheFileAsItWas) {
  // Two passes, one with the Cancel button and one with the window's close box; both must leave
  // the file untouched.
  for (bool close_box : {false, true}) {
    Restart();
    StartList(REQUEST::Change, "Bank");
    int form = WaitForm();
    ASSERT_NE(form, 0);
    Fill(form, {{F::Service, "Savings"}, {F::Notes, "changed"}});
    ASSERT_TRUE(close_box ? d().CloseBox(form) : d().Click(form, F::Cancel));
    ASSERT_TRUE(d().WaitEnd());
    EXPECT_EQ(response, RESPONSE::Cancelled);
    EXPECT_EQ(Stored(), Seeded());
    // The buffer keeps what was typed, for the list to read its page again.
    EXPECT_EQ(after.service, "Savings");
    EXPECT_EQ(after.notes, "changed");
  }
}

TEST_F(PasswordFormTest, AChangeOntoAnotherRecordsKeyIsNamedAndTheFormStaysOpen) {
  StartList(REQUEST::Change, "Mail");
  int form = WaitForm();
  ASSERT_NE(form, 0);
  // bank/ANN1 matches ann's Bank record ann1 without letter case, so the change is refused.
  Fill(form, {{F::Service, "bank"}, {F::Name, "ANN1"}});
  d().ScriptMessage(BUTTON::Ok);
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Duplicate Key Error: Adding this record creates "
                                               "a duplicate entry for the key:Service"}));
  ASSERT_EQ(d().Find(kForm), form);
  EXPECT_EQ(Stored(), Seeded());
  // A new login name ends the collision and the change is written.
  Fill(form, {{F::Name, "ann.b"}});
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);
  std::map<std::string, Record> expected = Seeded();
  // A change of key fields moves the record: the old key disappears from the map and the new one
  // holds kMail's other fields.
  expected.erase("ann/Mail/ann.m");
  Record& changed = expected["ann/bank/ann.b"] = kMail;
  changed.service = "bank";
  changed.name = "ann.b";
  EXPECT_EQ(Stored(), expected);
}

// Another program changes the record while the form is open: the form's write is refused
// (message 15, then 16), the other program's change stays, and the form keeps what was
// typed, so that "No" closes it and "Cancel" keeps it open for another try.
TEST_F(PasswordFormTest, ARecordChangedMeanwhileByAnotherProgramIsNotOverwritten) {
  StartList(REQUEST::Change, "Bank");
  int form = WaitForm();
  ASSERT_NE(form, 0);
  Fill(form, {{F::Notes, "mine"}});
  // A second thread opens the files itself and writes "theirs" into the Bank notes while the form
  // holds its own copy; join makes sure that write is in the file before Ok.
  std::thread other([] {
    testing::OpenAll();
    ASSERT_TRUE(testing::ReadPassword("ann", "Bank"));
    SetMemo(Instance(Passwords), 1, "theirs");
    Put(Passwords);
    EXPECT_EQ(ErrorCode(), 0);
    testing::CloseAll();
  });
  other.join();
  // Answers are queued in the order their boxes appear.
  d().ScriptMessage(BUTTON::Ok);      // "Update Operation Error"
  d().ScriptMessage(BUTTON::Cancel);  // "Record Update Error": stay
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitIdle());
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Update Operation Error: This record was changed by another station.");
  EXPECT_EQ(boxes[1],
            "Record Update Error: An error was experienced changing this record.  Do you want "
            "to try to save again?");
  ASSERT_EQ(d().Find(kForm), form);
  // The form keeps what was typed even though the file now holds the other program's notes.
  EXPECT_EQ(d().Value(form, F::Notes), "mine");
  std::map<std::string, Record> expected = Seeded();
  expected["ann/Bank/ann1"].notes = "theirs";
  EXPECT_EQ(Stored(), expected);
  // The second try fails the same way, since the record still differs from the copy the form read;
  // No gives up.
  d().ScriptMessage(BUTTON::Ok);
  d().ScriptMessage(BUTTON::No);  // give up: the form closes, cancelled
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Cancelled);
  // The other program's change survives both tries.
  EXPECT_EQ(Stored(), expected);
}

TEST_F(PasswordFormTest, DeletingAsksOnlyTheConfirmationAndOpensNoWindow) {
  std::vector<std::string> opened;
  for (int answer : {BUTTON::Cancel, BUTTON::Ok}) {
    Restart();
    // The callback runs on each request to the backend and notes every open window; it captures
    // `this` so that after Restart d() reaches the new driver.
    d().backend().OnRequest([this, &opened](const Request&) {
      for (const WindowSnapshot& w : d().Windows())
        opened.push_back(w.name);
    });
    d().ScriptMessage(answer);
    // A delete request opens no form; only the queued answer to the confirmation decides.
    StartList(REQUEST::Delete, "Bank");
    ASSERT_TRUE(d().WaitEnd());
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Only the caption and the separator are compared; the rest of the line is not checked.
    EXPECT_EQ(boxes[0].substr(0, 16), "Confirm Delete: ");
    EXPECT_EQ(response, answer == BUTTON::Ok ? RESPONSE::Completed : RESPONSE::Cancelled);
  }
  // `opened` is shared by both passes, so no window opened in either.
  EXPECT_TRUE(opened.empty());
  std::map<std::string, Record> expected = Seeded();
  expected.erase("ann/Bank/ann1");
  // Only the Ok pass deleted; the Cancel pass left ann's Bank record in place.
  EXPECT_EQ(Stored(), expected);
}

// Paste takes the clipboard's text into the field before the button, cut to the field's
// width; copy puts the field's contents on the clipboard.
TEST_F(PasswordFormTest, PasteAndCopyButtonsKeepEachFieldsWidth) {
  StartList(REQUEST::Change, "Bank");
  int form = WaitForm();
  ASSERT_NE(form, 0);
  // 120 characters exceed every fixed field's width; the notes hold all of them.
  const std::string long_text(120, 'u');
  struct Case {
    int field;
    size_t kept;
  };
  // Each field has its paste button one number after it and its copy button two after, as the
  // clicks below assume; kept is the width the field holds.
  for (const Case& c : {Case{F::Url, 90}, Case{F::Service, 30}, Case{F::Password, 30},
                        Case{F::Notes, 120}, Case{F::MoreNotes, 120}}) {
    SCOPED_TRACE(c.field);
    d().SetClipboard(long_text);
    // Pasting the 120 characters into Url, for example, keeps the first 90.
    ASSERT_TRUE(d().Click(form, c.field + 1));
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_EQ(d().Value(form, c.field), long_text.substr(0, c.kept));
    // The clipboard is changed first, so the check below proves the copy button put the field's
    // text there.
    d().SetClipboard("something else");
    ASSERT_TRUE(d().Click(form, c.field + 2));
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_EQ(d().Clipboard(), long_text.substr(0, c.kept));
  }
  // Confirm must match the password pasted above, which holds 30 characters, for the save to go
  // through.
  ASSERT_TRUE(d().Type(form, F::Confirm, long_text));
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitEnd());
  // The stored key changed with the pasted service; the login name stays ann1.
  Record stored = Stored()["ann/" + long_text.substr(0, 30) + "/ann1"];
  EXPECT_EQ(stored.url, long_text.substr(0, 90));
  EXPECT_EQ(stored.service, long_text.substr(0, 30));
  // The Notes memo keeps all 120 characters, where Url and Service were cut.
  EXPECT_EQ(stored.notes, long_text);
}

TEST_F(PasswordFormTest, TabOutOfAnEntrySkipsItsPasteAndCopyButtons) {
  StartList(REQUEST::Change, "Bank");
  int form = WaitForm();
  ASSERT_NE(form, 0);
  struct Case {
    int from, to;
  };
  // Tab from an entry passes over its own paste and copy buttons: Password goes to Generate,
  // MoreNotes to Clip, Confirm to the control after NotesPrompt.
  for (const Case& c : {Case{F::Service, F::Url}, Case{F::Url, F::Name}, Case{F::Name, F::Password},
                        Case{F::Password, F::Generate}, Case{F::Notes, F::MoreNotes},
                        Case{F::MoreNotes, F::Clip}, Case{F::Confirm, F::NotesPrompt + 1}}) {
    SCOPED_TRACE(c.from);
    ASSERT_TRUE(d().Focus(form, c.from));
    ASSERT_TRUE(d().Key(form, KEY::Tab));
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_EQ(d().Window(form)->focus, c.to);
  }
  // A click on the paste button after typing is not a Tab: the button does its work.
  d().SetClipboard("pasted");
  ASSERT_TRUE(d().Focus(form, F::Service));
  ASSERT_TRUE(d().Type(form, F::Service, "typed"));
  ASSERT_TRUE(d().Click(form, F::PasteService));
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(d().Value(form, F::Service), "pasted");
  ASSERT_TRUE(d().Click(form, F::Cancel));
  ASSERT_TRUE(d().WaitEnd());
}

TEST_F(PasswordFormTest, ClipboardContentsFollowTheClipboardAndGoBackToIt) {
  d().SetClipboard("from elsewhere");
  StartList(REQUEST::Change, "Bank");
  int form = WaitForm();
  ASSERT_NE(form, 0);
  // The Clip field shows the clipboard as it was when the form opened.
  EXPECT_EQ(d().Value(form, F::Clip), "from elsewhere");
  d().SetClipboard("copied later");
  // The field catches up with the clipboard before each event.
  ASSERT_TRUE(d().Click(form, F::CopyName));
  ASSERT_TRUE(d().WaitIdle());
  // Copying the name put ann1 on the clipboard, yet Clip still shows the text from before the
  // click, since it caught up before the event, not after.
  EXPECT_EQ(d().Clipboard(), "ann1");
  EXPECT_EQ(d().Value(form, F::Clip), "copied later");
  // Any event brings the field up to date; a posted GainFocus makes Clip show ann1.
  ASSERT_TRUE(d().Post(form, EVENT::GainFocus));
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(d().Value(form, F::Clip), "ann1");
  // Typing into Clip writes the clipboard too, so the field and clipboard follow each other both
  // ways.
  ASSERT_TRUE(d().Type(form, F::Clip, "typed into the field"));
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(d().Clipboard(), "typed into the field");
  ASSERT_TRUE(d().Click(form, F::Cancel));
  ASSERT_TRUE(d().WaitEnd());
}

TEST_F(PasswordFormTest, AGeneratedPasswordFillsBothEntriesAndIsStored) {
  StartList(REQUEST::Change, "Bank");
  int form = WaitForm();
  ASSERT_NE(form, 0);
  // SetValue puts text in Notes that the form has not yet accepted; the generator must not reset
  // it.
  ASSERT_TRUE(d().SetValue(form, F::Notes, "typed, not yet accepted"));
  ASSERT_TRUE(d().Click(form, F::Generate));
  ASSERT_TRUE(d().WaitIdle());
  // Generate opens the generator window over the form; its Ok closes it.
  int generator = d().Find("GENERATEPASSWORD$WINDOW");
  ASSERT_NE(generator, 0);
  ASSERT_TRUE(d().Click(generator, GENERATEFIELD::Ok));
  ASSERT_TRUE(d().WaitIdle());
  ASSERT_EQ(d().Find("GENERATEPASSWORD$WINDOW"), 0);
  const std::string generated = d().Value(form, F::Password);
  // The generated password is at least six characters and differs from the old one.
  EXPECT_GE(generated.size(), 6u);
  EXPECT_NE(generated, "pw1");
  EXPECT_EQ(d().Value(form, F::Confirm), generated);
  // The generated password fills both entries and is also placed on the clipboard.
  EXPECT_EQ(d().Clipboard(), generated);
  EXPECT_EQ(d().Value(form, F::Notes), "typed, not yet accepted");  // not shown again
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);
  Record stored = Stored()["ann/Bank/ann1"];
  EXPECT_EQ(stored.password, generated);
  EXPECT_EQ(stored.confirm, generated);
  EXPECT_EQ(stored.notes, "typed, not yet accepted");
}

TEST_F(PasswordFormTest, TheFullDisplayShowsEveryFieldAndWritesNothing) {
  // Request 0 with DisplayAll instead of the form; the buffer holds ann's Bank record.
  StartList(0, "Bank", DisplayAll);
  int shown = WaitForm("DISPLAYALL$WINDOW");
  ASSERT_NE(shown, 0);
  EXPECT_EQ(d().Window(shown)->caption, "Display All Information");
  namespace D = DISPLAYALL;
  EXPECT_EQ(d().Value(shown, D::User), "ann");
  EXPECT_EQ(d().Value(shown, D::Service), "Bank");
  EXPECT_EQ(d().Value(shown, D::Url), "https://bank.example");
  EXPECT_EQ(d().Value(shown, D::Name), "ann1");
  EXPECT_EQ(d().Value(shown, D::Password), "pw1");
  EXPECT_EQ(d().Value(shown, D::Notes), "branch 12");
  EXPECT_EQ(d().Value(shown, D::MoreNotes), "Added long ago");
  ASSERT_TRUE(d().Click(shown, D::Ok));
  ASSERT_TRUE(d().WaitEnd());
  // The display's Ok answers Cancelled, and nothing is written.
  EXPECT_EQ(response, RESPONSE::Cancelled);
  EXPECT_EQ(Stored(), Seeded());
}

// The notes are multi-line texts that hold 10,000 and 5,000 characters, typed or pasted.
TEST_F(PasswordFormTest, TheNotesKeepTheirLimitsAndTheirLines) {
  StartList(REQUEST::Change, "Bank");
  int form = WaitForm();
  ASSERT_NE(form, 0);
  std::string lines;
  // Each line is "line " and the text's length so far; the loop stops past 10050 characters,
  // beyond both limits.
  while (lines.size() < 10050)
    lines += "line " + std::to_string(lines.size()) + "\n";
  // Typing into Notes keeps 10000 characters; pasting the same text into MoreNotes keeps 5000.
  ASSERT_TRUE(d().Type(form, F::Notes, lines));
  d().SetClipboard(lines);
  ASSERT_TRUE(d().Click(form, F::PasteMoreNotes));
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(d().Value(form, F::Notes).size(), 10000u);
  EXPECT_EQ(d().Value(form, F::MoreNotes).size(), 5000u);
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitEnd());
  Record stored = Stored()["ann/Bank/ann1"];
  // The cut keeps the first characters with their line breaks intact.
  EXPECT_EQ(stored.notes, lines.substr(0, 10000));
  EXPECT_EQ(stored.more_notes, lines.substr(0, 5000));
}

// The password entries show dots (the strength line under the first); what is stored,
// copied and dragged is the password itself.
TEST_F(PasswordFormTest, ThePasswordsShowDotsButEverythingElseUsesThePassword) {
  StartList(REQUEST::Change, "Bank");
  int form = WaitForm();
  ASSERT_NE(form, 0);
  // The entries show as many mask characters as the password has, three here.
  EXPECT_EQ(d().Shown(form, F::Password), std::string(3, kMaskCharacter));
  EXPECT_EQ(d().Shown(form, F::Confirm), std::string(3, kMaskCharacter));
  EXPECT_EQ(d().Value(form, F::Strength), "Strength: 15 bits, very weak");
  // Revealing the first entry shows the password itself.
  ASSERT_TRUE(d().Reveal(form, F::Password, true));
  EXPECT_EQ(d().Shown(form, F::Password), "pw1");
  ASSERT_TRUE(d().Click(form, F::CopyPassword));
  ASSERT_TRUE(d().WaitIdle());
  // Copying takes the password itself, not the dots.
  EXPECT_EQ(d().Clipboard(), "pw1");
  // A field dragged onto another replaces its contents; the source keeps its own.
  ASSERT_TRUE(d().DragText(form, F::Password, F::Notes));
  ASSERT_TRUE(d().DragText(form, F::Name, F::Url));
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(d().Value(form, F::Notes), "pw1");
  EXPECT_EQ(d().Value(form, F::Url), "ann1");
  // A longer typed password raises the strength line; dragging it onto Confirm makes the two
  // entries match for the save.
  ASSERT_TRUE(d().Type(form, F::Password, "Kt7-mWq2-Zp!x9#"));
  ASSERT_TRUE(d().DragText(form, F::Password, F::Confirm));
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(d().Value(form, F::Strength), "Strength: 98 bits, strong");
  ASSERT_TRUE(d().Click(form, F::Ok));
  ASSERT_TRUE(d().WaitEnd());
  EXPECT_EQ(response, RESPONSE::Completed);
  // The stored record carries the new password in both fields, the dragged password in Notes and
  // the dragged name in Url.
  Record expected = kBank;
  expected.password = expected.confirm = "Kt7-mWq2-Zp!x9#";
  expected.notes = "pw1";
  expected.url = "ann1";
  EXPECT_EQ(Stored()["ann/Bank/ann1"], expected);
}

}  // namespace
}  // namespace kv
