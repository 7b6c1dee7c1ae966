#include "storage/qdb_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "storage/qdb_verify.h"
#include "tests/storage/storage_fixture.h"

namespace kv::qdb {
namespace {

class TreeTest : public testing::MemoryStorage {
 protected:
  void SetUp() override {
    MemoryStorage::SetUp();
    ASSERT_EQ(ResolveName("tree", &name_), 0);
    Reopen();
  }
  void TearDown() override {
    if (file_) file_->Release();
    MemoryStorage::TearDown();
  }
  void Reopen() {
    if (file_) file_->Release();
    file_ = nullptr;
    ASSERT_EQ(FileObject::Acquire(name_, FileObject::Access::kCreate, "owner", &file_), 0);
  }
  // Compares the whole tree with the model, both ways, and walks its structure.
  void Check(const std::map<std::string, std::string>& model, TreeFacts* facts = nullptr) {
    std::string problem = VerifyFile(*file_, facts);
    ASSERT_EQ(problem, "");
    std::string key, data;
    auto it = model.begin();
    bool more = TreeSeek(*file_, "", Seek::kAtOrAfter, &key, &data);
    for (; more; more = TreeSeek(*file_, key, Seek::kAfter, &key, &data), ++it) {
      ASSERT_NE(it, model.end());
      ASSERT_EQ(key, it->first);
      ASSERT_EQ(data, it->second);
    }
    ASSERT_EQ(it, model.end());
    auto back = model.rbegin();
    more = TreeSeek(*file_, std::string(8, '\xFF'), Seek::kAtOrBefore, &key, &data);
    for (; more; more = TreeSeek(*file_, key, Seek::kBefore, &key, &data), ++back)
      ASSERT_EQ(key, back->first);
    ASSERT_EQ(back, model.rend());
  }

  ResolvedName name_;
  FileObject* file_ = nullptr;
};

std::string KeyOf(uint32_t n) {
  std::string key;
  AppendBe32(key, n);
  return key;
}

TEST_F(TreeTest, RandomPutsAndErasesMatchAModel) {
  std::mt19937 random(11);
  std::map<std::string, std::string> model;
  for (int round = 0; round < 40; ++round) {
    for (int op = 0; op < 150; ++op) {
      std::string key = KeyOf(random() % 3000);
      if (random() % 3 == 0) {
        EXPECT_EQ(TreeErase(*file_, key), model.erase(key) == 1);
      } else {
        // Data of very different sizes exercises both split rules and size classes.
        size_t length = random() % 8 == 0 ? random() % 5000 : random() % 120;
        std::string data(length, char('a' + random() % 26));
        for (size_t i = 0; i < length; i += 7)
          data[i] = char(random());
        TreePut(*file_, key, data);
        model[key] = data;
      }
    }
    ASSERT_EQ(file_->Commit(), 0);
    if (round % 5 == 4) Reopen();
    ASSERT_NO_FATAL_FAILURE(Check(model));
  }
  // Everything goes: the tree ends as one empty leaf and the file shrinks back.
  for (auto& [key, data] : model)
    ASSERT_TRUE(TreeErase(*file_, key));
  ASSERT_EQ(file_->Commit(), 0);
  Check({});
  file_->Release();  // the last close closes the commit area and cuts the file
  file_ = nullptr;
  EXPECT_LE(Disk("/tree.QDB").size(), 512u + 256u);
}

TEST_F(TreeTest, SplitsFollowTheSizeRules) {
  // 21 records of 200 bytes: uncoded 13 + 21 * 209 = 4402 > 4096 with more than 20
  // records, so the root splits: 10 records stay low, the middle one and 10 go up.
  std::map<std::string, std::string> model;
  for (uint32_t i = 0; i < 20; ++i) {
    TreePut(*file_, KeyOf(i), std::string(200 - 4 - 4, 'x'));
    model[KeyOf(i)] = std::string(192, 'x');
  }
  ASSERT_EQ(file_->Commit(), 0);
  EXPECT_EQ(file_->Root().level, 0);
  TreePut(*file_, KeyOf(20), std::string(192, 'x'));
  model[KeyOf(20)] = std::string(192, 'x');
  ASSERT_EQ(file_->Commit(), 0);
  Page& root = file_->Root();
  ASSERT_EQ(root.level, 1);
  ASSERT_EQ(root.Count(), 2u);
  EXPECT_EQ(root.Key(0), KeyOf(0));
  EXPECT_EQ(root.Key(1), KeyOf(10));
  EXPECT_EQ(file_->Load(root.slots[0].child).Count(), 10u);
  EXPECT_EQ(file_->Load(root.slots[1].child).Count(), 11u);
  TreeFacts facts;
  Check(model, &facts);
  EXPECT_EQ(facts.levels, 2);

  // Few large records: split on the 15094 limit alone.
  Reopen();
  for (uint32_t i = 0; i < 4; ++i) {
    TreePut(*file_, KeyOf(100 + i), std::string(5000, char('a' + i)));
    model[KeyOf(100 + i)] = std::string(5000, char('a' + i));
  }
  ASSERT_EQ(file_->Commit(), 0);
  Check(model);
}

TEST_F(TreeTest, TheRootKeepsItsBlockWhenItSplits) {
  for (uint32_t i = 0; i < 5; ++i)
    TreePut(*file_, KeyOf(i), "x");
  ASSERT_EQ(file_->Commit(), 0);
  // The root leaf moves region only when its size class changes; keep it at one block.
  int32_t root = file_->header().root;
  for (uint32_t i = 5; i < 30; ++i)
    TreePut(*file_, KeyOf(i), std::string(180, char(i)));
  EXPECT_EQ(file_->Root().block, root);
  EXPECT_EQ(file_->Root().level, 1);
}

using TreeDeathTest = TreeTest;

TEST_F(TreeDeathTest, ARecordOf15094BytesIsAnInternalError) {
  EXPECT_EXIT(TreePut(*file_, "k", std::string(15093, 'x')), ::testing::ExitedWithCode(2),
              "Internal error : qdbbt line 824");
}

TEST_F(TreeDeathTest, InsertingIntoAFileHeldForReadingIsAnInternalError) {
  TreePut(*file_, "k", "v");
  ASSERT_EQ(file_->Commit(), 0);
  file_->Release();
  ASSERT_EQ(FileObject::Acquire(name_, FileObject::Access::kRead, "owner", &file_), 0);
  EXPECT_EXIT(TreePut(*file_, "k2", "v"), ::testing::ExitedWithCode(2),
              "Internal error : qdbbt line 1194");
}

}  // namespace
}  // namespace kv::qdb

namespace kv::qdb {
namespace {

TEST_F(TreeDeathTest, APageOfOneRecordOverTheLimitIsAnInternalError) {
  // 13 + 15081 + 5 = 15099 bytes uncoded: too big, and one record cannot be split.
  EXPECT_EXIT(TreePut(*file_, "k", std::string(15080, 'x')), ::testing::ExitedWithCode(2),
              "Internal error : qdbbt line 1364");
}

// A commit interrupted after its first phase: the header at offset 0 points at the
// commit area, whose page copies (and header copy) are the current state.
TEST_F(TreeTest, AnInterruptedCommitIsFoundInTheCommitArea) {
  std::map<std::string, std::string> model;
  for (uint32_t i = 0; i < 200; ++i) {
    TreePut(*file_, KeyOf(i), std::string(60, char('a' + i % 26)));
    model[KeyOf(i)] = std::string(60, char('a' + i % 26));
  }
  ASSERT_EQ(file_->Commit(), 0);

  // Fail the first write of the second phase: the change is durable all the same, so the
  // commit answers 0.
  TreePut(*file_, KeyOf(1000), "late");
  model[KeyOf(1000)] = "late";
  ASSERT_TRUE(TreeErase(*file_, KeyOf(5)));
  model.erase(KeyOf(5));
  os.fail_write_at = os.writes + 3;
  EXPECT_EQ(file_->Commit(), 0);
  EXPECT_GE(os.writes, os.fail_write_at);
  os.fail_write_at = 0;
  // The pages are read from the commit area, which offset 0 still names; the close takes
  // them home and closes the area.
  EXPECT_TRUE(file_->CommitAreaPending());
  std::string data;
  EXPECT_TRUE(TreeGet(*file_, KeyOf(1000), &data));
  Reopen();
  EXPECT_FALSE(file_->CommitAreaPending());
  EXPECT_EQ(file_->header().commit_start, file_->header().commit_end);
  EXPECT_TRUE(TreeGet(*file_, KeyOf(1000), &data));
  EXPECT_EQ(data, "late");
  EXPECT_FALSE(TreeGet(*file_, KeyOf(5), nullptr));
  TreePut(*file_, KeyOf(1001), "next");
  model[KeyOf(1001)] = "next";
  ASSERT_EQ(file_->Commit(), 0);
  Reopen();
  Check(model);

  // Fail the write of the header at offset 0 in the first phase: the old state stays.
  TreePut(*file_, KeyOf(2000), "lost");
  os.fail_write_at = os.writes + 2;
  EXPECT_NE(file_->Commit(), 0);
  os.fail_write_at = 0;
  Reopen();
  EXPECT_FALSE(TreeGet(*file_, KeyOf(2000), nullptr));
  Check(model);
}

}  // namespace
}  // namespace kv::qdb
