// Several programs on one data file, for real: child processes made with fork, locks on
// a real file system, and children killed with SIGKILL in the middle of their commits.
//
// A child must not inherit an open file: one open file (and its locks) would then be
// shared by two programs. So every test forks its children before it opens anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "storage/cipher.h"
#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "storage/qdb_file.h"
#include "storage/qdb_table.h"
#include "storage/qdb_transaction.h"
#include "storage/qdb_verify.h"

namespace kv {
namespace {

// A one-way pipe of bytes between two programs.
class Channel {
 public:
  Channel() { EXPECT_EQ(::pipe(fd_), 0); }
  ~Channel() {
    ::close(fd_[0]);
    ::close(fd_[1]);
  }
  void Send(char c) { (void)!::write(fd_[1], &c, 1); }
  void SendNumber(uint32_t n) { (void)!::write(fd_[1], &n, 4); }
  // Waits for the next byte; 0 when the other end is gone.
  char Receive() {
    char c = 0;
    return ::read(fd_[0], &c, 1) == 1 ? c : 0;
  }
  uint32_t ReceiveNumber() {
    uint32_t n = 0;
    return ::read(fd_[0], &n, 4) == 4 ? n : UINT32_MAX;
  }
  // True when a byte is waiting now.
  bool Ready() {
    pollfd p{fd_[0], POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  }
  // Every number sent so far (the writing end must be closed in this program).
  std::vector<uint32_t> DrainNumbers() {
    ::close(fd_[1]);
    fd_[1] = -1;
    std::vector<uint32_t> numbers;
    uint32_t n;
    while (::read(fd_[0], &n, 4) == 4)
      numbers.push_back(n);
    return numbers;
  }

 private:
  int fd_[2];
};

class Programs : public ::testing::Test {
 protected:
  void SetUp() override {
    // A memory file system keeps the commits quick; locks and processes are real.
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm/" : ::testing::TempDir();
    dir_ = base + "kvprograms" + std::to_string(::getpid());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    users_name_ = dir_ + "/Kvora_U";
    passwords_name_ = dir_ + "/Kvora_P";
    users_ = Users;
    users_.name = users_name_;
    passwords_ = Passwords;
    passwords_.name = passwords_name_;
    qdb::SetControlFileName(dir_ + "/fleetway.tcf");
    FileInstance u(users_), p(passwords_);
    ASSERT_EQ(qdb::Create(u), 0);
    ASSERT_EQ(qdb::Create(p), 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Rounds of the crash tests: 25, or KEYVORA_CRASH_ROUNDS for a longer soak.
  static int CrashRounds() {
    const char* rounds = std::getenv("KEYVORA_CRASH_ROUNDS");
    return rounds ? std::atoi(rounds) : 25;
  }

  // Runs `body` in a child program; its result is the child's exit code.
  static pid_t Spawn(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  static int AddPassword(FileInstance& p, const std::string& user, const std::string& service) {
    ClearRecord(p);
    SetStringField(p, passwords_field::kUser, user);
    SetStringField(p, passwords_field::kService, service);
    SetMemo(p, 1, std::string(300, 'n') + service);
    return qdb::Add(p);
  }
  // Adds records of user "ann" with the services "s0", "s1" ... in a program of its own
  // that has closed the file when it returns.
  void AddPasswords(int count) {
    FileInstance p(passwords_);
    ASSERT_EQ(qdb::Open(p, 0x42), 0);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(AddPassword(p, "ann", "s" + std::to_string(i)), 0);
  }
  // The record number of the record last read.
  static uint32_t RecordNumber(FileInstance& p) {
    std::string position;
    if (qdb::Position(p, qdb::kRecordOrder, &position) != 0 || position.size() < 4) return 0;
    return uint32_t(uint8_t(position[0])) << 24 | uint32_t(uint8_t(position[1])) << 16 |
           uint32_t(uint8_t(position[2])) << 8 | uint8_t(position[3]);
  }
  static int AddUser(FileInstance& u, const std::string& name) {
    ClearRecord(u);
    SetStringField(u, users_field::kName, name);
    return qdb::Add(u);
  }
  // Every value of `field` in the file, read in record order; the file must pass the
  // structural walk.
  std::multiset<std::string> Values(const FileDeclaration& d, int field, uint8_t mode = 0x42) {
    FileInstance f(d);
    std::multiset<std::string> values;
    EXPECT_EQ(qdb::Open(f, mode), 0);
    if (!qdb::IsOpen(f)) return values;
    EXPECT_EQ(qdb::Set(f, qdb::kRecordOrder), 0);
    while (qdb::Next(f) == 0) {
      std::string_view v = FieldBytes(f, field);
      values.insert(std::string(v.substr(0, v.find_last_not_of(' ') + 1)));
    }
    EXPECT_EQ(qdb::VerifyFile(*qdb::TableFile(f), nullptr), "");
    return values;
  }

  std::string dir_, users_name_, passwords_name_;
  FileDeclaration users_, passwords_;
};

TEST_F(Programs, TwoProgramsReadAtOnceOnTheirOwnStations) {
  Channel to_child, from_child;
  pid_t child = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0) return 1;
    qdb::FileObject& file = *qdb::TableFile(p);
    if (file.BeginOperation(false) != 0) return 2;  // a read in progress
    from_child.SendNumber(file.station());
    to_child.Receive();
    return file.EndOperation();
  });
  // The child's reader lock is held while this program reads.
  uint32_t theirs = from_child.ReceiveNumber();
  ASSERT_LT(theirs, qdb::kStations);
  FileInstance p(passwords_);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  qdb::FileObject& file = *qdb::TableFile(p);
  ASSERT_EQ(file.BeginOperation(false), 0);
  EXPECT_NE(file.station(), theirs);
  EXPECT_LT(file.station(), qdb::kStations);
  ASSERT_EQ(file.EndOperation(), 0);
  uint32_t count = 1;
  EXPECT_EQ(qdb::Records(p, &count), 0);
  EXPECT_EQ(count, 0u);
  to_child.Send('g');
  EXPECT_EQ(Wait(child), 0);
}

TEST_F(Programs, AWriterWaitsForTheReadersOperationToEnd) {
  Channel to_child, from_child;
  pid_t child = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0) return 1;
    qdb::FileObject& file = *qdb::TableFile(p);
    if (file.BeginOperation(false) != 0) return 2;
    from_child.Send('r');
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    from_child.Send('e');  // said before the reader lock goes
    return file.EndOperation();
  });
  ASSERT_EQ(from_child.Receive(), 'r');
  FileInstance p(passwords_);
  ASSERT_EQ(qdb::Open(p, 0x40), 0);  // a reader too: no waiting
  EXPECT_FALSE(from_child.Ready());
  ASSERT_EQ(qdb::Close(p), 0);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  ASSERT_EQ(AddPassword(p, "ann", "mail"), 0);
  EXPECT_TRUE(from_child.Ready());  // the ADD waited for the reader's operation
  EXPECT_EQ(Wait(child), 0);
  (void)to_child;
}

// A reader that comes while a writer is at work waits for it, and reads before that
// writer's operation after next, however quickly the writer goes on: a busy writer
// cannot keep readers out, as readers cannot keep a writer out.
TEST_F(Programs, AReaderWaitingForABusyWriterReadsBeforeItsOperationAfterNext) {
  Channel to_writer, from_writer, to_reader, from_reader;
  pid_t writer = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0) return 1;
    qdb::FileObject& file = *qdb::TableFile(p);
    if (to_writer.Receive() != 'b' || file.BeginOperation(true) != 0) return 2;
    from_writer.Send('w');
    if (to_writer.Receive() != 'e' || file.EndOperation() != 0) return 3;
    for (int op = 0; op < 2; ++op) {
      if (file.BeginOperation(true) != 0) return 4;
      bool read = from_reader.Ready();
      if (file.EndOperation() != 0) return 5;
      if (op == 1 && !read) return 6;
    }
    return 0;
  });
  pid_t reader = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x40) != 0) return 1;
    qdb::FileObject& file = *qdb::TableFile(p);
    from_reader.Send('o');
    if (to_reader.Receive() != 'g' || file.BeginOperation(false) != 0) return 2;
    from_reader.Send('r');
    return file.EndOperation();
  });
  ASSERT_EQ(from_reader.Receive(), 'o');
  to_writer.Send('b');
  ASSERT_EQ(from_writer.Receive(), 'w');
  to_reader.Send('g');
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the reader waits
  to_writer.Send('e');
  EXPECT_EQ(Wait(writer), 0);
  EXPECT_EQ(Wait(reader), 0);
}

// Another program's commit is seen at the next operation without reopening; a PUT of a
// record that it changed since this program read it answers 89 and writes nothing.
TEST_F(Programs, ACommitIsSeenAtTheNextOperationAndAStalePutAnswers89) {
  {
    FileInstance p(passwords_);
    ASSERT_EQ(qdb::Open(p, 0x42), 0);
    ASSERT_EQ(AddPassword(p, "ann", "bank"), 0);
  }
  Channel to_child;
  pid_t child = Spawn([&] {
    to_child.Receive();
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0) return 1;
    if (AddPassword(p, "bob", "shop") != 0) return 2;
    if (qdb::Get(p, 1) != 0) return 3;
    SetStringField(p, passwords_field::kName, "changed by the child");
    return qdb::Put(p);
  });
  FileInstance p(passwords_);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  ASSERT_EQ(qdb::Get(p, 1), 0);
  uint32_t count = 0;
  ASSERT_EQ(qdb::Records(p, &count), 0);
  EXPECT_EQ(count, 1u);
  to_child.Send('g');
  ASSERT_EQ(Wait(child), 0);
  ASSERT_EQ(qdb::Records(p, &count), 0);
  EXPECT_EQ(count, 2u);
  SetStringField(p, passwords_field::kPassword, "stale");
  EXPECT_EQ(qdb::Put(p), 89);
  FileInstance q(passwords_);
  ASSERT_EQ(qdb::Open(q, 0x40), 0);
  ASSERT_EQ(qdb::Get(q, 1), 0);
  EXPECT_EQ(FieldBytes(q, passwords_field::kName).substr(0, 20), "changed by the child");
  EXPECT_EQ(FieldBytes(q, passwords_field::kPassword).substr(0, 5), "     ");
}

// A writer adds records one commit at a time (each leaving its commit area named at
// offset 0, its pages at home not yet flushed) while a reader in another program reads
// the whole file again and again: it always finds whole commits (every record the count
// promised, every memo whole, nothing lost from one read to the next). Once the
// writer has closed the file it is at rest: no commit area, cut at its used end.
TEST_F(Programs, AReaderBesideAWriterSeesOnlyWholeCommits) {
  constexpr uint32_t kRecords = 150;
  Channel done;
  pid_t writer = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0) return 1;
    for (uint32_t i = 0; i < kRecords; ++i)
      if (AddPassword(p, "ann", "s" + std::to_string(i)) != 0) return 2;
    if (qdb::Close(p) != 0) return 3;
    done.Send('d');
    return 0;
  });
  pid_t reader = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x40) != 0) return 1;
    uint32_t seen = 0;
    for (bool last = false; !last;) {
      last = done.Ready();
      uint32_t count = 0;
      if (qdb::Records(p, &count) != 0 || count < seen) return 2;
      if (qdb::Set(p, qdb::kRecordOrder) != 0) return 3;
      uint32_t read = 0;
      int e;
      while ((e = qdb::Next(p)) == 0) {
        std::string_view service = FieldBytes(p, passwords_field::kService);
        service = service.substr(0, service.find(' '));
        if (MemoText(p, 1) != std::string(300, 'n') + std::string(service)) return 4;
        ++read;
      }
      // Each NEXT is an operation of its own: the writer may commit between them.
      if (e != 33 || read < count) return 5;
      seen = read;
    }
    return seen == kRecords ? 0 : 6;
  });
  EXPECT_EQ(Wait(writer), 0);
  EXPECT_EQ(Wait(reader), 0);
  std::ifstream in(passwords_name_ + ".QDB", std::ios::binary);
  std::string bytes(qdb::kHeaderSize, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  auto* raw = reinterpret_cast<uint8_t*>(bytes.data());
  DecipherBlocks(raw, bytes.size(), DeriveCipherKey(passwords_.owner));
  qdb::Header header;
  ASSERT_TRUE(qdb::DecodeHeader(raw, &header));
  EXPECT_EQ(header.commit_start, header.commit_end);
  EXPECT_EQ(std::filesystem::file_size(passwords_name_ + ".QDB"), header.UsedEndOffset());
  EXPECT_EQ(Values(passwords_, passwords_field::kService).size(), kRecords);
}

// A reader holds pages in its cache; another program changes one record (its commit
// leaves the area named at offset 0 until its next commit or its close). The reader's
// next operation drops exactly the pages the area lists: it reads the new record, and
// the pages the commit did not touch stay cached.
TEST_F(Programs, AReaderDropsOnlyThePagesACommitChanged) {
  {
    FileInstance p(passwords_);
    ASSERT_EQ(qdb::Open(p, 0x42), 0);
    for (int i = 0; i < 200; ++i)
      ASSERT_EQ(AddPassword(p, "ann", "service" + std::to_string(i)), 0);
  }
  Channel to_writer, to_reader;
  pid_t writer = Spawn([&] {
    to_writer.Receive();
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0 || qdb::Get(p, 100) != 0) return 1;
    SetStringField(p, passwords_field::kName, "changed");
    if (qdb::Put(p) != 0) return 2;
    to_reader.Send('c');
    to_writer.Receive();  // the file stays open, its commit area named
    return 0;
  });
  FileInstance p(passwords_);
  ASSERT_EQ(qdb::Open(p, 0x40), 0);
  ASSERT_EQ(qdb::Set(p, qdb::kRecordOrder), 0);
  while (qdb::Next(p) == 0) {
  }
  qdb::FileObject& file = *qdb::TableFile(p);
  size_t cached = file.CachedPages();
  to_writer.Send('g');
  ASSERT_EQ(to_reader.Receive(), 'c');
  ASSERT_EQ(file.BeginOperation(false), 0);
  EXPECT_GT(file.CachedPages(), 0u);
  EXPECT_LT(file.CachedPages(), cached);
  ASSERT_EQ(file.EndOperation(), 0);
  ASSERT_EQ(qdb::Get(p, 100), 0);
  EXPECT_EQ(FieldBytes(p, passwords_field::kName).substr(0, 8), "changed ");
  ASSERT_EQ(qdb::Get(p, 99), 0);
  EXPECT_EQ(FieldBytes(p, passwords_field::kService).substr(0, 10), "service98 ");
  to_writer.Send('x');
  EXPECT_EQ(Wait(writer), 0);
  EXPECT_EQ(qdb::Close(p), 0);
  EXPECT_EQ(Values(passwords_, passwords_field::kName).count("changed"), 1u);
}

// A program holds the whole file in its cache when another program deletes most records
// in one commit, freeing pages that the commit never writes. The first program sees
// that commit (its area named, the other program still at work) and then adds records
// of its own, which take those freed blocks again: its new pages must replace whatever
// it still held for those blocks, and nothing is lost.
TEST_F(Programs, PagesFreedByAnotherProgramAreTakenAgainWithoutLoss) {
  constexpr int kFirst = 200, kDeleted = 150, kAdded = 200;
  {
    FileInstance p(passwords_);
    ASSERT_EQ(qdb::Open(p, 0x42), 0);
    for (int i = 0; i < kFirst; ++i)
      ASSERT_EQ(AddPassword(p, "ann", "s" + std::to_string(i)), 0);
  }
  Channel to_deleter, to_adder, from_deleter, from_adder;
  pid_t deleter = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0) return 1;
    if (to_deleter.Receive() != 'g') return 2;
    if (qdb::LockFile(p, 5) != 0 || qdb::BeginTransaction(p) != 0) return 3;
    for (uint32_t n = 1; n <= kDeleted; ++n)
      if (qdb::Get(p, n) != 0 || qdb::Delete(p) != 0) return 4;
    if (qdb::CommitTransaction(p) != 0 || qdb::UnlockFile(p) != 0) return 5;
    from_deleter.Send('c');
    to_deleter.Receive();  // the file stays open, its commit area named
    return 0;
  });
  pid_t adder = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0) return 1;
    for (int key = qdb::kRecordOrder; key < int(passwords_.keys.size()); ++key) {
      if (qdb::Set(p, key) != 0) return 2;
      while (qdb::Next(p) == 0) {
      }
    }
    from_adder.Send('r');
    if (to_adder.Receive() != 'g') return 3;
    for (int i = 0; i < kAdded; ++i)
      if (AddPassword(p, "bob", "t" + std::to_string(i)) != 0) return 4;
    return 0;
  });
  ASSERT_EQ(from_adder.Receive(), 'r');
  to_deleter.Send('g');
  ASSERT_EQ(from_deleter.Receive(), 'c');
  to_adder.Send('g');
  EXPECT_EQ(Wait(adder), 0);
  to_deleter.Send('x');
  EXPECT_EQ(Wait(deleter), 0);
  std::multiset<std::string> expected;
  for (int i = kDeleted; i < kFirst; ++i)
    expected.insert("s" + std::to_string(i));
  for (int i = 0; i < kAdded; ++i)
    expected.insert("t" + std::to_string(i));
  EXPECT_EQ(Values(passwords_, passwords_field::kService), expected);
}

// A program has read a record; another program deletes it and hundreds around it in one
// commit, freeing the leaves that held them (pages that commit never writes, so the
// first program keeps them cached). The first program's lookups and steps then find
// none of them, however recently it read there.
TEST_F(Programs, RecordsAnotherProgramDeletedAreGoneWhereThisOneReadThemLast) {
  constexpr uint32_t kRecords = 1000, kFrom = 201, kTo = 800;
  AddPasswords(int(kRecords));
  Channel to_deleter, from_deleter;
  pid_t deleter = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0) return 1;
    if (to_deleter.Receive() != 'g') return 2;
    if (qdb::LockFile(p, 5) != 0 || qdb::BeginTransaction(p) != 0) return 3;
    for (uint32_t n = kFrom; n <= kTo; ++n)
      if (qdb::Get(p, n) != 0 || qdb::Delete(p) != 0) return 4;
    if (qdb::CommitTransaction(p) != 0 || qdb::UnlockFile(p) != 0) return 5;
    from_deleter.Send('c');
    // The file stays open, its commit area named, until this program is told to end
    // (or has waited long enough for a test that failed before telling it).
    for (int i = 0; i < 3000 && !to_deleter.Ready(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
  });
  FileInstance p(passwords_);
  ASSERT_EQ(qdb::Open(p, 0x40), 0);
  ASSERT_EQ(qdb::Get(p, 500), 0);
  to_deleter.Send('g');
  ASSERT_EQ(from_deleter.Receive(), 'c');
  for (uint32_t n = kFrom; n <= kTo; ++n)
    EXPECT_EQ(qdb::Get(p, n), 35) << n;
  ASSERT_EQ(qdb::Get(p, kTo + 1), 0);
  ASSERT_EQ(qdb::Set(p, qdb::kRecordOrder), 0);
  uint32_t read = 0;
  while (qdb::Next(p) == 0) {
    uint32_t number = RecordNumber(p);
    EXPECT_TRUE(number < kFrom || number > kTo) << number;
    ++read;
  }
  EXPECT_EQ(read, kRecords - (kTo - kFrom + 1));
  to_deleter.Send('x');
  EXPECT_EQ(Wait(deleter), 0);
}

// The reading end of kvtool export: a scan keeps its reader lock from one step to the
// next, so it must let it go when a writer takes its turn. Another program (here, raw
// locks standing for a writer) finds the lock kept between two steps; once it holds the
// writer's turn, the scan's next few steps let the station go, and the scan then waits
// behind the writer and goes on to the end.
TEST_F(Programs, AScanKeepsItsReaderLockUntilAWriterTakesItsTurn) {
  constexpr int kRecords = 60;
  AddPasswords(kRecords);
  Channel to_child, from_child;
  pid_t child = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x40) != 0) return 1;
    qdb::ScanTable(p, true);
    if (qdb::Set(p, qdb::kRecordOrder) != 0 || qdb::Next(p) != 0) return 2;
    from_child.Send('k');
    to_child.Receive();
    int read = 1, e;
    while ((e = qdb::Next(p)) == 0)
      ++read;
    from_child.Send('e');
    return e == 33 && read == kRecords ? 0 : 3;
  });
  ASSERT_EQ(from_child.Receive(), 'k');
  int fd = ::open((passwords_name_ + ".QDB").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  auto lock = [fd](uint64_t at, uint64_t length, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(at);
    range.l_len = off_t(length);
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
  };
  EXPECT_FALSE(lock(qdb::kLockBase, qdb::kStations, F_WRLCK));  // kept between steps
  ASSERT_TRUE(lock(qdb::kWriterTurn, 1, F_WRLCK));
  to_child.Send('g');
  bool writer = false;
  for (int tries = 0; tries < 1000 && !writer; ++tries) {
    writer = lock(qdb::kLockBase, qdb::kStations, F_WRLCK);
    if (!writer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(writer);
  EXPECT_FALSE(from_child.Ready());  // the scan waits behind the writer
  lock(qdb::kLockBase, qdb::kStations, F_UNLCK);
  lock(qdb::kWriterTurn, 1, F_UNLCK);
  ::close(fd);
  EXPECT_EQ(from_child.Receive(), 'e');
  EXPECT_EQ(Wait(child), 0);
}

// Scans again and again beside a program that adds records and deletes every other one,
// one commit each: each scan reads, in record order and whole, every record that stays
// from its start to its end exactly once, and the writer finishes meanwhile.
TEST_F(Programs, AScanBesideCommitsReadsEveryStayingRecordOnce) {
  constexpr int kStaying = 300, kCommits = 300;
  AddPasswords(kStaying);
  Channel done;
  pid_t writer = Spawn([&] {
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0) return 1;
    for (int i = 0; i < kCommits; ++i) {
      if (AddPassword(p, "bob", "w" + std::to_string(i)) != 0) return 2;
      if (i % 2 && qdb::Delete(p) != 0) return 3;
    }
    if (qdb::Close(p) != 0) return 4;
    done.Send('d');
    return 0;
  });
  FileInstance p(passwords_);
  ASSERT_EQ(qdb::Open(p, 0x40), 0);
  qdb::ScanTable(p, true);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int scans = 0;
  for (bool last = false; !last; ++scans) {
    last = done.Ready();
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(writer, SIGKILL);
      FAIL() << "the writer did not finish beside the scans";
    }
    ASSERT_EQ(qdb::Set(p, qdb::kRecordOrder), 0);
    std::set<std::string> staying;
    uint32_t previous = 0;
    int e;
    while ((e = qdb::Next(p)) == 0) {
      uint32_t number = RecordNumber(p);
      ASSERT_GT(number, previous);
      previous = number;
      std::string_view service = FieldBytes(p, passwords_field::kService);
      service = service.substr(0, service.find(' '));
      ASSERT_EQ(MemoText(p, 1), std::string(300, 'n') + std::string(service));
      if (service[0] == 's') {
        ASSERT_TRUE(staying.insert(std::string(service)).second) << service;
      }
    }
    ASSERT_EQ(e, 33);
    ASSERT_EQ(staying.size(), size_t(kStaying));
  }
  EXPECT_EQ(Wait(writer), 0);
  EXPECT_GT(scans, 1);
  EXPECT_EQ(Values(passwords_, passwords_field::kService).size(), size_t(kStaying + kCommits / 2));
}

// A scan's kept lock goes as soon as this program turns to another file (which might
// make it wait while it keeps this one locked), pauses the scan, ends it, or reaches the
// end of the records.
TEST_F(Programs, AScanLetsItsLockGoForAnotherFileAPauseAndItsEnd) {
  FileInstance p(passwords_), u(users_);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  ASSERT_EQ(qdb::Open(u, 0x42), 0);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(AddPassword(p, "ann", "s" + std::to_string(i)), 0);
  qdb::FileObject& file = *qdb::TableFile(p);
  qdb::ScanTable(p, true);
  ASSERT_EQ(qdb::Set(p, qdb::kRecordOrder), 0);
  ASSERT_EQ(qdb::Next(p), 0);
  EXPECT_EQ(file.lock_state(), qdb::LockState::kReader);
  uint32_t count = 0;
  ASSERT_EQ(qdb::Records(u, &count), 0);
  EXPECT_EQ(file.lock_state(), qdb::LockState::kNone);
  ASSERT_EQ(qdb::Next(p), 0);
  EXPECT_EQ(file.lock_state(), qdb::LockState::kReader);
  qdb::PauseScan(p);
  EXPECT_EQ(file.lock_state(), qdb::LockState::kNone);
  ASSERT_EQ(qdb::Next(p), 0);
  EXPECT_EQ(file.lock_state(), qdb::LockState::kReader);
  EXPECT_EQ(qdb::Next(p), 33);
  EXPECT_EQ(file.lock_state(), qdb::LockState::kNone);
  ASSERT_EQ(qdb::Set(p, qdb::kRecordOrder), 0);
  ASSERT_EQ(qdb::Next(p), 0);
  qdb::ScanTable(p, false);
  EXPECT_EQ(file.lock_state(), qdb::LockState::kNone);
}

int g_waits = 0;

// A transaction that deletes a record holds the file: another program's lock is refused
// for its whole time-out (32, with window events let through meanwhile); after the
// rollback the record is there for both programs.
TEST_F(Programs, ARolledBackDeleteLeavesTheRecordForEveryProgram) {
  {
    FileInstance p(passwords_);
    ASSERT_EQ(qdb::Open(p, 0x42), 0);
    ASSERT_EQ(AddPassword(p, "ann", "bank"), 0);
  }
  Channel to_child, from_child;
  pid_t child = Spawn([&] {
    to_child.Receive();
    FileInstance p(passwords_);
    if (qdb::Open(p, 0x42) != 0) return 1;
    if (qdb::LockFile(p, 5) != 0) return 2;
    if (qdb::BeginTransaction(p) != 0) return 3;
    if (qdb::Get(p, 1) != 0 || qdb::Delete(p) != 0) return 4;
    if (qdb::Get(p, 1) != 35) return 5;
    from_child.Send('d');
    to_child.Receive();
    if (qdb::RollbackTransaction(p) != 0 || qdb::UnlockFile(p) != 0) return 6;
    return qdb::Get(p, 1) == 0 ? 0 : 7;
  });
  FileInstance p(passwords_);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  to_child.Send('s');
  ASSERT_EQ(from_child.Receive(), 'd');
  qdb::SetLockWaitHook([] { ++g_waits; });
  g_waits = 0;
  EXPECT_EQ(qdb::LockFile(p, 1), 32);
  EXPECT_GT(g_waits, 10);
  qdb::SetLockWaitHook(nullptr);
  to_child.Send('r');
  EXPECT_EQ(Wait(child), 0);
  EXPECT_EQ(qdb::Get(p, 1), 0);
  EXPECT_EQ(MemoText(p, 1), std::string(300, 'n') + "bank");
  EXPECT_EQ(qdb::LockFile(p, 0), 0);
  EXPECT_EQ(qdb::UnlockFile(p), 0);
}

// Two transactions that lock files in opposite orders: each holds one file's transaction
// lock and then reads the other's file. Inside a transaction the reader lock waits no
// longer than the transaction lock would, so both reads end with 32, each transaction is
// rolled back (its COMMIT answers 32) and neither change reaches the files.
TEST_F(Programs, TransactionsLockingFilesInOppositeOrdersEnd) {
  ::alarm(300);  // a hang ends the test instead of the run
  Channel to_child, from_child;
  pid_t child = Spawn([&] {
    FileInstance u(users_), p(passwords_);
    if (qdb::Open(u, 0x42) != 0 || qdb::Open(p, 0x42) != 0) return 1;
    from_child.Send('o');
    if (to_child.Receive() != 'g') return 9;
    if (qdb::LockFile(p, 1) != 0 || qdb::BeginTransaction(p) != 0) return 2;
    if (AddPassword(p, "bob", "mail") != 0) return 3;
    from_child.Send('b');
    if (to_child.Receive() != 'a') return 4;
    if (qdb::Get(u, 1) != 32) return 5;
    from_child.Send('3');
    if (to_child.Receive() != '3') return 6;
    if (qdb::CommitTransaction(p) != 32) return 7;
    return qdb::UnlockFile(p) == 0 ? 0 : 8;
  });
  FileInstance u(users_), p(passwords_);
  ASSERT_EQ(qdb::Open(u, 0x42), 0);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  ASSERT_EQ(from_child.Receive(), 'o');  // both programs have opened both files
  ASSERT_EQ(qdb::LockFile(u, 1), 0);
  ASSERT_EQ(qdb::BeginTransaction(u), 0);
  ASSERT_EQ(AddUser(u, "ann"), 0);
  to_child.Send('g');
  ASSERT_EQ(from_child.Receive(), 'b');
  to_child.Send('a');
  EXPECT_EQ(qdb::Get(p, 1), 32);
  to_child.Send('3');
  EXPECT_EQ(from_child.Receive(), '3');
  EXPECT_EQ(qdb::CommitTransaction(u), 32);
  EXPECT_EQ(qdb::UnlockFile(u), 0);
  EXPECT_EQ(Wait(child), 0);
  ::alarm(0);
  EXPECT_EQ(Values(users_, users_field::kName), std::multiset<std::string>{});
  EXPECT_EQ(Values(passwords_, passwords_field::kUser), std::multiset<std::string>{});
  // Outside a transaction the files work as before.
  EXPECT_EQ(AddUser(u, "carl"), 0);
  EXPECT_EQ(Values(users_, users_field::kName), std::multiset<std::string>{"carl"});
}

// Sharing modes: deny all keeps every other program out, deny write keeps writers out.
TEST_F(Programs, OpensThatDenyOthersAnswer5) {
  struct Case {
    uint8_t holder;  // the child's open mode
    uint8_t mode;    // this program's
    int expected;
  } cases[] = {
      {0x12, 0x42, 5}, {0x12, 0x40, 5}, {0x32, 0x40, 5}, {0x20, 0x42, 5},
      {0x20, 0x40, 0}, {0x42, 0x42, 0}, {0x42, 0x12, 5}, {0x40, 0x22, 0},
  };
  for (const Case& c : cases) {
    Channel to_child, from_child;
    pid_t child = Spawn([&] {
      FileInstance p(passwords_);
      int e = qdb::Open(p, c.holder);
      from_child.Send(e == 0 ? 'o' : 'x');
      to_child.Receive();
      return e;
    });
    ASSERT_EQ(from_child.Receive(), 'o');
    {
      FileInstance p(passwords_);
      EXPECT_EQ(qdb::Open(p, c.mode), c.expected) << int(c.holder) << " " << int(c.mode);
    }
    to_child.Send('g');
    EXPECT_EQ(Wait(child), 0);
  }
  // Once the holder has gone, the file opens.
  FileInstance p(passwords_);
  EXPECT_EQ(qdb::Open(p, 0x12), 0);
}

TEST_F(Programs, FourProgramsAddingAtOnceLoseNothing) {
  constexpr int kPrograms = 4, kEach = 200;
  Channel start;
  std::vector<pid_t> children;
  for (int c = 0; c < kPrograms; ++c) {
    children.push_back(Spawn([&, c] {
      start.Receive();
      FileInstance p(passwords_);
      if (qdb::Open(p, 0x42) != 0) return 1;
      for (int i = 0; i < kEach; ++i) {
        if (AddPassword(p, "user" + std::to_string(c), "service" + std::to_string(i)) != 0)
          return 2;
      }
      return 0;
    }));
  }
  for (int c = 0; c < kPrograms; ++c)
    start.Send('g');
  for (pid_t child : children)
    EXPECT_EQ(Wait(child), 0);

  FileInstance p(passwords_);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  uint32_t count = 0;
  ASSERT_EQ(qdb::Records(p, &count), 0);
  EXPECT_EQ(count, uint32_t(kPrograms * kEach));
  for (int c = 0; c < kPrograms; ++c) {
    for (int i = 0; i < kEach; ++i) {
      ClearRecord(p);
      SetStringField(p, passwords_field::kUser, "user" + std::to_string(c));
      SetStringField(p, passwords_field::kService, "service" + std::to_string(i));
      bool present = false;
      ASSERT_EQ(qdb::Duplicate(p, 0, &present), 0);
      EXPECT_TRUE(present) << c << " " << i;
    }
  }
  EXPECT_EQ(qdb::VerifyFile(*qdb::TableFile(p), nullptr), "");
}

// A child adds records in a loop and says which commits returned; it is killed at a
// random moment. Every committed record is there, besides at most the one in flight,
// and the file passes the structural walk.
TEST_F(Programs, AProgramKilledInTheMiddleOfItsCommitsLosesNothingCommitted) {
  std::mt19937 random(42);
  std::set<std::string> committed;
  uint32_t next = 0;
  for (int round = 0; round < CrashRounds(); ++round) {
    Channel acks;
    pid_t child = Spawn([&] {
      FileInstance p(passwords_);
      if (qdb::Open(p, 0x42) != 0) return 1;
      for (uint32_t i = next;; ++i) {
        if (AddPassword(p, "ann", "s" + std::to_string(i)) != 0) return 2;
        acks.SendNumber(i);
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 40000));
    ::kill(child, SIGKILL);
    EXPECT_EQ(Wait(child), 128 + SIGKILL);
    std::vector<uint32_t> acked = acks.DrainNumbers();
    for (uint32_t i : acked)
      committed.insert("s" + std::to_string(i));
    uint32_t in_flight = acked.empty() ? next : acked.back() + 1;
    // A program that only reads finds the state in the commit area the child left named;
    // then an open for writing closes the area, and the same records are there.
    std::multiset<std::string> read = Values(passwords_, passwords_field::kService, 0x40);
    std::multiset<std::string> services = Values(passwords_, passwords_field::kService);
    EXPECT_EQ(read, services) << "round " << round;
    std::set<std::string> found(services.begin(), services.end());
    EXPECT_EQ(found.size(), services.size());
    if (found.count("s" + std::to_string(in_flight)))
      committed.insert("s" + std::to_string(in_flight));
    EXPECT_EQ(found, committed) << "round " << round;
    next = in_flight + 1;
  }
}

// The same with a transaction over two files: after each kill both files agree.
TEST_F(Programs, AProgramKilledInItsTransactionsLeavesBothFilesAgreeing) {
  std::mt19937 random(7);
  size_t before = 0;
  uint32_t next = 0;
  for (int round = 0; round < CrashRounds(); ++round) {
    Channel acks;
    pid_t child = Spawn([&] {
      FileInstance u(users_), p(passwords_);
      if (qdb::Open(u, 0x42) != 0 || qdb::Open(p, 0x42) != 0) return 1;
      for (uint32_t i = next;; ++i) {
        std::string name = "u" + std::to_string(i);
        if (qdb::LockFile(u, 5) || qdb::LockFile(p, 5)) return 2;
        if (qdb::BeginTransaction(u) || qdb::BeginTransaction(p)) return 3;
        if (AddUser(u, name) || AddPassword(p, name, "mail")) return 4;
        if (qdb::CommitTransaction(u) || qdb::CommitTransaction(p)) return 5;
        if (qdb::UnlockFile(u) || qdb::UnlockFile(p)) return 6;
        acks.SendNumber(i);
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 60000));
    ::kill(child, SIGKILL);
    EXPECT_EQ(Wait(child), 128 + SIGKILL);
    std::vector<uint32_t> acked = acks.DrainNumbers();
    std::multiset<std::string> users = Values(users_, users_field::kName);
    std::multiset<std::string> owners = Values(passwords_, passwords_field::kUser);
    EXPECT_EQ(users, owners) << "round " << round;
    for (uint32_t i : acked)
      EXPECT_EQ(users.count("u" + std::to_string(i)), 1u) << i;
    EXPECT_LE(users.size(), before + acked.size() + 1);
    before = users.size();
    next = (acked.empty() ? next : acked.back() + 1) + 1;
  }
}

}  // namespace
}  // namespace kv
