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

class IntegrityTest : public testing::DataDirectory {
 protected:
  // Runs `body` on a program thread with the three files open; every message box is
  // answered with OK. Returns the messages shown.
  std::vector<Shown> Run(const std::function<void()>& body) {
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
  std::map<std::string, std::vector<std::string>> Contents() {
    std::map<std::string, std::vector<std::string>> rows;
    testing::OpenAll();
    for (const FileDeclaration* file : {&Users, &Passwords, &TipOfTheDay}) {
      rows[std::string(file->label)] = Rows(*file);
      EXPECT_EQ(qdb::VerifyFile(*qdb::TableFile(Instance(*file)), nullptr), "") << file->label;
    }
    testing::CloseAll();
    return rows;
  }
  // Owner of each password record, by service.
  std::map<std::string, std::string> Owners() {
    std::map<std::string, std::string> owners;
    std::vector<std::string> rows = Contents()["Passwords"];
    for (const std::string& row : rows)
      owners[Trimmed(row.substr(30, 30))] = Trimmed(row.substr(0, 30));
    return owners;
  }
  std::set<std::string> UserNames() {
    std::set<std::string> names;
    std::vector<std::string> rows = Contents()["Users"];
    for (const std::string& row : rows)
      names.insert(Trimmed(row.substr(0, 30)));
    return names;
  }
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
    AddPassword("bob ", "bank");  // trailing blanks do not count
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
    std::vector<Shown> shown = Run([&] {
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
    std::vector<Shown> shown = Run([&] { result = Rename(owners["s1000"], to); });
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

}  // namespace
}  // namespace kv
