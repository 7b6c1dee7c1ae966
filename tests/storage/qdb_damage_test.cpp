// Damaged files: a header or a tree that breaks the format's rules is error 36 ("Invalid
// Data File"), never "File Not Found", a step that stays on the spot, or a memo read on
// without end; nothing is written over the damage.
#include <gtest/gtest.h>

#include <cstring>

#include "storage/qdb_file.h"
#include "storage/qdb_keys.h"
#include "storage/qdb_tree.h"
#include "tests/storage/storage_fixture.h"

namespace kv {
namespace {

using qdb::FileObject;
using testing::MemoryStorage;

// Long keys, so that the entries of one key fill several leaves.
constexpr FieldDeclaration kFields[] = {{"D:NAME", FieldType::kString, 0, 100}};
constexpr int32_t kByName[] = {1};
constexpr KeyDeclaration kKeys[] = {{"D:KEYNAME", 0, kByName}};
constexpr MemoDeclaration kMemos[] = {{"D:NOTE", kMemoText, 600}};
const FileDeclaration kDamaged = {"Damaged",   "D", "damaged", "",    "",
                                  kFileCreate, 100, kFields,   kKeys, kMemos};
constexpr char kPath[] = "/damaged.QDB";
constexpr int kRecords = 80;

class Damage : public MemoryStorage {
 protected:
  void SetUp() override {
    MemoryStorage::SetUp();
    FileInstance& f = Fresh(kDamaged);
    ASSERT_EQ(qdb::Create(f), 0);
    ASSERT_EQ(qdb::Open(f, 0x42), 0);
    for (int i = 1; i <= kRecords; ++i) {
      ClearRecord(f);
      std::string name = "record " + std::to_string(1000 + i);
      std::memcpy(f.record.data(), name.data(), name.size());
      SetMemo(f, 1, std::string(300, char('a' + i % 26)));
      ASSERT_EQ(qdb::Add(f), 0);
    }
    ASSERT_EQ(qdb::Close(f), 0);
  }

  // Opens a fresh instance; the error of OPEN.
  int OpenAgain(FileInstance** out = nullptr) {
    FileInstance& f = Fresh(kDamaged);
    if (out) *out = &f;
    return qdb::Open(f, 0x42);
  }

  // Reads the whole file in key order; the error that ended the read (33 at the end).
  int ReadAll(FileInstance& f, int* reads) {
    EXPECT_EQ(qdb::Set(f, 0), 0);
    int e = 0;
    for (*reads = 0; *reads < 10 * kRecords && (e = qdb::Next(f)) == 0; ++*reads) {
    }
    return e;
  }

  // Runs `edit` on the tree under the writer lock and commits it.
  template <typename Edit>
  void EditTree(Edit edit) {
    qdb::ResolvedName name;
    ASSERT_EQ(qdb::ResolveName(kPath, &name), 0);
    FileObject* file = nullptr;
    ASSERT_EQ(FileObject::Acquire(name, FileObject::Access::kWrite, "", &file), 0);
    ASSERT_EQ(file->BeginOperation(true), 0);
    edit(*file);
    ASSERT_EQ(file->EndOperation(), 0);
    file->Release();
  }
};

uint32_t Word(const std::string& disk, size_t offset) {
  return qdb::GetLe32(reinterpret_cast<const uint8_t*>(disk.data()) + offset);
}
void SetWord(std::string& disk, size_t offset, uint32_t value) {
  qdb::PutLe32(reinterpret_cast<uint8_t*>(disk.data()) + offset, value);
}

// Each row damages the header one way; OPEN answers 36 and nothing is written.
TEST_F(Damage, DamagedHeadersAreInvalidDataFilesAndStayUntouched) {
  struct Case {
    const char* what;
    void (*edit)(std::string& disk);
  } cases[] = {
      {"change counter 0", [](std::string& disk) { SetWord(disk, 24, 0); }},
      {"header zeroed", [](std::string& disk) { std::memset(disk.data(), 0, 512); }},
      {"reserved field", [](std::string& disk) { SetWord(disk, 0, 1); }},
      {"header size", [](std::string& disk) { disk[5] = 1; }},
      {"commit end past the file", [](std::string& disk) { SetWord(disk, 10, 0x7FFFFF00); }},
      {"region end far past the file",
       [](std::string& disk) {
         for (int i = 59; i >= 1; --i) {
           if (Word(disk, 272 + 4 * i) > Word(disk, 32 + 4 * i)) {
             SetWord(disk, 272 + 4 * i, Word(disk, 272 + 4 * i) + i * 4000000);
             return;
           }
         }
       }},
      {"root outside every region", [](std::string& disk) { SetWord(disk, 28, 0x00FFFFFF); }},
      {"root moved to another page",
       [](std::string& disk) {
         // Another page of a used region: the first slot of the lowest one.
         for (int i = 1; i < 60; ++i) {
           uint32_t start = Word(disk, 32 + 4 * i);
           if (Word(disk, 272 + 4 * i) > start && start != Word(disk, 28)) {
             SetWord(disk, 28, start);
             return;
           }
         }
       }},
  };
  const std::string sound = Disk(kPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disk(kPath) = sound;
    c.edit(Disk(kPath));
    const std::string damaged = Disk(kPath);
    ASSERT_TRUE(damaged != sound);
    EXPECT_EQ(OpenAgain(), kErrorInvalidDataFile);
    EXPECT_TRUE(Disk(kPath) == damaged);
  }
}

TEST_F(Damage, ZeroedHeaderOfANewFileStillReadsAsEmpty) {
  // A first commit that never reached offset 0 leaves zeros there and in the block after.
  Disk(kPath).assign(2048, '\0');
  FileInstance* f = nullptr;
  EXPECT_EQ(OpenAgain(&f), kErrorFileNotFound);  // no table in a new, empty file
}

TEST_F(Damage, AStepThatDoesNotMoveOnEndsTheReadWith36) {
  // The second leaf of key entries starts with a copy of the first leaf's first entry:
  // the step past the first leaf lands behind the key it came from.
  EditTree([](FileObject& file) {
    qdb::Page* page = &file.Root();
    while (!page->IsLeaf())
      page = &file.Load(page->slots[0].child);
    std::string key(page->Key(0)), data(page->Data(0));
    qdb::Page& root = file.Root();
    ASSERT_GE(root.Count(), 2u);
    qdb::Page* second = &file.Load(root.slots[1].child);
    while (!second->IsLeaf())
      second = &file.Load(second->slots[0].child);
    second->Insert(0, key, data);
    file.MarkDirty(*second);
  });
  FileInstance* f = nullptr;
  ASSERT_EQ(OpenAgain(&f), 0);
  int reads = 0;
  EXPECT_EQ(ReadAll(*f, &reads), kErrorInvalidDataFile);
  EXPECT_LT(reads, kRecords);
}

// The table's name lies below the last child: the open's own descent meets the link.
TEST_F(Damage, AChildLinkBackUpIs36) {
  EditTree([](FileObject& file) {
    qdb::Page& root = file.Root();
    ASSERT_FALSE(root.IsLeaf());
    root.slots.back().child = root.block;
    file.MarkDirty(root);
  });
  EXPECT_EQ(OpenAgain(), kErrorInvalidDataFile);
}

// A memo whose chunks have a gap or hold more than the memo's size is damage: the read
// answers 36 instead of an altered or endless text.
TEST_F(Damage, MemoChainsAreBoundedAndWhole) {
  struct Case {
    const char* what;
    void (*edit)(FileObject& file);
  } cases[] = {
      {"first chunk gone",
       [](FileObject& file) { ASSERT_TRUE(qdb::TreeErase(file, qdb::MemoChunkKey(1, 7, 0, 0))); }},
      {"chunks past the memo's size",
       [](FileObject& file) {
         for (uint16_t chunk = 2; chunk < 6; ++chunk)
           qdb::TreePut(file, qdb::MemoChunkKey(1, 7, 0, chunk), std::string(256, 'x'));
       }},
  };
  const std::string sound = Disk(kPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disk(kPath) = sound;
    EditTree(c.edit);
    FileInstance* f = nullptr;
    ASSERT_EQ(OpenAgain(&f), 0);
    EXPECT_EQ(qdb::Get(*f, 6), 0);
    EXPECT_EQ(qdb::Get(*f, 7), kErrorInvalidDataFile);
    ASSERT_EQ(qdb::Close(*f), 0);
  }
}

TEST_F(Damage, AddNeverReusesARecordNumberInUse) {
  SetWord(Disk(kPath), 20, 0);  // the header's last record number lost
  FileInstance* f = nullptr;
  ASSERT_EQ(OpenAgain(&f), 0);
  ClearRecord(*f);
  std::memcpy(f->record.data(), "new one", 7);
  EXPECT_EQ(qdb::Add(*f), kErrorInvalidDataFile);
  ASSERT_EQ(qdb::Get(*f, 1), 0);
  EXPECT_EQ(f->record.substr(0, 11), "record 1001");
  uint32_t count = 0;
  ASSERT_EQ(qdb::Records(*f, &count), 0);
  EXPECT_EQ(count, uint32_t(kRecords));
}

}  // namespace
}  // namespace kv
