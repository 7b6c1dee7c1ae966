// Storage soak: the randomized model run of the tests over 100,000 operations with
// reopens, and a `Passwords` file of 100,000 records walked whole. Not part of CTest;
// run `build/test/bench/storage_soak` (about a few minutes).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "storage/memory_os.h"
#include "tests/storage/passwords_model.h"

namespace kv::testing {
namespace {

class Soak : public ::testing::Test {
 protected:
  void SetUp() override { SetOs(&os); }
  void TearDown() override { SetOs(nullptr); }
  MemoryOs os;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Every step's answer is checked against the model as it runs; the full comparison (key
// orders both ways, records, memos, counts, structural walk) runs every 1,000 steps and
// at the end.
TEST_F(Soak, HundredThousandModelOperations) {
  auto start = std::chrono::steady_clock::now();
  PasswordsModel model(99, 3000);
  ASSERT_NO_FATAL_FAILURE(model.Start());
  int reopens = 0;
  qdb::TreeFacts facts;
  for (int step = 1; step <= 100000; ++step) {
    ASSERT_NO_FATAL_FAILURE(model.Step()) << "step " << step;
    if (model.random()() % 500 == 0) {
      ASSERT_NO_FATAL_FAILURE(model.Reopen());
      ++reopens;
    }
    if (step % 1000 == 0) {
      facts = model.Check();
      ASSERT_FALSE(HasFailure()) << "step " << step;
    }
  }
  std::printf("100000 operations, %d reopens, %zu records at the end, %d levels, %.1f s\n", reopens,
              model.Size(), facts.levels, Seconds(start));
}

TEST_F(Soak, HundredThousandRecordFilePassesTheWalk) {
  auto start = std::chrono::steady_clock::now();
  FileInstance f(Passwords);
  ASSERT_EQ(qdb::Create(f), 0);
  ASSERT_EQ(qdb::Open(f, 0x42), 0);
  char text[40];
  for (int i = 0; i < 100000; ++i) {
    ClearRecord(f);
    std::snprintf(text, sizeof text, "user%d", i % 25);
    SetStringField(f, passwords_field::kUser, text);
    std::snprintf(text, sizeof text, "service%d", i);
    SetStringField(f, passwords_field::kService, text);
    std::snprintf(text, sizeof text, "https://site%d.example", i % 977);
    SetStringField(f, passwords_field::kUrl, text);
    std::snprintf(text, sizeof text, "name%d", i % 313);
    SetStringField(f, passwords_field::kName, text);
    std::snprintf(text, sizeof text, "pw%x", unsigned(i) * 40503u);
    SetStringField(f, passwords_field::kPassword, text);
    SetMemo(f, 1, std::string(size_t(i % 7) * 60, char('a' + i % 26)));
    SetMemo(f, 2, i % 2 ? "second" : "");
    ASSERT_EQ(qdb::Add(f), 0) << i;
  }
  uint32_t records = 0;
  ASSERT_EQ(qdb::Records(f, &records), 0);
  EXPECT_EQ(records, 100000u);
  ASSERT_EQ(qdb::Close(f), 0);

  qdb::ResolvedName name;
  ASSERT_EQ(qdb::ResolveName(Passwords.name, &name), 0);
  qdb::FileObject* file = nullptr;
  ASSERT_EQ(qdb::FileObject::Acquire(name, qdb::FileObject::Access::kRead, Passwords.owner, &file),
            0);
  qdb::TreeFacts facts;
  EXPECT_EQ(qdb::VerifyFile(*file, &facts), "");
  file->Release();
  EXPECT_GE(facts.levels, 3);
  std::printf("100000 records: %zu pages, %zu tree records, %d levels, file %zu bytes, %.1f s\n",
              facts.pages, facts.records, facts.levels, os.Contents("/Kvora_P.QDB").size(),
              Seconds(start));
}

}  // namespace
}  // namespace kv::testing
