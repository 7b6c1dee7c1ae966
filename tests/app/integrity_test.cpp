// The record-maintenance routines on real data files, run on a program thread with the
// standard messages answered through the headless driver.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/integrity.h"
#include "storage/memory_os.h"
#include "storage/os_file.h"
#include "storage/qdb_table.h"
#include "storage/qdb_transaction.h"
#include "storage/qdb_verify.h"
#include "tests/app/integrity_fixture.h"
#include "ui/headless/driver.h"

namespace kv {
namespace {

using testing::AddPassword;
using testing::AddTip;
using testing::AddUser;
using testing::ReadPassword;
using testing::ReadTip;
using testing::ReadUser;
using testing::Rows;
using testing::Trimmed;

struct Shown {
  std::string caption;
  std::string text;  // lines joined with '|'
};

// Runs `body` on a program thread with the three files open; every message box is
// answered with OK. Returns the messages shown.
std::vector<Shown> RunProgram(const std::function<void()>& body) {
  Driver d;
  for (int i = 0; i < 4; ++i)
    d.ScriptMessage(BUTTON::Ok);
  d.Start([&] {
    testing::OpenAll();
    body();
    testing::CloseAll();
  });
  EXPECT_TRUE(d.WaitEnd());
  std::vector<Shown> shown;
  for (const Request& r : d.Shown()) {
    std::string text;
    for (const std::string& line : r.lines)
      text += (text.empty() ? "" : "|") + line;
    shown.push_back({r.caption, text});
    EXPECT_EQ(r.icon, 32516) << r.caption;
  }
  return shown;
}

// Fills the files on this thread.
void Seed(const std::function<void()>& add) {
  testing::OpenAll();
  add();
  testing::CloseAll();
}

// Every record of the three files; each file must pass the structural check (`verify`
// false: a file may have a commit in its second phase, as after a failed write).
std::map<std::string, std::vector<std::string>> Contents(bool verify = true) {
  std::map<std::string, std::vector<std::string>> rows;
  testing::OpenAll();
  for (const FileDeclaration* file : {&Users, &Passwords, &TipOfTheDay}) {
    rows[std::string(file->label)] = Rows(*file);
    if (verify) {
      EXPECT_EQ(qdb::VerifyFile(*qdb::TableFile(Instance(*file)), nullptr), "") << file->label;
    }
  }
  testing::CloseAll();
  return rows;
}

// The owner of each password record, by service.
std::map<std::string, std::string> Owners(bool verify = true) {
  std::map<std::string, std::string> owners;
  std::vector<std::string> rows = Contents(verify)["Passwords"];
  for (const std::string& row : rows)
    owners[Trimmed(row.substr(30, 30))] = Trimmed(row.substr(0, 30));
  return owners;
}

std::set<std::string> UserNames(bool verify = true) {
  std::set<std::string> names;
  std::vector<std::string> rows = Contents(verify)["Users"];
  for (const std::string& row : rows)
    names.insert(Trimmed(row.substr(0, 30)));
  return names;
}

class IntegrityTest : public testing::DataDirectory {
 protected:
  std::string Disk() { return DiskBytes(Users) + DiskBytes(Passwords) + DiskBytes(TipOfTheDay); }
};

// Renames the user `from` to `to` through the update routine, on the program thread.
int Rename(const std::string& from, const std::string& to) {
  if (!ReadUser(from)) return -1;
  RecordAsRead as_read = TakeRecordAsRead(Users);
  SetStringField(Instance(Users), users_field::kName, to);
  return IntegrityUpdate(Users, as_read);
}

const char kReferencedText[] =
    "This record is referenced from the file Passwords.  This record cannot be deleted while "
    "these references exist.";

TEST_F(IntegrityTest, AUserIsDeletedOnlyWhenNoPasswordRecordCarriesTheName) {
  Seed([] {
    for (const char* name : {"an", "ann", "bob", "zoe"})
      AddUser(name);
    AddPassword("ANN", "mail");  // letter case does not count
    AddPassword("Ann", "shop");
    AddPassword("anna", "bank");  // a longer name is another user
    AddPassword("bob", "bank");
  });
  struct Case {
    const char* user;
    int result;
    std::vector<std::string> messages;  // captions
  } cases[] = {
      {"ann", kIntegrityFailed, {"Referential Integrity Delete Error"}},
      {"bob", kIntegrityFailed, {"Referential Integrity Delete Error"}},
      {"an", kIntegrityDone, {}},   // "ann" and "anna" follow it in the key
      {"zoe", kIntegrityDone, {}},  // no password record after it at all
  };
  for (const Case& c : cases) {
    std::map<std::string, std::vector<std::string>> before = Contents();
    std::string disk = Disk();
    int result = -1;
    std::vector<Shown> shown = RunProgram([&] {
      ASSERT_TRUE(ReadUser(c.user));
      result = IntegrityDelete(Users);
    });
    EXPECT_EQ(result, c.result) << c.user;
    std::vector<std::string> captions;
    for (const Shown& s : shown)
      captions.push_back(s.caption);
    EXPECT_EQ(captions, c.messages) << c.user;
    if (c.result == kIntegrityDone) {
      EXPECT_EQ(UserNames().count(c.user), 0u) << c.user;
      EXPECT_EQ(Contents()["Passwords"], before["Passwords"]) << c.user;
    } else {
      EXPECT_EQ(shown.at(0).text, kReferencedText);
      EXPECT_EQ(Disk(), disk) << c.user;  // not a byte of either file written
      EXPECT_EQ(Contents(), before) << c.user;
    }
  }
}

TEST_F(IntegrityTest, ARenameMovesEveryPasswordRecordOfTheUserAndNoOther) {
  // More records than one page holds, under three spellings of the name, between the
  // records of users whose names sort next to it.
  constexpr int kRecords = 300;
  const char* spellings[] = {"ann", "ANN", "Ann"};
  Seed([&] {
    for (const char* name : {"an", "ann", "anna", "bob"})
      AddUser(name);
    for (int i = 0; i < kRecords; ++i)
      AddPassword(spellings[i % 3], "s" + std::to_string(1000 + i));
    for (const char* other : {"an", "anna", "annb", "bob"})
      AddPassword(other, std::string("t-") + other);
  });
  std::map<std::string, std::string> owners = Owners();
  // New names that sort after the old one, before it, and one that changes letter case only.
  for (const char* to : {"zed", "Aaron", "ANNIE", "annie", "aNNie"}) {
    int result = -1;
    std::vector<Shown> shown = RunProgram([&] { result = Rename(owners["s1000"], to); });
    EXPECT_EQ(result, kIntegrityDone) << to;
    EXPECT_TRUE(shown.empty()) << to;
    for (int i = 0; i < kRecords; ++i)
      owners["s" + std::to_string(1000 + i)] = to;
    EXPECT_EQ(Owners(), owners) << to;
    std::set<std::string> users = UserNames();
    EXPECT_EQ(users.count(to), 1u) << to;
    EXPECT_EQ(users.size(), 4u) << to;
  }
}

// A rename that cannot be finished leaves both files as they were, and says why; once the
// cause is gone, trying again with the same form contents succeeds.
TEST_F(IntegrityTest, ARenameThatCollidesChangesNothingAndCanBeTriedAgain) {
  Seed([] {
    for (const char* name : {"ann", "bob"})
      AddUser(name);
    for (int i = 0; i < 200; ++i)
      AddPassword(i % 2 ? "ann" : "ANN", "s" + std::to_string(1000 + i));
    AddPassword("bob", "s1000");
    AddPassword("ZED", "s1150");  // a record of no user, in the way half-way through
  });
  struct Case {
    const char* to;
    const char* key;
  } cases[] = {
      {"Bob", "U_:KEYNAME"},     // another user's name: refused before any record moves
      {"zed", "P_:KEYSERVICE"},  // the 151st password record collides
  };
  for (const Case& c : cases) {
    std::map<std::string, std::vector<std::string>> before = Contents();
    std::string disk = Disk();
    int result = -1;
    std::vector<Shown> shown = RunProgram([&] { result = Rename("ann", c.to); });
    EXPECT_EQ(result, kIntegrityDuplicateKey) << c.to;
    ASSERT_EQ(shown.size(), 1u) << c.to;
    EXPECT_EQ(shown[0].caption, "Duplicate Key Error");
    EXPECT_EQ(shown[0].text,
              std::string("Adding this record creates a duplicate entry for the key:") + c.key);
    EXPECT_EQ(Disk(), disk) << c.to;
    EXPECT_EQ(Contents(), before) << c.to;
  }

  int first = -1, second = -1;
  std::vector<Shown> shown = RunProgram([&] {
    ASSERT_TRUE(ReadUser("ann"));
    RecordAsRead as_read = TakeRecordAsRead(Users);
    SetStringField(Instance(Users), users_field::kName, "zed");
    first = IntegrityUpdate(Users, as_read);
    // The record in the way goes (through another thread's files, as another program
    // would); the form's second try then goes through.
    std::thread other([] {
      Open(Passwords, kOpenReadWriteDenyNone);
      if (ReadPassword("ZED", "s1150")) Delete(Passwords);
      Close(Passwords);
    });
    other.join();
    second = IntegrityUpdate(Users, as_read);
  });
  EXPECT_EQ(first, kIntegrityDuplicateKey);
  EXPECT_EQ(second, kIntegrityDone);
  EXPECT_EQ(shown.size(), 1u);
  std::map<std::string, std::string> owners = Owners();
  EXPECT_EQ(owners.size(), 200u);
  for (const auto& [service, owner] : owners)
    EXPECT_EQ(owner, service == "s1000" ? "bob" : "zed") << service;
  EXPECT_EQ(UserNames(), (std::set<std::string>{"bob", "zed"}));
}

// A record that another program changed after this one read it is not written: the
// message says so, and no file changes (for a user, none of the password records either).
TEST_F(IntegrityTest, AWriteOverAnotherStationsChangeIsRefused) {
  Seed([] {
    AddUser("ann");
    AddPassword("ann", "mail");
    AddPassword("ann", "shop");
    AddTip(7, "Press Ctrl+P for the password list.");
  });
  struct Case {
    const FileDeclaration* file;
    std::function<bool()> read;               // on either thread
    std::function<void(const char*)> change;  // the buffer of the calling thread
  } cases[] = {
      {&Users, [] { return ReadUser("ann"); },
       [](const char* text) { SetStringField(Instance(Users), users_field::kPassword, text); }},
      {&Passwords, [] { return ReadPassword("ann", "mail"); },
       [](const char* text) { SetMemo(Instance(Passwords), 1, text); }},
      {&TipOfTheDay, [] { return ReadTip(7); },
       [](const char* text) { SetMemo(Instance(TipOfTheDay), 1, text); }},
  };
  for (const Case& c : cases) {
    int result = -1;
    std::vector<std::string> theirs;
    std::vector<Shown> shown = RunProgram([&] {
      ASSERT_TRUE(c.read());
      RecordAsRead as_read = TakeRecordAsRead(*c.file);
      c.change("mine");
      if (c.file == &Users) SetStringField(Instance(Users), users_field::kName, "anne");
      std::thread other([&] {
        testing::OpenAll();
        if (c.read()) {
          c.change("theirs");
          Put(*c.file);
        }
        EXPECT_EQ(ErrorCode(), 0);
        theirs = Rows(*c.file);
        testing::CloseAll();
      });
      other.join();
      result = IntegrityUpdate(*c.file, as_read);
    });
    EXPECT_EQ(result, kIntegrityFailed) << c.file->label;
    ASSERT_EQ(shown.size(), 1u) << c.file->label;
    EXPECT_EQ(shown[0].caption, "Update Operation Error");
    EXPECT_EQ(shown[0].text, "This record was changed by another station.");
    std::map<std::string, std::vector<std::string>> after = Contents();
    EXPECT_EQ(after[std::string(c.file->label)], theirs) << c.file->label;
    EXPECT_EQ(Owners(), (std::map<std::string, std::string>{{"mail", "ann"}, {"shop", "ann"}}));
  }
}

// Password records and tips: a change is written, a delete removes exactly the record
// read; a record that another program deleted meanwhile cannot be read again.
TEST_F(IntegrityTest, PasswordRecordsAndTipsAreChangedAndDeleted) {
  Seed([] {
    AddUser("ann");
    AddPassword("ann", "mail");
    AddPassword("ann", "shop");
    AddTip(1, "first");
    AddTip(2, "second");
    AddTip(3, "third");
  });
  int results[4] = {-1, -1, -1, -1};
  std::vector<Shown> shown = RunProgram([&] {
    ASSERT_TRUE(ReadTip(2));
    SetMemo(Instance(TipOfTheDay), 1, "the second tip, rewritten");
    results[0] = IntegrityUpdate(TipOfTheDay);
    ASSERT_TRUE(ReadTip(3));
    results[1] = IntegrityDelete(TipOfTheDay);
    ASSERT_TRUE(ReadPassword("ann", "shop"));
    SetStringField(Instance(Passwords), passwords_field::kPassword, "new secret");
    results[2] = IntegrityUpdate(Passwords);
    ASSERT_TRUE(ReadPassword("ann", "mail"));
    results[3] = IntegrityDelete(Passwords);
  });
  EXPECT_EQ(std::vector<int>(results, results + 4), std::vector<int>(4, kIntegrityDone));
  EXPECT_TRUE(shown.empty());
  std::map<std::string, std::vector<std::string>> after = Contents();
  ASSERT_EQ(after["TipOfTheDay"].size(), 2u);
  EXPECT_EQ(after["TipOfTheDay"][0].substr(7), "first");
  EXPECT_EQ(after["TipOfTheDay"][1].substr(7), "the second tip, rewritten");
  ASSERT_EQ(after["Passwords"].size(), 1u);
  EXPECT_EQ(Trimmed(after["Passwords"][0].substr(30, 30)), "shop");
  EXPECT_EQ(Trimmed(after["Passwords"][0].substr(180, 30)), "new secret");

  int gone = -1;
  shown = RunProgram([&] {
    ASSERT_TRUE(ReadTip(1));
    std::thread other([] {
      Open(TipOfTheDay, kOpenReadWriteDenyNone);
      if (ReadTip(1)) Delete(TipOfTheDay);
      Close(TipOfTheDay);
    });
    other.join();
    gone = IntegrityDelete(TipOfTheDay);
  });
  EXPECT_EQ(gone, kIntegrityFailed);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Record Retrieval Error");
  EXPECT_EQ(shown[0].text,
            "Error: (Record Not Found (35)) attempting to access a record from the TipOfTheDay "
            "file.  Returning to previous window.");
}

// Without the password file open, the links cannot be checked: a user is then neither
// deleted nor renamed.
TEST_F(IntegrityTest, WithoutThePasswordFileAUserIsNeitherDeletedNorRenamed) {
  Seed([] {
    AddUser("ann");
    AddPassword("ann", "mail");
  });
  std::map<std::string, std::vector<std::string>> before = Contents();
  std::vector<std::function<int()>> steps = {
      [] { return ReadUser("ann") ? IntegrityDelete(Users) : -1; },
      [] { return Rename("ann", "bob"); },
  };
  for (const std::function<int()>& step : steps) {
    int result = -1;
    std::vector<Shown> shown = RunProgram([&] {
      Close(Passwords);
      result = step();
    });
    EXPECT_EQ(result, kIntegrityFailed);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Record Retrieval Error");
    EXPECT_EQ(shown[0].text,
              "Error: (File Not Open (37)) attempting to access a record from the Passwords file.  "
              "Returning to previous window.");
  }
  EXPECT_EQ(Contents(), before);
}

// A transaction that cannot be framed changes nothing; the message names the routine and
// the file.
TEST_F(IntegrityTest, ATransactionThatCannotBeFramedIsReported) {
  Seed([] { AddTip(1, "first"); });
  std::map<std::string, std::vector<std::string>> before = Contents();
  int update = -1, del = -1;
  std::vector<Shown> shown = RunProgram([&] {
    ASSERT_TRUE(ReadTip(1));
    SetMemo(Instance(TipOfTheDay), 1, "changed");
    Logout(1, {&Passwords});  // a transaction is open already
    update = IntegrityUpdate(TipOfTheDay);
    Logout(1, {&Passwords});
    del = IntegrityDelete(TipOfTheDay);
  });
  EXPECT_EQ(update, kIntegrityFailed);
  EXPECT_EQ(del, kIntegrityFailed);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "Transaction Framing Error");
  EXPECT_EQ(shown[0].text,
            "Error: (LOGOUT Already Active (56)) attempting to frame the update transaction on "
            "TipOfTheDay.  Update transaction cancelled.");
  EXPECT_EQ(shown[1].text,
            "Error: (LOGOUT Already Active (56)) attempting to frame the delete transaction on "
            "TipOfTheDay.  Delete transaction cancelled.");
  EXPECT_EQ(Contents(), before);
}

// Every write, then every flush, of a rename fails in turn (the files live in memory):
// whatever fails, the user and the password records agree afterwards, both files pass
// the structural check, and a failure is never reported as success.
TEST(IntegrityFaults, ARenameThatFailsToWriteLeavesBothFilesAgreeing) {
  MemoryOs os;
  SetOs(&os);
  qdb::SetControlFileName("/fleetway.tcf");
  auto seed = [] {
    for (const FileDeclaration* file : {&Users, &Passwords, &TipOfTheDay}) {
      Remove(*file);
      Create(*file);
      ASSERT_EQ(ErrorCode(), 0);
    }
    Seed([] {
      AddUser("ann");
      AddUser("bob");
      for (int i = 0; i < 60; ++i)
        AddPassword(i % 2 ? "ann" : "Ann", "s" + std::to_string(1000 + i));
      AddPassword("bob", "mail");
    });
  };
  // The control file of transactions over several files exists already (its creation is
  // not what is tested here).
  seed();
  RunProgram([] { ASSERT_EQ(Rename("ann", "zed"), kIntegrityDone); });
  for (uint64_t* fail_at : {&os.fail_write_at, &os.fail_flush_at}) {
    uint64_t* counter = fail_at == &os.fail_write_at ? &os.writes : &os.flushes;
    int reported = 0, done = 0;
    for (uint64_t n = 1; n < 1000; ++n) {
      seed();
      *fail_at = *counter + n;
      // The state right after the failed try is read by another thread (its own files),
      // then the form tries again.
      int result = -1, again = -1;
      bool hit = false;
      std::set<std::string> users, owners;
      std::vector<Shown> shown = RunProgram([&] {
        ASSERT_TRUE(ReadUser("ann"));
        RecordAsRead as_read = TakeRecordAsRead(Users);
        SetStringField(Instance(Users), users_field::kName, "zed");
        result = IntegrityUpdate(Users, as_read);
        hit = *counter >= *fail_at;
        *fail_at = 0;
        std::thread([&] {
          users = UserNames(false);
          for (const auto& [service, owner] : Owners(false))
            if (service != "mail") owners.insert(owner);
        }).join();
        if (result != kIntegrityDone) again = IntegrityUpdate(Users, as_read);
      });
      bool renamed = users.count("zed") == 1;
      EXPECT_EQ(users.size(), 2u) << n;
      const std::set<std::string> old_owners{"ann", "Ann"}, new_owners{"zed"};
      EXPECT_EQ(owners, renamed ? new_owners : old_owners) << n;
      if (result == kIntegrityDone) {
        EXPECT_TRUE(renamed) << n;
        EXPECT_TRUE(shown.empty()) << n;
        ++done;
      } else {
        EXPECT_EQ(result, kIntegrityFailed) << n;
        ASSERT_EQ(shown.size(), 1u) << n;
        EXPECT_EQ(shown[0].caption, "Update Operation Error") << n;
        EXPECT_EQ(again, kIntegrityDone) << n;  // the second try goes through
        reported += !renamed;
      }
      EXPECT_EQ(UserNames(), (std::set<std::string>{"bob", "zed"})) << n;
      if (!hit) break;
    }
    EXPECT_GT(reported, 0);  // some failure left the old names, and said so
    EXPECT_GT(done, 0);      // and the rename went through once nothing failed
  }
  SetOs(nullptr);
  qdb::SetControlFileName("fleetway.tcf");
}

}  // namespace
}  // namespace kv
