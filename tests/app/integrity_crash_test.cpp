// A program renaming a user back and forth is killed with SIGKILL at a random moment:
// afterwards the user record and every one of the user's password records carry the same
// name, the records of another user are untouched, and both files pass the structural
// check. The children are forked before this program opens any file, so no open file
// (and none of its locks) is shared.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "app/integrity.h"
#include "runtime/string_compare.h"
#include "storage/qdb_table.h"
#include "storage/qdb_transaction.h"
#include "storage/qdb_verify.h"
#include "tests/app/integrity_fixture.h"

namespace kv {
namespace {

using testing::AddPassword;
using testing::AddUser;
using testing::ReadUser;
using testing::Trimmed;

constexpr int kRecords = 400;

// Rounds: 15, or KEYVORA_CRASH_ROUNDS for a longer soak.
int CrashRounds() {
  const char* rounds = std::getenv("KEYVORA_CRASH_ROUNDS");
  return rounds ? std::atoi(rounds) : 15;
}

// The child: renames "ann" to "bob" and back until it is killed; one byte on `acks`
// after each rename that returned.
[[noreturn]] void RenameForever(int acks) {
  testing::OpenAll();
  for (;;) {
    bool ann = ReadUser("ann");
    if (!ann && !ReadUser("bob")) ::_exit(2);
    RecordAsRead as_read = TakeRecordAsRead(Users);
    SetStringField(Instance(Users), users_field::kName, ann ? "bob" : "ann");
    if (IntegrityUpdate(Users, as_read) != kIntegrityDone) ::_exit(3);
    char ack = 'r';
    if (::write(acks, &ack, 1) != 1) ::_exit(4);
  }
}

struct State {
  std::multiset<std::string> users;
  std::multiset<std::string> owners;  // of the renamed user's records, upper case
  std::multiset<std::string> others;  // owner and service of zoe's records
};

State Read() {
  State s;
  testing::OpenAll();
  for (const FileDeclaration* file : {&Users, &Passwords}) {
    for (const std::string& row : testing::Rows(*file)) {
      std::string owner = Trimmed(row.substr(0, 30));
      if (file == &Users)
        s.users.insert(owner);
      else if (owner == "zoe")
        s.others.insert(owner + " " + Trimmed(row.substr(30, 30)));
      else
        s.owners.insert(Upper(owner));
    }
    EXPECT_EQ(qdb::VerifyFile(*qdb::TableFile(Instance(*file)), nullptr), "") << file->label;
  }
  testing::CloseAll();
  return s;
}

class RenameCrashTest : public testing::DataDirectory {};

TEST_F(RenameCrashTest, AKilledRenameLeavesTheUserAndAllTheRecordsUnderOneName) {
  const char* spellings[] = {"ann", "ANN", "Ann"};
  testing::OpenAll();
  AddUser("ann");
  AddUser("zoe");
  for (int i = 0; i < kRecords; ++i)
    AddPassword(spellings[i % 3], "s" + std::to_string(1000 + i));
  for (int i = 0; i < 20; ++i)
    AddPassword("zoe", "z" + std::to_string(i));
  testing::CloseAll();
  const std::multiset<std::string> zoes = Read().others;

  std::mt19937 random(12);
  std::string name = "ann";
  int renames = 0, cut = 0;
  for (int round = 0; round < CrashRounds(); ++round) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe_fds[0]);
      RenameForever(pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 150000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);
    int acked = 0;
    char ack;
    while (::read(pipe_fds[0], &ack, 1) == 1)
      ++acked;
    ::close(pipe_fds[0]);

    State s = Read();
    ASSERT_EQ(s.users.size(), 2u);
    ASSERT_EQ(s.users.count("zoe"), 1u);
    std::string now = s.users.count("ann") ? "ann" : "bob";
    ASSERT_EQ(s.users.count(now), 1u) << "round " << round;
    EXPECT_EQ(s.owners.size(), size_t(kRecords));
    EXPECT_EQ(s.owners.count(Upper(now)), size_t(kRecords)) << "round " << round;
    EXPECT_EQ(s.others, zoes);
    // Every acknowledged rename is there; the one in flight may be.
    std::string after_acked = acked % 2 ? (name == "ann" ? "bob" : "ann") : name;
    bool in_flight_done = now != after_acked;
    renames += acked + in_flight_done;
    cut += !in_flight_done;
    name = now;
  }
  EXPECT_GT(renames, 0);  // the children got somewhere
  EXPECT_GT(cut, 0);      // and some were killed in the middle of a rename
}

}  // namespace
}  // namespace kv
