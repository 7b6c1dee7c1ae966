// Transactions, the transaction lock, SEND options and commits over two files under
// injected failures, on the in-memory file system.
#include <gtest/gtest.h>

#include <set>

#include "runtime/character_tables.h"
#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/qdb_file.h"
#include "storage/qdb_keys.h"
#include "storage/qdb_transaction.h"
#include "storage/qdb_tree.h"
#include "storage/qdb_verify.h"
#include "tests/storage/storage_fixture.h"

namespace kv {
namespace {

class Transactions : public testing::MemoryStorage {
 protected:
  void SetUp() override {
    MemoryStorage::SetUp();
    qdb::SetControlFileName("fleetway.tcf");
    ASSERT_EQ(qdb::Create(Fresh(Users)), 0);
    ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
  }
  void TearDown() override {
    qdb::RollbackTransactionList();
    MemoryStorage::TearDown();
  }
  // Opens both files and holds their transaction locks.
  void OpenBoth(FileInstance** users, FileInstance** passwords) {
    *users = &Fresh(Users);
    *passwords = &Fresh(Passwords);
    ASSERT_EQ(qdb::Open(**users, 0x42), 0);
    ASSERT_EQ(qdb::Open(**passwords, 0x42), 0);
  }
  // Takes both files' transaction locks and begins a transaction over them.
  static void BeginBoth(FileInstance& u, FileInstance& p) {
    ASSERT_EQ(qdb::LockFile(u, 1), 0);
    ASSERT_EQ(qdb::LockFile(p, 1), 0);
    ASSERT_EQ(qdb::BeginTransaction(u), 0);
    ASSERT_EQ(qdb::BeginTransaction(p), 0);
  }
  static int AddUser(FileInstance& u, const std::string& name) {
    ClearRecord(u);
    SetStringField(u, users_field::kName, name);
    return qdb::Add(u);
  }
  static int AddPassword(FileInstance& p, const std::string& user, const std::string& service) {
    ClearRecord(p);
    SetStringField(p, passwords_field::kUser, user);
    SetStringField(p, passwords_field::kService, service);
    SetMemo(p, 1, std::string(600, 'n') + service);
    return qdb::Add(p);
  }
  // The user names in Users and the users of the records in Passwords, from files opened
  // afresh; both files must pass the structural walk.
  void Contents(std::set<std::string>* users, std::set<std::string>* owners) {
    FileInstance& u = Fresh(Users);
    FileInstance& p = Fresh(Passwords);
    ASSERT_EQ(qdb::Open(u, 0x42), 0);
    ASSERT_EQ(qdb::Open(p, 0x42), 0);
    for (auto [f, field, out] : {std::tuple{&u, users_field::kName, users},
                                 std::tuple{&p, passwords_field::kUser, owners}}) {
      ASSERT_EQ(qdb::Set(*f, qdb::kRecordOrder), 0);
      while (qdb::Next(*f) == 0)
        out->insert(std::string(FieldBytes(*f, field).substr(0, 8)));
      EXPECT_EQ(qdb::VerifyFile(*qdb::TableFile(*f), nullptr), "");
    }
    ASSERT_EQ(qdb::Close(u), 0);
    ASSERT_EQ(qdb::Close(p), 0);
  }
};

TEST_F(Transactions, CommitAndRollbackCoverBothFiles) {
  FileInstance *u, *p;
  OpenBoth(&u, &p);
  for (bool commit : {false, true}) {
    std::string name = commit ? "kept    " : "dropped ";
    BeginBoth(*u, *p);
    ASSERT_EQ(AddUser(*u, name), 0);
    ASSERT_EQ(AddPassword(*p, name, "mail"), 0);
    // Nothing reaches the disk before the commit.
    EXPECT_EQ(qdb::TableFile(*u)->lock_state(), qdb::LockState::kHeld);
    EXPECT_TRUE(qdb::TableFile(*p)->Dirty());
    if (commit) {
      ASSERT_EQ(qdb::CommitTransaction(*u), 0);
      ASSERT_EQ(qdb::CommitTransaction(*p), 0);  // the list is empty by now
    } else {
      ASSERT_EQ(qdb::RollbackTransaction(*u), 0);
      ASSERT_EQ(qdb::RollbackTransaction(*p), 0);
    }
    ASSERT_EQ(qdb::UnlockFile(*u), 0);
    ASSERT_EQ(qdb::UnlockFile(*p), 0);
    EXPECT_EQ(qdb::TableFile(*u)->lock_state(), qdb::LockState::kNone);
    EXPECT_FALSE(qdb::TableFile(*p)->deferred());
  }
  std::set<std::string> users, owners;
  Contents(&users, &owners);
  EXPECT_EQ(users, std::set<std::string>{"kept    "});
  EXPECT_EQ(owners, std::set<std::string>{"kept    "});
  // Each file holds the marker of the transaction; the control file no entry.
  for (FileInstance* f : {u, p}) {
    std::string key(1, char(qdb::kKindTransaction));
    ASSERT_TRUE(qdb::TreeSeek(*qdb::TableFile(*f), key, qdb::Seek::kAtOrAfter, &key, nullptr));
    EXPECT_EQ(uint8_t(key[0]), qdb::kKindTransaction);
    EXPECT_EQ(key.substr(5), "/fleetway.tcf" + std::string(1, '\0'));
  }
  ASSERT_TRUE(os.Exists("/fleetway.tcf"));
}

TEST_F(Transactions, ARolledBackDeleteLeavesTheRecord) {
  FileInstance *u, *p;
  OpenBoth(&u, &p);
  ASSERT_EQ(AddPassword(*p, "ann", "bank"), 0);
  ASSERT_EQ(qdb::BeginTransaction(*p), 0);
  ASSERT_EQ(qdb::Get(*p, 1), 0);
  ASSERT_EQ(qdb::Delete(*p), 0);
  EXPECT_EQ(qdb::Get(*p, 1), 35);  // this program sees its own change
  ASSERT_EQ(qdb::RollbackTransaction(*p), 0);
  EXPECT_EQ(qdb::Get(*p, 1), 0);
  EXPECT_EQ(MemoText(*p, 1), std::string(600, 'n') + "bank");
  uint32_t count = 0;
  ASSERT_EQ(qdb::Records(*p, &count), 0);
  EXPECT_EQ(count, 1u);
}

// Count changes wait in memory until the commit: RECORDS sees them at once, a rollback
// forgets them, a commit (also over a BUILD that recounts) writes each count record with
// the sum of the transaction's changes.
TEST_F(Transactions, CountsWaitForTheCommitAndGoWithARollback) {
  FileInstance *u, *p;
  OpenBoth(&u, &p);
  qdb::FileObject& file = *qdb::TableFile(*p);
  auto records = [&] {
    uint32_t count = 0;
    EXPECT_EQ(qdb::Records(*p, &count), 0);
    return count;
  };
  // Counts as stored in the tree: data records, P_:KEYSERVICE and P_:KEYURL.
  auto stored = [&] {
    std::vector<uint32_t> counts;
    for (uint8_t which : {qdb::kKindData, uint8_t(0), uint8_t(2)}) {
      std::string data;
      EXPECT_TRUE(TreeGet(file, qdb::CountKey(1, which), &data));
      counts.push_back(data.size() == 8 ? qdb::GetBe32(data, 4) : 99);
    }
    return counts;
  };
  using Counts = std::vector<uint32_t>;
  ASSERT_EQ(AddPassword(*p, "ann", "bank"), 0);
  EXPECT_EQ(stored(), (Counts{1, 1, 1}));

  BeginBoth(*u, *p);
  ASSERT_EQ(AddPassword(*p, "ann", "mail"), 0);
  ASSERT_EQ(AddPassword(*p, "ann", "shop"), 0);
  ASSERT_EQ(qdb::Get(*p, 1), 0);
  ASSERT_EQ(qdb::Delete(*p), 0);
  EXPECT_EQ(records(), 2u);
  ASSERT_EQ(qdb::RollbackTransaction(*p), 0);
  EXPECT_EQ(records(), 1u);
  EXPECT_EQ(stored(), (Counts{1, 1, 1}));
  ASSERT_EQ(qdb::UnlockFile(*u), 0);
  ASSERT_EQ(qdb::UnlockFile(*p), 0);

  BeginBoth(*u, *p);
  ASSERT_EQ(AddPassword(*p, "ann", "mail"), 0);
  ASSERT_EQ(AddPassword(*p, "ann", "shop"), 0);
  ASSERT_EQ(qdb::Get(*p, 1), 0);
  ASSERT_EQ(qdb::Delete(*p), 0);
  ASSERT_EQ(qdb::CommitTransaction(*p), 0);
  EXPECT_EQ(stored(), (Counts{2, 2, 2}));

  ASSERT_EQ(qdb::BeginTransaction(*p), 0);
  ASSERT_EQ(AddPassword(*p, "bob", "mail"), 0);
  ASSERT_EQ(qdb::Build(*p), 0);
  ASSERT_EQ(AddPassword(*p, "bob", "shop"), 0);
  EXPECT_EQ(records(), 4u);
  ASSERT_EQ(qdb::CommitTransaction(*p), 0);
  ASSERT_EQ(qdb::UnlockFile(*u), 0);
  ASSERT_EQ(qdb::UnlockFile(*p), 0);
  EXPECT_EQ(stored(), (Counts{4, 4, 4}));
  EXPECT_EQ(records(), 4u);
}

// A BUILD that finds two records colliding on a unique key (here after the case table
// made "x1" and "y1" one value) answers 40 and changes nothing, and the transaction's
// earlier changes still commit.
TEST_F(Transactions, ABuildThatCollidesKeepsTheTransactionsEarlierChanges) {
  FileInstance *u, *p;
  OpenBoth(&u, &p);
  ASSERT_EQ(AddPassword(*p, "ann", "x1"), 0);
  ASSERT_EQ(AddPassword(*p, "ann", "y1"), 0);
  BeginBoth(*u, *p);
  ASSERT_EQ(AddUser(*u, "bob"), 0);
  ASSERT_EQ(AddPassword(*p, "bob", "mail"), 0);
  SetCasePair('X', 'y');
  EXPECT_EQ(qdb::Build(*p), 40);
  ResetCharacterTables();
  ASSERT_EQ(qdb::CommitTransaction(*u), 0);
  ASSERT_EQ(qdb::UnlockFile(*u), 0);
  ASSERT_EQ(qdb::UnlockFile(*p), 0);
  std::set<std::string> users, owners;
  Contents(&users, &owners);
  EXPECT_EQ(users, std::set<std::string>{"bob     "});
  EXPECT_EQ(owners, (std::set<std::string>{"ann     ", "bob     "}));
  uint32_t count = 0;
  ASSERT_EQ(qdb::Records(*p, &count), 0);
  EXPECT_EQ(count, 3u);
}

// A control file damaged after it was made: a commit over two files answers the driver's
// error 90, whose text names the control file and the way out, and changes neither file;
// once the control file is gone, the same commit goes through.
TEST_F(Transactions, ADamagedControlFileIsNamedAndChangesNothing) {
  FileInstance *u, *p;
  OpenBoth(&u, &p);
  auto commit_both = [&](const std::string& name) {
    BeginBoth(*u, *p);
    EXPECT_EQ(AddUser(*u, name), 0);
    EXPECT_EQ(AddPassword(*p, name, "mail"), 0);
    int e = qdb::CommitTransaction(*u);
    EXPECT_EQ(qdb::UnlockFile(*u), 0);
    EXPECT_EQ(qdb::UnlockFile(*p), 0);
    return e;
  };
  ASSERT_EQ(commit_both("ann"), 0);
  std::vector<uint32_t> pending{1};
  ASSERT_EQ(qdb::ControlFileEntries("fleetway.tcf", &pending), 0);
  EXPECT_TRUE(pending.empty());

  Disk("/fleetway.tcf")[14] = 'X';  // the magic
  Clear();
  EXPECT_EQ(commit_both("bob"), 90);
  EXPECT_EQ(DriverErrorCode(), "36");
  EXPECT_EQ(DriverErrorText(), "Damaged control file /fleetway.tcf; kvtool tcf --clear");
  EXPECT_EQ(qdb::ControlFileEntries("fleetway.tcf", &pending), 90);
  std::set<std::string> users, owners;
  Contents(&users, &owners);
  EXPECT_EQ(users, std::set<std::string>{"ann     "});
  EXPECT_EQ(owners, std::set<std::string>{"ann     "});

  os.Remove("/fleetway.tcf");
  ASSERT_EQ(commit_both("carl"), 0);
  users.clear();
  owners.clear();
  Contents(&users, &owners);
  EXPECT_EQ(users, (std::set<std::string>{"ann     ", "carl    "}));
  EXPECT_EQ(owners, (std::set<std::string>{"ann     ", "carl    "}));
}

int g_hook_calls = 0;

TEST_F(Transactions, ALockRefusedForItsWholeTimeOutAnswers32) {
  FileInstance& p = Fresh(Passwords);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  // Another open of the file (as another program would) holds the writer lock.
  std::unique_ptr<OsFile> other;
  ASSERT_EQ(os.Open("/Kvora_P.QDB", OsOpen::kReadWrite, &other), 0);
  ASSERT_EQ(other->Lock(qdb::kLockBase, qdb::kStations, true, false), 0);
  qdb::SetLockWaitHook([] { ++g_hook_calls; });
  g_hook_calls = 0;
  uint64_t start = os.ticks;
  EXPECT_EQ(qdb::LockFile(p, 3), 32);
  EXPECT_GE(os.ticks - start, 300u);
  EXPECT_LE(os.ticks - start, 302u);
  EXPECT_GT(g_hook_calls, 100);
  EXPECT_EQ(qdb::LockFile(p, 0), 32);
  // Once the other program lets go, the lock is granted at the next try.
  ASSERT_EQ(other->Unlock(qdb::kLockBase, qdb::kStations), 0);
  EXPECT_EQ(qdb::LockFile(p, 0), 0);
  EXPECT_EQ(other->Lock(qdb::kLockBase + 5, 1, true, false), EAGAIN);  // readers wait
  EXPECT_EQ(qdb::UnlockFile(p), 0);
  EXPECT_EQ(other->Lock(qdb::kLockBase + 5, 1, true, false), 0);
  qdb::SetLockWaitHook(nullptr);
}

// A reader holds its own station byte; another program's reader on that byte moves its
// station up. Before its first change a reader becomes a writer: its station byte goes,
// the whole station range is taken.
TEST_F(Transactions, StationsAndTheEscalationFromReaderToWriter) {
  FileInstance& p = Fresh(Passwords);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  qdb::FileObject& file = *qdb::TableFile(p);
  std::unique_ptr<OsFile> other;
  ASSERT_EQ(os.Open("/Kvora_P.QDB", OsOpen::kReadWrite, &other), 0);
  uint16_t taken = file.station();
  ASSERT_EQ(other->Lock(qdb::kLockBase + taken, 1, true, false), 0);
  ASSERT_EQ(file.BeginOperation(false), 0);
  EXPECT_EQ(file.lock_state(), qdb::LockState::kReader);
  EXPECT_EQ(file.station(), (taken + 1) % qdb::kStations);
  EXPECT_EQ(other->Lock(qdb::kLockBase + file.station(), 1, true, false), EAGAIN);
  EXPECT_EQ(other->Lock(qdb::kLockBase, qdb::kStations, true, false), EAGAIN);
  ASSERT_EQ(other->Unlock(qdb::kLockBase + taken, 1), 0);

  ASSERT_EQ(file.BeginOperation(true), 0);
  EXPECT_EQ(file.lock_state(), qdb::LockState::kWriter);
  for (uint16_t s : {uint16_t(0), taken, file.station(), uint16_t(qdb::kStations - 1)})
    EXPECT_EQ(other->Lock(qdb::kLockBase + s, 1, false, false), EAGAIN) << s;
  ASSERT_EQ(file.EndOperation(), 0);
  EXPECT_EQ(file.lock_state(), qdb::LockState::kNone);
  EXPECT_EQ(other->Lock(qdb::kLockBase, qdb::kStations, true, false), 0);
}

TEST_F(Transactions, SendOptions) {
  FileInstance& p = Fresh(Passwords);
  FileInstance& tips = Fresh(TipOfTheDay);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  struct Case {
    const char* option;
    const char* result;
  } cases[] = {
      {"FULLBUILD", "OFF"},    {"FULLBUILD=on", "OFF"}, {"fullbuild", "ON"},
      {"FULLBUILD=OFF", "ON"}, {"FULLBUILD", "OFF"},    {"FULLBUILD=onward", "OFF"},
      {"FULLBUILD", "ON"},     {"FULLBUILD=x", "ON"},   {"PNM=unnamed", "UNNAMED"},
      {"PNM=other", ""},       {"QUICKSCAN=on", ""},    {"QUICKSCAN=off", ""},
      {"Recover=10", ""},      {"anything", ""},        {"TCF=/data/shared.tcf", ""},
  };
  for (const Case& c : cases) {
    std::string result = "?";
    EXPECT_EQ(qdb::Send(p, c.option, &result), 0) << c.option;
    EXPECT_EQ(result, c.result) << c.option;
  }
  EXPECT_EQ(qdb::ControlFileName(), "/data/shared.tcf");
  // A table that is not open: no switch, no table, no error.
  std::string result = "?";
  EXPECT_EQ(qdb::Send(tips, "FULLBUILD", &result), 0);
  EXPECT_EQ(result, "OFF");
  EXPECT_EQ(qdb::Send(tips, "PNM=UNNAMED", &result), 0);
  EXPECT_EQ(result, "");
  EXPECT_EQ(qdb::Send(tips, "tcf=other.tcf", &result), 0);
  EXPECT_EQ(qdb::ControlFileName(), "other.tcf");
}

// A PUT over a record that another buffer changed since this one read it answers 89 and
// writes nothing; a record that is gone answers 35.
TEST_F(Transactions, PutOverAChangedRecordAnswers89) {
  FileInstance& a = Fresh(Passwords);
  FileInstance& b = Fresh(Passwords);
  ASSERT_EQ(qdb::Open(a, 0x42), 0);
  ASSERT_EQ(qdb::Open(b, 0x42), 0);
  ASSERT_EQ(AddPassword(a, "ann", "bank"), 0);
  for (bool memo_only : {false, true}) {
    ASSERT_EQ(qdb::Get(a, 1), 0);
    ASSERT_EQ(qdb::Get(b, 1), 0);
    if (memo_only)
      SetMemo(b, 2, "more");
    else
      SetStringField(b, passwords_field::kName, "by b");
    ASSERT_EQ(qdb::Put(b), 0);
    std::string before = Disk("/Kvora_P.QDB");
    SetStringField(a, passwords_field::kPassword, "by a");
    EXPECT_EQ(qdb::Put(a), 89);
    EXPECT_EQ(Disk("/Kvora_P.QDB"), before);
  }
  // After reading again the PUT goes through, and the buffer's own PUTs follow it.
  ASSERT_EQ(qdb::Get(a, 1), 0);
  SetStringField(a, passwords_field::kPassword, "by a");
  EXPECT_EQ(qdb::Put(a), 0);
  SetStringField(a, passwords_field::kPassword, "again");
  EXPECT_EQ(qdb::Put(a), 0);
  ASSERT_EQ(qdb::Get(b, 1), 0);
  ASSERT_EQ(qdb::Delete(b), 0);
  EXPECT_EQ(qdb::Put(a), 35);
}

// A PUT whose changes are forgotten (rolled back, or its commit failed) leaves the
// record as read: the same PUT then goes through, while a record that another buffer
// changed meanwhile still answers 89.
TEST_F(Transactions, AForgottenPutCanBeTriedAgain) {
  enum End { kRollback, kFailedCommitOverTwo, kFailedCommitOfOne };
  for (End end : {kRollback, kFailedCommitOverTwo, kFailedCommitOfOne}) {
    for (bool changed_by_other : {false, true}) {
      SCOPED_TRACE("end " + std::to_string(end) + " other " + std::to_string(changed_by_other));
      os.Remove("/Kvora_U.QDB");
      os.Remove("/Kvora_P.QDB");
      ASSERT_EQ(qdb::Create(Fresh(Users)), 0);
      ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
      FileInstance *u, *p;
      OpenBoth(&u, &p);
      ASSERT_EQ(AddPassword(*p, "ann", "bank"), 0);
      ASSERT_EQ(qdb::Get(*p, 1), 0);
      SetStringField(*p, passwords_field::kPassword, "secret");
      if (end == kFailedCommitOfOne) {
        os.fail_write_at = os.writes + 1;
        EXPECT_NE(qdb::Put(*p), 0);
      } else {
        ASSERT_EQ(qdb::BeginTransaction(*u), 0);
        ASSERT_EQ(qdb::BeginTransaction(*p), 0);
        ASSERT_EQ(AddUser(*u, "ann"), 0);
        ASSERT_EQ(qdb::Put(*p), 0);
        if (end == kRollback) {
          ASSERT_EQ(qdb::RollbackTransaction(*p), 0);
        } else {
          os.fail_write_at = os.writes + 1;
          EXPECT_NE(qdb::CommitTransaction(*p), 0);
        }
      }
      os.fail_write_at = 0;
      if (changed_by_other) {
        FileInstance& other = Fresh(Passwords);
        ASSERT_EQ(qdb::Open(other, 0x42), 0);
        ASSERT_EQ(qdb::Get(other, 1), 0);
        SetStringField(other, passwords_field::kName, "by other");
        ASSERT_EQ(qdb::Put(other), 0);
        ASSERT_EQ(qdb::Close(other), 0);
      }
      EXPECT_EQ(qdb::Put(*p), changed_by_other ? 89 : 0);
      FileInstance& check = Fresh(Passwords);
      ASSERT_EQ(qdb::Open(check, 0x42), 0);
      ASSERT_EQ(qdb::Get(check, 1), 0);
      EXPECT_EQ(FieldBytes(check, passwords_field::kPassword).substr(0, 6),
                changed_by_other ? std::string(6, ' ') : "secret");
      ASSERT_EQ(qdb::Close(check), 0);
      ASSERT_EQ(qdb::Close(*u), 0);
      ASSERT_EQ(qdb::Close(*p), 0);
    }
  }
}

// The control file's creation fails at its N-th write or flush, or the power fails at
// its N-th write or flush (a file of a header and one page may be left behind): a commit
// that answers an error leaves both files as before, and the next commit over both goes
// through.
TEST_F(Transactions, AControlFileWhoseCreationFailedIsMadeAgain) {
  os.track_flushes = true;
  enum Mode { kWrite, kFlush, kCut };
  for (Mode mode : {kWrite, kFlush, kCut}) {
    for (uint64_t n = 1; n <= 4; ++n) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " call " + std::to_string(n));
      os.Remove("/fleetway.tcf");
      FileInstance *u, *p;
      OpenBoth(&u, &p);
      std::string name = "u" + std::to_string(mode) + std::to_string(n);
      auto stored = [&] { return name + std::string(8 - name.size(), ' '); };
      auto change_both = [&] {
        ASSERT_EQ(qdb::BeginTransaction(*u), 0);
        ASSERT_EQ(qdb::BeginTransaction(*p), 0);
        ASSERT_EQ(AddUser(*u, name), 0);
        ASSERT_EQ(AddPassword(*p, name, "mail"), 0);
      };
      change_both();
      os.fail_write_at = mode == kWrite ? os.writes + n : 0;
      os.fail_flush_at = mode == kFlush ? os.flushes + n : 0;
      os.writes_and_flushes = 0;
      os.cut_at = mode == kCut ? n : 0;
      int error = qdb::CommitTransaction(*u);
      os.fail_write_at = os.fail_flush_at = 0;
      ASSERT_EQ(qdb::Close(*u), 0);
      ASSERT_EQ(qdb::Close(*p), 0);
      if (mode == kCut) os.Crash();
      os.cut_at = 0;
      std::set<std::string> users, owners;
      Contents(&users, &owners);
      EXPECT_EQ(users.count(stored()), error ? 0u : 1u);

      name += "b";
      OpenBoth(&u, &p);
      change_both();
      EXPECT_EQ(qdb::CommitTransaction(*u), 0);
      ASSERT_EQ(qdb::Close(*u), 0);
      ASSERT_EQ(qdb::Close(*p), 0);
      users.clear();
      owners.clear();
      Contents(&users, &owners);
      EXPECT_EQ(users.count(stored()), 1u);
      EXPECT_EQ(owners.count(stored()), 1u);
    }
  }
}

// Power cut at the N-th write or flush of a commit over two files, for every N, then the
// disks lose what was never flushed: the next program finds both files with or both
// without the transaction, and each passes the structural walk. The same holds when only
// the N-th write, or the N-th flush, fails. The commit answers 0 exactly when the
// transaction stands.
TEST_F(Transactions, ACommitOverTwoFilesIsAllOrNothingAtEveryFailure) {
  os.track_flushes = true;
  enum Mode { kCut, kWrite, kFlush };
  // The files start at rest, or with the commit areas of their last commits still named
  // (pages at home not yet flushed; an undo returns to those areas).
  for (bool at_rest : {true, false}) {
    for (Mode mode : {kCut, kWrite, kFlush}) {
      bool cut = mode == kCut;
      bool finished = false;
      for (uint64_t n = 1; !finished; ++n) {
        SCOPED_TRACE("mode " + std::to_string(mode) + " call " + std::to_string(n) +
                     (at_rest ? "" : ", areas named"));
        os.Remove("/Kvora_U.QDB");
        os.Remove("/Kvora_P.QDB");
        os.Remove("/fleetway.tcf");
        ASSERT_EQ(qdb::Create(Fresh(Users)), 0);
        ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
        FileInstance *u, *p;
        OpenBoth(&u, &p);
        ASSERT_EQ(AddUser(*u, "old"), 0);
        ASSERT_EQ(AddPassword(*p, "old", "mail"), 0);
        if (at_rest) {
          ASSERT_EQ(qdb::Close(*u), 0);
          ASSERT_EQ(qdb::Close(*p), 0);
          OpenBoth(&u, &p);
        }
        ASSERT_EQ(qdb::BeginTransaction(*u), 0);
        ASSERT_EQ(qdb::BeginTransaction(*p), 0);
        ASSERT_EQ(AddUser(*u, "new"), 0);
        ASSERT_EQ(qdb::Get(*p, 1), 0);
        ASSERT_EQ(qdb::Delete(*p), 0);
        ASSERT_EQ(AddPassword(*p, "new", "mail"), 0);
        for (int i = 0; i < 30; ++i)
          ASSERT_EQ(AddPassword(*p, "new", "site" + std::to_string(i)), 0);
        os.cut_at = cut ? n : 0;
        os.writes_and_flushes = 0;
        os.fail_write_at = mode == kWrite ? os.writes + n : 0;
        os.fail_flush_at = mode == kFlush ? os.flushes + n : 0;
        int error = qdb::CommitTransaction(*u);
        bool reached = cut              ? os.writes_and_flushes >= n
                       : mode == kWrite ? os.writes >= os.fail_write_at
                                        : os.flushes >= os.fail_flush_at;
        os.fail_write_at = os.fail_flush_at = 0;
        finished = !reached;
        if (finished) {
          EXPECT_EQ(error, 0);
        }
        ASSERT_EQ(qdb::Close(*u), 0);
        ASSERT_EQ(qdb::Close(*p), 0);
        if (cut) os.Crash();
        os.cut_at = 0;

        std::set<std::string> users, owners;
        Contents(&users, &owners);
        bool is_new = users.count("new     ") != 0;
        std::set<std::string> expected{"old     "};
        if (is_new) expected.insert("new     ");
        EXPECT_EQ(users, expected);
        EXPECT_EQ(owners, std::set<std::string>{is_new ? "new     " : "old     "});
        // Success exactly when the transaction stands: once every first phase is done and
        // the control file has let the entry go, a failing second phase is finished by the
        // next user of the file, and the change is not reported as failed.
        EXPECT_EQ(error == 0, is_new) << error;
        if (finished) {
          EXPECT_GT(n, cut ? 20u : 8u);  // every call of the commit failed once
        }
      }
    }
  }
}

}  // namespace
}  // namespace kv
