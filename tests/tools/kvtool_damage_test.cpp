// kvtool on damaged files: check names the damage, import refuses to write and leaves
// the file byte for byte as it was, export and info end with an error instead of "File
// Not Found"; a commit left open by a killed program is no damage.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "storage/cipher.h"
#include "storage/qdb_file.h"
#include "storage/qdb_keys.h"
#include "storage/qdb_tree.h"
#include "tests/tools/kvtool_runner.h"

namespace kv {
namespace {

using testing::KvtoolTest;
using testing::Outcome;

constexpr char kOwner[] = "KorbelQuintashDravenOlmst";
constexpr char kFile[] = "Kvora_P.QDB";

std::string Rows(int first, int count) {
  std::string csv = "P_:USER,P_:SERVICE,P_:NAME,P_:NOTES\r\n";
  for (int i = first; i < first + count; ++i)
    csv += "ann,service " + std::to_string(i) + ",login," + std::string(300 + i, 'n') + "\r\n";
  return csv;
}

// The header deciphered, for `edit`, and enciphered again.
void EditHeader(std::string& disk, void (*edit)(uint8_t* header)) {
  auto* header = reinterpret_cast<uint8_t*>(disk.data());
  CipherKey key = DeriveCipherKey(kOwner);
  DecipherBlocks(header, qdb::kHeaderSize, key);
  edit(header);
  EncipherBlocks(header, qdb::kHeaderSize, key);
}

// Runs `edit` on the file's tree (under no lock: nothing else has it open) and commits.
template <typename Edit>
void EditTree(const std::string& path, Edit edit) {
  qdb::ResolvedName name;
  ASSERT_EQ(qdb::ResolveName(path, &name), 0);
  qdb::FileObject* file = nullptr;
  ASSERT_EQ(qdb::FileObject::Acquire(name, qdb::FileObject::Access::kWrite, kOwner, &file), 0);
  edit(*file);
  ASSERT_EQ(file->Commit(), 0);
  file->Release();
}

class KvtoolDamage : public KvtoolTest {
 protected:
  void SetUp() override {
    KvtoolTest::SetUp();
    WriteFile("in.csv", Rows(0, 40));
    ASSERT_EQ(Kvtool("import Passwords in.csv").exit_code, 0);
    WriteFile("more.csv", Rows(100, 5));
  }
  Outcome Check() { return Kvtool(std::string("check Kvora_P --owner ") + kOwner); }
};

// Each row damages the file one way: check names it, import refuses and writes nothing,
// export answers an error other than "File Not Found".
TEST_F(KvtoolDamage, ImportNeverWritesOverDamageThatCheckNames) {
  struct Case {
    const char* what;
    void (*damage)(std::string& disk, const std::string& path);
    const char* fault;
  } cases[] = {
      {"change counter 0",
       [](std::string& disk, const std::string&) {
         EditHeader(disk, [](uint8_t* h) { qdb::PutLe32(h + 24, 0); });
       },
       "the change counter is 0 in a file that holds pages"},
      {"header zeroed",
       [](std::string& disk, const std::string&) { std::memset(disk.data(), 0, 512); },
       "the header is zeros, but pages follow it"},
      {"reserved header field",
       [](std::string& disk, const std::string&) {
         EditHeader(disk, [](uint8_t* h) { h[18] = 1; });
       },
       "a reserved header field is not 0"},
      {"region end past the file",
       [](std::string& disk, const std::string&) {
         EditHeader(disk, [](uint8_t* h) {
           for (int i = 59; i >= 1; --i) {
             uint32_t start = qdb::GetLe32(h + 32 + 4 * i), end = qdb::GetLe32(h + 272 + 4 * i);
             if (end <= start) continue;
             // The empty regions above it move along, as they sit at its end.
             for (int j = i; j < 60; ++j) {
               if (j > i) qdb::PutLe32(h + 32 + 4 * j, end + 1000 * i);
               qdb::PutLe32(h + 272 + 4 * j, end + 1000 * i);
             }
             return;
           }
         });
       },
       "the regions reach past the end of the file"},
      {"last record number 0",
       [](std::string& disk, const std::string&) {
         EditHeader(disk, [](uint8_t* h) { qdb::PutLe32(h + 20, 0); });
       },
       "record 1 is numbered above the file's last record number"},
      {"length not a multiple of 64",
       [](std::string& disk, const std::string&) { disk.append(10, '\0'); },
       "is not a multiple of 64"},
      {"memo chunk gone",
       [](std::string&, const std::string& path) {
         EditTree(path, [](qdb::FileObject& file) {
           ASSERT_TRUE(qdb::TreeErase(file, qdb::MemoChunkKey(1, 3, 0, 0)));
         });
       },
       "memo 1 of record 3: chunk 1 where chunk 0 belongs (a gap in the text)"},
      {"data record cut short",
       [](std::string&, const std::string& path) {
         EditTree(path, [](qdb::FileObject& file) {
           std::string record;
           ASSERT_TRUE(qdb::TreeGet(file, qdb::DataRecordKey(1, 5), &record));
           qdb::TreePut(file, qdb::DataRecordKey(1, 5), record.substr(0, 100));
         });
       },
       "record 5 holds 100 bytes, the record size is 240"},
      {"count record with a first value",
       [](std::string&, const std::string& path) {
         EditTree(path, [](qdb::FileObject& file) {
           std::string count;
           ASSERT_TRUE(qdb::TreeGet(file, qdb::CountKey(1, 0), &count));
           count[0] = 1;
           qdb::TreePut(file, qdb::CountKey(1, 0), count);
         });
       },
       "a count record that is not one of its counts"},
      {"stored definition changed",
       [](std::string&, const std::string& path) {
         EditTree(path, [](qdb::FileObject& file) {
           std::string chunk;
           ASSERT_TRUE(qdb::TreeGet(file, qdb::DefinitionChunkKey(1, 0), &chunk));
           chunk[7] ^= 1;  // the record size
           qdb::TreePut(file, qdb::DefinitionChunkKey(1, 0), chunk);
         });
       },
       "its stored definition differs from the declaration of Passwords"},
  };
  const std::string sound = ReadFile(kFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(kFile, sound);
    std::string disk = sound;
    c.damage(disk, Path(kFile));
    if (disk != sound) WriteFile(kFile, disk);
    const std::string damaged = ReadFile(kFile);
    ASSERT_TRUE(damaged != sound);

    Outcome check = Check();
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find(c.fault), std::string::npos) << check.out;

    Outcome import = Kvtool("import Passwords more.csv");
    EXPECT_EQ(import.exit_code, 1);
    EXPECT_NE(import.err.find("the file is damaged; kvtool check tells more"), std::string::npos)
        << import.err;
    EXPECT_TRUE(ReadFile(kFile) == damaged);

    Outcome exported = Kvtool("export Passwords");
    EXPECT_EQ(exported.err.find("File Not Found"), std::string::npos) << exported.err;
  }
}

// A program killed after the first phase of its commit: every reader reads the new
// state, check says so without failing, and the next writer finishes the commit.
TEST_F(KvtoolDamage, APendingCommitIsNoDamage) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    qdb::ResolvedName name;
    qdb::FileObject* file = nullptr;
    if (qdb::ResolveName(Path(kFile), &name) != 0 ||
        qdb::FileObject::Acquire(name, qdb::FileObject::Access::kWrite, kOwner, &file) != 0)
      _exit(3);
    std::string count;
    if (!qdb::TreeGet(*file, qdb::CountKey(1, qdb::kKindData), &count)) _exit(4);
    qdb::TreePut(*file, qdb::CountKey(1, qdb::kKindData), count);  // rewritten as it was
    _exit(file->CommitFirstPhase() == 0 ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  Outcome check = Check();
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("note: a commit is pending; the next writer finishes it\n"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("sound: 40 records"), std::string::npos) << check.out;

  Outcome import = Kvtool("import Passwords more.csv");
  EXPECT_EQ(import.exit_code, 0) << import.err;
  check = Check();
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_EQ(check.out.find("pending"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("sound: 45 records"), std::string::npos) << check.out;
}

}  // namespace
}  // namespace kv
