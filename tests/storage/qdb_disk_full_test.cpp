// A full disk: the disk fills up at every write and flush of a run of ADDs, stays full
// for the rest of the run, and is then freed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "storage/file_errors.h"
#include "storage/qdb_verify.h"
#include "tests/storage/storage_fixture.h"

namespace kv {
namespace {

using testing::MemoryStorage;

// ADDs a record whose memo spans several chunks, so that every ADD writes several pages.
int AddService(FileInstance& p, const std::string& service) {
  ClearRecord(p);
  SetStringField(p, passwords_field::kUser, "ann");
  SetStringField(p, passwords_field::kService, service);
  SetMemo(p, 1, std::string(900, 'm') + service);
  return qdb::Add(p);
}

// The services of the table in record order; every memo must be the one AddService wrote.
std::set<std::string> StoredServices(FileInstance& p) {
  std::set<std::string> services;
  EXPECT_EQ(qdb::Set(p, qdb::kRecordOrder), 0);
  int e;
  while ((e = qdb::Next(p)) == 0) {
    std::string_view field = FieldBytes(p, passwords_field::kService);
    std::string service(field.substr(0, field.find_last_not_of(' ') + 1));
    EXPECT_EQ(MemoText(p, 1), std::string(900, 'm') + service);
    services.insert(service);
  }
  EXPECT_EQ(e, 33);
  return services;
}

std::string Verify() {
  qdb::ResolvedName name;
  EXPECT_EQ(qdb::ResolveName("Kvora_P", &name), 0);
  qdb::FileObject* file = nullptr;
  EXPECT_EQ(qdb::FileObject::Acquire(name, qdb::FileObject::Access::kRead, Passwords.owner, &file),
            0);
  if (file == nullptr) return "cannot open";
  std::string faults = qdb::VerifyFile(*file, nullptr);
  file->Release();
  return faults;
}

// For every N: the disk fills up at the N-th write or flush from the first ADD of a run
// of ten. Each ADD answers 0 or "Disk Full"; after the disk is freed the file holds the
// old records and exactly those the ADDs reported added, verifies, keeps a length of
// whole blocks, and takes new records.
using DiskFull = MemoryStorage;
TEST_F(DiskFull, EveryRecordReportedAddedSurvivesAndTheFileStaysSound) {
  constexpr int kOld = 40, kRun = 10;
  uint64_t n = 1;
  int failures = 0;
  for (;; ++n) {
    os.Remove("/Kvora_P.QDB");
    FileInstance& p = Fresh(Passwords);
    ASSERT_EQ(qdb::Create(p), 0);
    ASSERT_EQ(qdb::Open(p, 0x42), 0);
    std::set<std::string> expected;
    for (int i = 0; i < kOld; ++i) {
      ASSERT_EQ(AddService(p, "old" + std::to_string(i)), 0);
      expected.insert("old" + std::to_string(i));
    }

    os.writes_and_flushes = 0;
    os.full_at = n;
    for (int i = 0; i < kRun; ++i) {
      std::string service = "new" + std::to_string(i);
      int error = AddService(p, service);
      if (error == 0) {
        expected.insert(service);
      } else {
        ASSERT_EQ(error, kErrorDiskFull) << n << " " << service;
        ++failures;
      }
    }
    bool reached = os.DiskFull();
    ASSERT_EQ(qdb::Close(p), 0);
    os.full_at = 0;
    if (!reached) break;

    FileInstance& again = Fresh(Passwords);
    ASSERT_EQ(qdb::Open(again, 0x42), 0);
    EXPECT_EQ(StoredServices(again), expected) << n;
    ASSERT_EQ(AddService(again, "after"), 0) << n;
    ASSERT_EQ(qdb::Close(again), 0);
    EXPECT_EQ(Verify(), "") << n;
    EXPECT_EQ(os.Contents("/Kvora_P.QDB").size() % 256, 0u) << n;
  }
  // Every call of the run filled the disk once, and the full disk refused some ADDs.
  EXPECT_GT(n, uint64_t(kRun) * 4);
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace kv
