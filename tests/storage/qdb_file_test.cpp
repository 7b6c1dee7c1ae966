#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "storage/declarations.h"
#include "storage/qdb_definition.h"
#include "storage/qdb_file.h"
#include "storage/qdb_transaction.h"
#include "storage/qdb_verify.h"
#include "tests/storage/storage_fixture.h"

namespace kv {
namespace {

using qdb::FileObject;
using testing::MemoryStorage;

// The layout the previous program wrote as `Passwords`: the old keys and memo sizes
// under the "P_" names.
constexpr int32_t kUserServiceName[] = {1, 2, 4};
constexpr int32_t kUserUrlName[] = {1, 3, 4};
constexpr int32_t kUserNameService[] = {1, 4, 2};
constexpr KeyDeclaration kOldKeys[] = {
    {"P_:KEYSERVICE", kKeyOptional | kKeyNoCase, kUserServiceName},
    {"P_:KEYURL", kKeyOptional | kKeyNoCase, kUserUrlName},
    {"P_:KEYNAME", kKeyOptional | kKeyNoCase, kUserNameService},
};
constexpr MemoDeclaration kOldMemos[] = {{"P_:NOTES", kMemoText, 10000},
                                         {"P_:MORENOTES", kMemoText, 1000}};
const FileDeclaration kPreviousPasswords = {
    "Passwords",          "P_", "Kvora_P",        "",       Passwords.owner,
    Passwords.attributes, 240,  Passwords.fields, kOldKeys, kOldMemos};

FileDeclaration Renamed(FileDeclaration d, std::string_view name) {
  d.name = name;
  return d;
}

std::string VerifyPath(const std::string& path, std::string_view owner,
                       qdb::TreeFacts* facts = nullptr) {
  qdb::ResolvedName name;
  EXPECT_EQ(qdb::ResolveName(path, &name), 0);
  FileObject* file = nullptr;
  if (int e = FileObject::Acquire(name, FileObject::Access::kRead, owner, &file))
    return "open failed " + std::to_string(e);
  std::string problem = qdb::VerifyFile(*file, facts);
  file->Release();
  return problem;
}

// A table of one STRING(4) field and no keys or memos, and the file CREATE makes for it,
// worked out by hand. The tree holds three records in one leaf:
//   00000001 F6 F3          -> 8 zero bytes        (count of data records)
//   00000001 FA 0000        -> the definition, 51 bytes
//   FE "UNNAMED"            -> 00000001            (table number 1)
constexpr FieldDeclaration kTinyFields[] = {{"T:F", FieldType::kString, 0, 4}};
const FileDeclaration kTiny = {"Tiny", "T", "tiny", "", "", kFileCreate, 4, kTinyFields, {}, {}};

std::string Hex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

TEST_F(MemoryStorage, CreateWritesTheHandWorkedFile) {
  ASSERT_EQ(qdb::Create(Fresh(kTiny)), 0);
  const std::string& disk = Disk("/tiny.QDB");
  ASSERT_EQ(disk.size(), 768u);  // header and one page of one block

  // Header: size 512, commit start = commit end = 768 (the commit area lay past the
  // new page), magic, last record 0, change counter 2 (1 when the tree was started, 1
  // for the commit), root block 0, region 1 = [0, 1), regions 2..59 empty at 1.
  std::string header =
      Hex("00000000 0002 00030000 00030000 7A517652 0000 00000000 02000000 00000000");
  header += std::string(8, '\0');  // region starts 0 and 1
  for (int i = 2; i < 60; ++i)
    header += Hex("01000000");
  header += Hex("00000000 01000000");  // region ends 0 and 1
  for (int i = 2; i < 60; ++i)
    header += Hex("01000000");
  EXPECT_EQ(disk.substr(0, 512), header);

  std::string definition =
      Hex("00000001 00000004 00000001 00000000 00000000"  // version, record, fields, memos, keys
          "12 00000000 543A4600 00000001 00000004 00000004 00000000"  // STRING at 0, "T:F"
          "00000000 0001");                                           // string extras
  ASSERT_EQ(definition.size(), 51u);
  // Uncoded size 13 + (14 + 5) + (58 + 5) + (12 + 5) = 112; the 8 zero bytes would
  // compress, but not into fewer blocks, so the page is stored as coded.
  std::string page = Hex("00020000 6C00 6C00 7000 0300 00");
  page += Hex("C0 0E00 0600 00000001F6F3 0000000000000000");
  page += Hex("C4 3A00 0700 FA0000") + definition;
  page += Hex("C0 0C00 0800 FE554E4E414D4544 00000001");
  ASSERT_EQ(page.size(), 108u);
  page.resize(256, char(0xB0));
  EXPECT_EQ(disk.substr(512), page);
}

TEST_F(MemoryStorage, PasswordsFilesAreValidWithAndWithoutOwnerText) {
  ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
  EXPECT_EQ(VerifyPath("Kvora_P", Passwords.owner), "");
  // Enciphered: no plain magic at offset 14.
  EXPECT_NE(Disk("/Kvora_P.QDB").substr(14, 4), "zQvR");

  FileDeclaration plain = Renamed(Passwords, "plain");
  plain.owner = "";
  ASSERT_EQ(qdb::Create(Fresh(plain)), 0);
  EXPECT_EQ(Disk("/plain.QDB").substr(14, 4), "zQvR");
  EXPECT_EQ(VerifyPath("plain", ""), "");
  // The same contents under the same owner text give the same bytes.
  ASSERT_EQ(qdb::Create(Fresh(Renamed(Passwords, "twin"))), 0);
  EXPECT_EQ(Disk("/twin.QDB"), Disk("/Kvora_P.QDB"));

  FileInstance& f = Fresh(Passwords);
  ASSERT_EQ(qdb::Open(f, 0x42), 0);
  uint32_t records = 99;
  ASSERT_EQ(qdb::Records(f, &records), 0);
  EXPECT_EQ(records, 0u);
}

TEST_F(MemoryStorage, OpenComparesTheStoredDefinition) {
  // Current layout on disk: `PasswordsNew` (other names, same layout) opens it,
  // `PasswordsOld` does not.
  ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
  EXPECT_EQ(qdb::Open(Fresh(Renamed(PasswordsNew, "Kvora_P")), 0x42), 0);
  EXPECT_EQ(qdb::Open(Fresh(PasswordsOld), 0x42), 47);

  // Previous layout on disk: `Passwords` gets 47, `PasswordsOld` opens it.
  ASSERT_EQ(qdb::Create(Fresh(Renamed(kPreviousPasswords, "old"))), 0);
  EXPECT_EQ(qdb::Open(Fresh(Renamed(Passwords, "old")), 0x42), 47);
  EXPECT_EQ(qdb::Open(Fresh(Renamed(PasswordsOld, "old")), 0x42), 0);

  // Each compared value on its own.
  FieldDeclaration fields[6];
  std::copy(Passwords.fields.begin(), Passwords.fields.end(), fields);
  KeyDeclaration keys[4];
  std::copy(Passwords.keys.begin(), Passwords.keys.end(), keys);
  MemoDeclaration memos[2];
  std::copy(Passwords.memos.begin(), Passwords.memos.end(), memos);
  struct Change {
    const char* what;
    void (*apply)(FieldDeclaration*, KeyDeclaration*, MemoDeclaration*);
    int expected;
  };
  const Change changes[] = {
      {"field name",
       [](FieldDeclaration* f, KeyDeclaration*, MemoDeclaration*) { f[1].name = "X"; }, 0},
      {"key name", [](FieldDeclaration*, KeyDeclaration* k, MemoDeclaration*) { k[0].name = "X"; },
       0},
      {"memo name", [](FieldDeclaration*, KeyDeclaration*, MemoDeclaration* m) { m[0].name = "X"; },
       0},
      {"memo flags",
       [](FieldDeclaration*, KeyDeclaration*, MemoDeclaration* m) { m[0].flags = kMemoBinary; }, 0},
      {"key flag 0x10",
       [](FieldDeclaration*, KeyDeclaration* k, MemoDeclaration*) {
         k[0].attributes |= kKeyUncompared;
       },
       0},
      {"field size", [](FieldDeclaration* f, KeyDeclaration*, MemoDeclaration*) { f[5].size = 29; },
       47},
      {"field offset",
       [](FieldDeclaration* f, KeyDeclaration*, MemoDeclaration*) { f[5].offset = 209; }, 47},
      {"field type",
       [](FieldDeclaration* f, KeyDeclaration*, MemoDeclaration*) {
         f[5].type = FieldType::kCString;
       },
       47},
      {"memo size",
       [](FieldDeclaration*, KeyDeclaration*, MemoDeclaration* m) { m[1].max_size = 4999; }, 47},
      {"key flags",
       [](FieldDeclaration*, KeyDeclaration* k, MemoDeclaration*) { k[2].attributes = kKeyNoCase; },
       47},
      {"memo length prefix",
       [](FieldDeclaration*, KeyDeclaration*, MemoDeclaration* m) {
         m[1].flags |= kMemoLengthPrefix;
       },
       47},
  };
  for (const Change& change : changes) {
    FieldDeclaration f[6];
    KeyDeclaration k[4];
    MemoDeclaration m[2];
    std::copy(fields, fields + 6, f);
    std::copy(keys, keys + 4, k);
    std::copy(memos, memos + 2, m);
    change.apply(f, k, m);
    FileDeclaration d = Passwords;
    d.fields = f;
    d.keys = k;
    d.memos = m;
    FileInstance& instance = Fresh(d);
    EXPECT_EQ(qdb::Open(instance, 0x42), change.expected) << change.what;
    if (qdb::IsOpen(instance)) (void)qdb::Close(instance);
  }
  // A component order differing.
  constexpr int32_t swapped[] = {2, 1, 4};
  keys[0].components = swapped;
  FileDeclaration d = Passwords;
  d.keys = keys;
  EXPECT_EQ(qdb::Open(Fresh(d), 0x42), 47);
}

TEST_F(MemoryStorage, ANewEmptyDiskFileIsAValidEmptyFile) {
  Disk("/Kvora_P.QDB");  // zero bytes
  qdb::ResolvedName name;
  ASSERT_EQ(qdb::ResolveName("Kvora_P", &name), 0);
  FileObject* file = nullptr;
  ASSERT_EQ(FileObject::Acquire(name, FileObject::Access::kRead, Passwords.owner, &file), 0);
  EXPECT_EQ(qdb::VerifyFile(*file, nullptr), "");
  file->Release();
  // It holds no table yet; CREATE makes one in it.
  EXPECT_EQ(qdb::Open(Fresh(Passwords), 0x42), 2);
  ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
  EXPECT_EQ(qdb::Open(Fresh(Passwords), 0x42), 0);
}

TEST_F(MemoryStorage, WrongOwnerTextGives36AndLeavesTheFileAlone) {
  ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
  std::string before = Disk("/Kvora_P.QDB");
  FileDeclaration wrong = Passwords;
  wrong.owner = "korbelQuintashDravenOlmst";
  EXPECT_EQ(qdb::Open(Fresh(wrong), 0x42), 36);
  FileDeclaration none = Passwords;
  none.owner = "";
  EXPECT_EQ(qdb::Open(Fresh(none), 0x42), 36);
  EXPECT_EQ(Disk("/Kvora_P.QDB"), before);
  // An owner text on a plain file, and a short header.
  ASSERT_EQ(qdb::Create(Fresh(TipOfTheDay)), 0);
  FileDeclaration owned_tips = TipOfTheDay;
  owned_tips.owner = "x";
  EXPECT_EQ(qdb::Open(Fresh(owned_tips), 0x42), 36);
  Disk("/short.QDB") = std::string(100, 'z');
  EXPECT_EQ(qdb::Open(Fresh(Renamed(TipOfTheDay, "short")), 0x42), 36);
  EXPECT_EQ(Disk("/short.QDB"), std::string(100, 'z'));
}

TEST_F(MemoryStorage, FileErrorsOfOpenAndCreate) {
  EXPECT_EQ(qdb::Open(Fresh(Passwords), 0x42), 2);  // no disk file
  EXPECT_FALSE(os.Exists("/Kvora_P.QDB"));
  EXPECT_EQ(qdb::Open(Fresh(Renamed(Passwords, "")), 0x42), 45);
  const std::string too_long(140, 'a');  // "/" + 140 + ".QDB" = 145 characters
  EXPECT_EQ(qdb::Open(Fresh(Renamed(Passwords, too_long)), 0x42), 45);
  FileDeclaration no_create = Passwords;
  no_create.attributes &= ~kFileCreate;
  EXPECT_EQ(qdb::Create(Fresh(no_create)), 54);
  // Another table of the same file is not there until it is created.
  ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
  EXPECT_EQ(qdb::Open(Fresh(Renamed(Passwords, "Kvora_P\\!second")), 0x42), 2);
  ASSERT_EQ(qdb::Create(Fresh(Renamed(Passwords, "Kvora_P\\!second"))), 0);
  FileInstance& second = Fresh(Renamed(Passwords, "Kvora_P\\!Second"));
  ASSERT_EQ(qdb::Open(second, 0x42), 0);
  EXPECT_EQ(qdb::Name(second), "/Kvora_P.QDB\\!SECOND");
  EXPECT_EQ(VerifyPath("Kvora_P", Passwords.owner), "");

  // Declarations the driver cannot serve.
  FieldDeclaration fields[6];
  std::copy(Passwords.fields.begin(), Passwords.fields.end(), fields);
  FileDeclaration d = Passwords;
  d.fields = fields;
  fields[1].type = FieldType::kReference;
  EXPECT_EQ(qdb::Open(Fresh(d), 0x42), 79);
  fields[1].type = FieldType::kString;
  fields[1].elements = 2;
  EXPECT_EQ(qdb::Open(Fresh(d), 0x42), 75);  // an array as key component
  FileDeclaration big = Passwords;
  big.record_size = 15105;
  EXPECT_EQ(qdb::Open(Fresh(big), 0x42), 47);
}

TEST_F(MemoryStorage, TwoNamesOfOneFileShareOneFileObject) {
  ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
  FileInstance& a = Fresh(Passwords);
  FileInstance& b = Fresh(Renamed(PasswordsNew, "KVORA_P.QDB"));
  ASSERT_EQ(qdb::Open(a, 0x42), 0);
  ASSERT_EQ(qdb::Open(b, 0x42), 0);
  qdb::ResolvedName name;
  ASSERT_EQ(qdb::ResolveName("kvora_p", &name), 0);
  FileObject* file = nullptr;
  ASSERT_EQ(FileObject::Acquire(name, FileObject::Access::kRead, Passwords.owner, &file), 0);
  EXPECT_EQ(file->Users(), 3);
  file->Release();
  EXPECT_EQ(qdb::Name(b), "/Kvora_P.QDB");
  // Closing one keeps the other working.
  ASSERT_EQ(qdb::Close(a), 0);
  uint32_t n = 1;
  EXPECT_EQ(qdb::Records(b, &n), 0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(qdb::Records(a, &n), 37);
}

TEST_F(MemoryStorage, PerThreadDeclarationsHaveOneInstancePerThread) {
  FileInstance* mine = &Instance(Passwords);
  EXPECT_EQ(&Instance(Passwords), mine);
  FileInstance* theirs = nullptr;
  std::thread([&] {
    theirs = &Instance(Passwords);
    SetStringField(*theirs, passwords_field::kUser, "other");
  }).join();
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(FieldBytes(*mine, passwords_field::kUser), std::string(30, ' '));
}

// On a real disk: ".QDB" is appended, the name is matched without regard to case, and
// the full path is limited to 143 characters.
TEST(QdbNames, FindTheDiskFileWithoutRegardToCase) {
  std::string dir = ::testing::TempDir() + "kvnames" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  qdb::ResolvedName name;
  ASSERT_EQ(qdb::ResolveName(dir + "/Kvora_P", &name), 0);
  EXPECT_EQ(name.path, std::filesystem::canonical(dir).string() + "/Kvora_P.QDB");
  EXPECT_EQ(name.table, "UNNAMED");
  { std::ofstream(dir + "/kvora_p.qdb") << ""; }
  ASSERT_EQ(qdb::ResolveName(dir + "/KVORA_P.QDB\\!tab", &name), 0);
  EXPECT_EQ(name.path, std::filesystem::canonical(dir).string() + "/kvora_p.qdb");
  EXPECT_EQ(name.table, "TAB");
  qdb::ResolvedName other;
  ASSERT_EQ(qdb::ResolveName(dir + "/kvora_p.qdb", &other), 0);
  EXPECT_EQ(other.identity, name.identity);
  ASSERT_EQ(qdb::ResolveName(dir + "/words.lst", &name), 0);
  EXPECT_EQ(name.path.substr(name.path.size() - 9), "words.lst");
  std::string deep = dir + "/" + std::string(143, 'x');
  EXPECT_EQ(qdb::ResolveName(deep, &name), 45);
  std::filesystem::remove_all(dir);
}

// The page cache keeps to its budget for a reader, and a writer's transaction keeps
// every page it changed however far they take the cache over it: the transaction commits
// whole, the file passes the walk, and afterwards the budget holds again.
TEST_F(MemoryStorage, ThePageCacheKeepsItsBudgetButNeverDropsAChangedPage) {
  constexpr size_t kBudget = 64 * 1024;
  size_t budget = FileObject::PageCacheBudget();
  FileObject::SetPageCacheBudget(kBudget);
  FileInstance& p = Fresh(Passwords);
  ASSERT_EQ(qdb::Create(p), 0);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  FileObject& file = *qdb::TableFile(p);
  auto add = [&](int i) {
    ClearRecord(p);
    SetStringField(p, passwords_field::kUser, "ann");
    SetStringField(p, passwords_field::kService, "service" + std::to_string(i));
    SetMemo(p, 1, std::string(size_t(i % 7) * 100, 'n'));
    return qdb::Add(p);
  };
  ASSERT_EQ(qdb::LockFile(p, 1), 0);
  ASSERT_EQ(qdb::BeginTransaction(p), 0);
  for (int i = 0; i < 600; ++i)
    ASSERT_EQ(add(i), 0);
  EXPECT_GT(file.CachedBytes(), 4 * kBudget);  // changed pages, all kept
  ASSERT_EQ(qdb::CommitTransaction(p), 0);
  ASSERT_EQ(qdb::UnlockFile(p), 0);
  EXPECT_EQ(qdb::VerifyFile(file, nullptr), "");

  // A reader over every record and every key stays within the budget after each read.
  ASSERT_EQ(qdb::Close(p), 0);
  ASSERT_EQ(qdb::Open(p, 0x40), 0);
  FileObject& reader = *qdb::TableFile(p);
  size_t records = 0;
  for (int key : {qdb::kRecordOrder, 0, 1, 2, 3}) {
    ASSERT_EQ(qdb::Set(p, key), 0);
    while (qdb::Next(p) == 0) {
      EXPECT_LE(reader.CachedBytes(), kBudget);
      ++records;
    }
  }
  EXPECT_EQ(records, 5u * 600);
  ASSERT_EQ(qdb::Get(p, 600), 0);
  EXPECT_EQ(MemoText(p, 1), std::string(599 % 7 * 100, 'n'));
  FileObject::SetPageCacheBudget(budget);
}

}  // namespace
}  // namespace kv
