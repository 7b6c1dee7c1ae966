#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/cipher.h"
#include "storage/collation.h"
#include "storage/qdb_format.h"
#include "storage/qdb_keys.h"
#include "storage/qdb_transaction.h"
#include "storage/qdb_tree.h"
#include "storage/qdb_verify.h"
#include "tests/storage/storage_fixture.h"

namespace kv {
namespace {

using namespace passwords_field;
using testing::MemoryStorage;

class Records : public MemoryStorage {
 protected:
  void SetUp() override {
    MemoryStorage::SetUp();
    ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
    ASSERT_EQ(qdb::Open(p, 0x42), 0);
  }
  // Fills the record buffer and ADDs it.
  int AddPassword(std::string_view user, std::string_view service, std::string_view name,
                  std::string_view url = "u", std::string_view password = "pw",
                  std::string_view notes = "") {
    ClearRecord(p);
    SetStringField(p, kUser, user);
    SetStringField(p, kService, service);
    SetStringField(p, kName, name);
    SetStringField(p, kUrl, url);
    SetStringField(p, kPassword, password);
    SetMemo(p, 1, notes);
    return qdb::Add(p);
  }
  std::string Field(int field) {
    std::string_view v = FieldBytes(p, field);
    return std::string(v.substr(0, v.find_last_not_of(' ') + 1));
  }
  // The values of `field` read through key `key` (or record order), forwards.
  std::vector<std::string> Scan(int key, int field, bool backwards = false) {
    std::vector<std::string> out;
    EXPECT_EQ(qdb::Set(p, key), 0);
    int e;
    while ((e = backwards ? qdb::Previous(p) : qdb::Next(p)) == 0)
      out.push_back(Field(field));
    EXPECT_EQ(e, 33);
    return out;
  }
  uint32_t RecordCount() {
    uint32_t n = 0;
    EXPECT_EQ(qdb::Records(p, &n), 0);
    return n;
  }

  FileInstance& p = Fresh(Passwords);
};

using Strings = std::vector<std::string>;

TEST_F(Records, StringFieldsArePaddedOrCut) {
  SetStringField(p, kService, "abc");
  EXPECT_EQ(FieldBytes(p, kService), "abc" + std::string(27, ' '));
  SetStringField(p, kService, std::string(40, 'x'));
  EXPECT_EQ(FieldBytes(p, kService), std::string(30, 'x'));
  EXPECT_EQ(FieldBytes(p, kUrl), std::string(90, ' '));
}

TEST_F(Records, UniqueKeysIgnoreLetterCaseAndError40ChangesNothing) {
  ASSERT_EQ(AddPassword("Ann", "Mail", "ann1"), 0);
  std::string before = Disk("/Kvora_P.QDB");
  EXPECT_EQ(AddPassword("ANN", "mail", "ANN1"), 40);  // P_:KEYSERVICE and P_:KEYNAME
  EXPECT_EQ(Disk("/Kvora_P.QDB"), before);
  EXPECT_EQ(RecordCount(), 1u);
  EXPECT_EQ(AddPassword("Ann", "Mail", "ann2"), 0);
  // PUT into a collision: nothing changes either.
  before = Disk("/Kvora_P.QDB");
  SetStringField(p, kName, "ANN1");
  EXPECT_EQ(qdb::Put(p), 40);
  EXPECT_EQ(Disk("/Kvora_P.QDB"), before);
  EXPECT_EQ(Scan(1, kName), (Strings{"ann1", "ann2"}));
}

TEST_F(Records, OptionalKeysLeaveOutBlankRecords) {
  ASSERT_EQ(AddPassword("", "", "", "http://x", "", ""), 0);
  ASSERT_EQ(AddPassword("", "", "", "http://y", "", ""), 0);  // no collision: not in the key
  ASSERT_EQ(AddPassword("bob", "web", "b"), 0);
  EXPECT_EQ(Scan(0, kUrl), (Strings{"u"}));
  EXPECT_EQ(Scan(1, kUrl), (Strings{"u"}));
  EXPECT_EQ(Scan(2, kUrl), (Strings{"http://x", "http://y", "u"}));  // not optional
  EXPECT_EQ(Scan(3, kUrl), (Strings{"u"}));  // PASSWORD, NAME, SERVICE all blank
  EXPECT_EQ(RecordCount(), 3u);
  // A PUT that blanks the key fields only loses the entries.
  SetStringField(p, kUser, "");
  SetStringField(p, kService, "");
  SetStringField(p, kName, "");
  ASSERT_EQ(qdb::Put(p), 0);
  EXPECT_EQ(Scan(0, kUrl), Strings{});
  EXPECT_EQ(Scan(2, kUrl).size(), 3u);
}

TEST_F(Records, DuplicatesComeOutInRecordNumberOrder) {
  // P_:KEYURL is USER, URL, NAME: equal for all three records.
  for (const char* service : {"c", "a", "b"})
    ASSERT_EQ(AddPassword("ann", service, "n", "same-url"), 0);
  EXPECT_EQ(Scan(2, kService), (Strings{"c", "a", "b"}));
  EXPECT_EQ(Scan(2, kService, true), (Strings{"b", "a", "c"}));
  EXPECT_EQ(Scan(1, kService), (Strings{"a", "b", "c"}));
  EXPECT_EQ(Scan(qdb::kRecordOrder, kService), (Strings{"c", "a", "b"}));
}

TEST_F(Records, SequentialProcessingAndPositions) {
  for (const char* s : {"d", "b", "a", "c"})
    ASSERT_EQ(AddPassword("u", s, s), 0);
  // SET(key, key) from the value in the buffer, both ways.
  SetStringField(p, kUser, "u");
  SetStringField(p, kService, "b");
  SetStringField(p, kName, "b");
  ASSERT_EQ(qdb::SetFromRecord(p, 0), 0);
  ASSERT_EQ(qdb::Next(p), 0);
  EXPECT_EQ(Field(kService), "b");
  ASSERT_EQ(qdb::Next(p), 0);
  EXPECT_EQ(Field(kService), "c");
  ASSERT_EQ(qdb::SetFromRecord(p, 0), 0);  // buffer now holds "c"
  ASSERT_EQ(qdb::Previous(p), 0);
  EXPECT_EQ(Field(kService), "c");
  ASSERT_EQ(qdb::Previous(p), 0);
  EXPECT_EQ(Field(kService), "b");

  // 33 at either end, and the sequence can turn round there.
  ASSERT_EQ(qdb::Set(p, 0), 0);
  ASSERT_EQ(qdb::Previous(p), 0);
  EXPECT_EQ(Field(kService), "d");
  EXPECT_EQ(qdb::Next(p), 33);
  ASSERT_EQ(qdb::Previous(p), 0);
  EXPECT_EQ(Field(kService), "c");

  // POSITION, RESET and REGET, by record and by key.
  std::string by_record, by_key;
  ASSERT_EQ(qdb::Position(p, qdb::kRecordOrder, &by_record), 0);
  ASSERT_EQ(qdb::Position(p, 0, &by_key), 0);
  EXPECT_EQ(by_record, std::string("\0\0\0\4", 4));  // "c" was the fourth record
  EXPECT_EQ(by_key.substr(0, 4), by_record);
  EXPECT_EQ(by_key.size(), 4u + 90u);
  ASSERT_EQ(qdb::Reset(p, 0, by_key), 0);
  ASSERT_EQ(qdb::Next(p), 0);
  EXPECT_EQ(Field(kService), "c");
  ASSERT_EQ(qdb::Next(p), 0);
  EXPECT_EQ(Field(kService), "d");
  ASSERT_EQ(qdb::Reset(p, qdb::kRecordOrder, by_record), 0);
  ASSERT_EQ(qdb::Previous(p), 0);
  EXPECT_EQ(Field(kService), "c");
  ASSERT_EQ(qdb::Previous(p), 0);
  EXPECT_EQ(Field(kService), "a");
  ASSERT_EQ(qdb::Reget(p, 0, by_key), 0);
  EXPECT_EQ(Field(kService), "c");
  ASSERT_EQ(qdb::Delete(p), 0);
  EXPECT_EQ(qdb::Reget(p, qdb::kRecordOrder, by_record), 35);
  EXPECT_EQ(qdb::Get(p, 4), 35);
  ASSERT_EQ(qdb::Get(p, 1), 0);
  EXPECT_EQ(Field(kService), "d");
  EXPECT_EQ(Scan(0, kService), (Strings{"a", "b", "d"}));
  EXPECT_EQ(RecordCount(), 3u);
  // NEXT without SET, and statements on a closed file.
  FileInstance& other = Fresh(Passwords);
  EXPECT_EQ(qdb::Next(other), 37);
  ASSERT_EQ(qdb::Open(other, 0x42), 0);
  EXPECT_EQ(qdb::Next(other), 33);
}

// PUT rewrites only what changed: with the records spread over several leaves, a PUT of
// a field that no key uses writes one page (area, header, page home: 3 writes).
TEST_F(Records, PutTouchesOnlyTheKeysThatChanged) {
  for (int i = 0; i < 150; ++i)
    ASSERT_EQ(AddPassword("user", "service" + std::to_string(i), "n"), 0);
  ASSERT_EQ(qdb::Get(p, 75), 0);
  SetStringField(p, kConfirmPassword, "typed again");
  uint64_t writes = os.writes;
  ASSERT_EQ(qdb::Put(p), 0);
  EXPECT_EQ(os.writes - writes, 3u);
  // A changed password moves one entry of P_:KEYPASSWORD and nothing else.
  SetStringField(p, kPassword, "zzz");
  writes = os.writes;
  ASSERT_EQ(qdb::Put(p), 0);
  EXPECT_LE(os.writes - writes, 5u);                 // the data leaf and at most two entry leaves
  EXPECT_EQ(Scan(3, kService).back(), "service74");  // record 75
}

// A record put back as it was read (record buffer and notes alike) changes no page: the
// operation writes nothing at all, and the record reads back the same.
TEST_F(Records, APutThatChangesNothingWritesNothing) {
  for (int i = 0; i < 150; ++i)
    ASSERT_EQ(AddPassword("user", "service" + std::to_string(i), "n", "u", "pw",
                          std::string(size_t(i) * 7, 'x')),
              0);
  ASSERT_EQ(qdb::Get(p, 75), 0);
  uint64_t writes = os.writes;
  ASSERT_EQ(qdb::Put(p), 0);
  EXPECT_EQ(os.writes - writes, 0u);
  ASSERT_EQ(qdb::Get(p, 75), 0);
  EXPECT_EQ(Field(kService), "service74");
  EXPECT_EQ(MemoText(p, 1), std::string(74 * 7, 'x'));
}

// CREATE on an existing table empties it; another table of the same file stays as it is.
TEST_F(Records, CreateAgainEmptiesOnlyThatTable) {
  FileDeclaration second = Passwords;
  second.name = "Kvora_P\\!other";
  ASSERT_EQ(qdb::Create(Fresh(second)), 0);
  FileInstance& other = Fresh(second);
  ASSERT_EQ(qdb::Open(other, 0x42), 0);
  SetStringField(other, kService, "kept");
  ASSERT_EQ(qdb::Add(other), 0);
  ASSERT_EQ(AddPassword("ann", "mail", "a", "u", "pw", std::string(600, 'm')), 0);
  ASSERT_EQ(qdb::Close(p), 0);
  ASSERT_EQ(qdb::Create(Fresh(Passwords)), 0);
  ASSERT_EQ(qdb::Open(p, 0x42), 0);
  EXPECT_EQ(RecordCount(), 0u);
  EXPECT_EQ(Scan(0, kService), Strings{});
  EXPECT_EQ(qdb::Get(p, 2), 35);
  ASSERT_EQ(qdb::Get(other, 1), 0);
  EXPECT_EQ(FieldBytes(other, kService).substr(0, 4), "kept");
}

TEST_F(Records, DuplicateRecordsAndBytes) {
  ASSERT_EQ(AddPassword("ann", "mail", "a", "url"), 0);
  ASSERT_EQ(AddPassword("ann", "web", "b", "url2"), 0);
  uint32_t bytes = 0;
  FileInstance& reader = Fresh(Passwords);
  ASSERT_EQ(qdb::Open(reader, 0x40), 0);
  ASSERT_EQ(qdb::Bytes(reader, &bytes), 0);
  EXPECT_EQ(bytes, 2u * 240u);
  ASSERT_EQ(qdb::Get(reader, 1), 0);
  ASSERT_EQ(qdb::Bytes(reader, &bytes), 0);
  EXPECT_EQ(bytes, 240u);
  EXPECT_EQ(qdb::Add(reader), 5);  // opened for reading

  // DUPLICATE: the value belongs to another record, not to the one just read.
  bool duplicate = true;
  ASSERT_EQ(qdb::Get(p, 2), 0);
  ASSERT_EQ(qdb::Duplicate(p, 0, &duplicate), 0);
  EXPECT_FALSE(duplicate);
  SetStringField(p, kService, "MAIL");
  SetStringField(p, kName, "A");
  ASSERT_EQ(qdb::Duplicate(p, 0, &duplicate), 0);
  EXPECT_TRUE(duplicate);
  SetStringField(p, kUrl, "URL");
  ASSERT_EQ(qdb::Duplicate(p, 2, &duplicate), 0);  // duplicates-allowed key
  EXPECT_TRUE(duplicate);
  SetStringField(p, kUrl, "elsewhere");
  ASSERT_EQ(qdb::Duplicate(p, 2, &duplicate), 0);
  EXPECT_FALSE(duplicate);
}

TEST_F(Records, MemosAreStoredInChunksAndReplacedWhole) {
  std::string notes = std::string(300, 'n');
  ASSERT_EQ(AddPassword("ann", "mail", "a", "u", "pw", notes), 0);
  SetMemo(p, 2, "more");
  ASSERT_EQ(qdb::Put(p), 0);
  // Chunks 0 and 1 of memo 0 (256 and 44 bytes), chunk 0 of memo 1.
  qdb::ResolvedName name;
  ASSERT_EQ(qdb::ResolveName("Kvora_P", &name), 0);
  qdb::FileObject* file = nullptr;
  ASSERT_EQ(qdb::FileObject::Acquire(name, qdb::FileObject::Access::kRead, Passwords.owner, &file),
            0);
  std::string data;
  EXPECT_TRUE(TreeGet(*file, qdb::MemoChunkKey(1, 1, 0, 0), &data));
  EXPECT_EQ(data.size(), 256u);
  EXPECT_TRUE(TreeGet(*file, qdb::MemoChunkKey(1, 1, 0, 1), &data));
  EXPECT_EQ(data.size(), 44u);
  EXPECT_FALSE(TreeGet(*file, qdb::MemoChunkKey(1, 1, 0, 2), &data));
  EXPECT_TRUE(TreeGet(*file, qdb::MemoChunkKey(1, 1, 1, 0), &data));
  EXPECT_EQ(data, "more");
  file->Release();

  // Reading fills the memo buffers afresh; a shortened memo stays short.
  SetMemo(p, 1, "short");
  SetMemo(p, 2, "");
  ASSERT_EQ(qdb::Put(p), 0);
  SetMemo(p, 1, "garbage");
  SetMemo(p, 2, "garbage");
  ASSERT_EQ(qdb::Get(p, 1), 0);
  EXPECT_EQ(MemoText(p, 1), "short");
  EXPECT_EQ(MemoText(p, 2), "");
  EXPECT_EQ(p.memos[0].size(), 10000u);
  ASSERT_EQ(qdb::Delete(p), 0);
  ASSERT_EQ(qdb::Get(p, 1), 35);
}

// Trailing blanks are measured in steps of 64 and 8 bytes: text that ends just before,
// on or after a step, and bytes that only look blank (tab, zero), must keep every byte.
TEST(MemoText, TrailingBlanksGoAndEverythingElseStays) {
  for (size_t length : {0, 1, 7, 8, 9, 63, 64, 65, 71, 72, 128, 9999}) {
    for (size_t blanks : {0, 1, 8, 63, 64, 65, 200}) {
      std::string text(length, 'x');
      if (length > 0) text[0] = '\t';
      if (length > 2) text[length / 2] = ' ';  // a blank inside the text stays
      std::string buffer = text + std::string(blanks, ' ');
      EXPECT_EQ(LengthWithoutTrailingBlanks(buffer), length) << length << " + " << blanks;
      for (char last : {'\t', '\0', char(0xA0)}) {
        if (buffer.empty()) break;
        std::string other = buffer;
        other[other.size() - 1] = last;
        EXPECT_EQ(LengthWithoutTrailingBlanks(other), other.size()) << length << " + " << blanks;
      }
    }
  }
}

// A layout of every kind of key component.
constexpr FieldDeclaration kNumberFields[] = {
    {"N:LONG", FieldType::kLong, 0, 4},        {"N:REAL", FieldType::kReal, 4, 8},
    {"N:DECIMAL", FieldType::kDecimal, 12, 3}, {"N:TEXT", FieldType::kString, 15, 4},
    {"N:SHORT", FieldType::kShort, 19, 2},     {"N:ULONG", FieldType::kULong, 21, 4},
    {"N:CSTRING", FieldType::kCString, 25, 4},
};
constexpr int32_t kLong[] = {1}, kReal[] = {2}, kDecimal[] = {3}, kText[] = {4}, kLongDown[] = {-1},
                  kShort[] = {5}, kULong[] = {6}, kCString[] = {7};
constexpr KeyDeclaration kNumberKeys[] = {
    {"N:K0", kKeyDuplicates, kLong},
    {"N:K1", kKeyDuplicates, kReal},
    {"N:K2", kKeyDuplicates, kDecimal},
    {"N:K3", kKeyDuplicates, kText},
    {"N:K4", kKeyDuplicates, kLongDown},
    {"N:K5", kKeyDuplicates, kShort},
    {"N:K6", kKeyDuplicates, kULong},
    {"N:K7", kKeyDuplicates | kKeyNoCase, kCString},
    {"N:K8", 0, kText},
};
const FileDeclaration kNumbers = {"Numbers",   "N", "numbers",     "",          "",
                                  kFileCreate, 29,  kNumberFields, kNumberKeys, {}};

TEST_F(MemoryStorage, KeyComponentsOrderByValue) {
  ASSERT_EQ(qdb::Create(Fresh(kNumbers)), 0);
  FileInstance& n = Fresh(kNumbers);
  ASSERT_EQ(qdb::Open(n, 0x42), 0);
  struct Row {
    int32_t long_value;
    double real;
    const char* decimal;  // 3 packed bytes: sign half-byte, 5 digits
    const char* text;
    int16_t short_value;
    uint32_t ulong_value;
    const char* cstring;
  };
  const Row rows[] = {
      {1, 3.0, "\x00\x01\x00", "b", 1, 0x80000000u, "ab"},
      {-1, -2.5, "\xF0\x02\x50", "B", -1, 1, "AB"},
      {0, 0.0, "\x00\x00\x00", "a", 0, 0, "a"},
      {-300, -1.0, "\xF0\x00\x01", "A", -300, 0xFFFFFFFFu, "b"},
  };
  for (const Row& r : rows) {
    std::memcpy(n.record.data() + 0, &r.long_value, 4);
    std::memcpy(n.record.data() + 4, &r.real, 8);
    std::memcpy(n.record.data() + 12, r.decimal, 3);
    std::memcpy(n.record.data() + 15, (std::string(r.text) + "   ").data(), 4);
    std::memcpy(n.record.data() + 19, &r.short_value, 2);
    std::memcpy(n.record.data() + 21, &r.ulong_value, 4);
    std::memcpy(n.record.data() + 25, (std::string(r.cstring) + std::string(4, '\0')).data(), 4);
    ASSERT_EQ(qdb::Add(n), 0);
  }
  auto order = [&](int key) {
    std::vector<uint32_t> out;
    EXPECT_EQ(qdb::Set(n, key), 0);
    std::string position;
    while (qdb::Next(n) == 0) {
      EXPECT_EQ(qdb::Position(n, qdb::kRecordOrder, &position), 0);
      out.push_back(qdb::GetBe32(position));
    }
    return out;
  };
  using Order = std::vector<uint32_t>;
  EXPECT_EQ(order(0), (Order{4, 2, 3, 1}));  // -300 -1 0 1
  EXPECT_EQ(order(1), (Order{2, 4, 3, 1}));  // -2.5 -1 0 3
  EXPECT_EQ(order(2), (Order{2, 4, 3, 1}));  // -250 -1 0 100
  EXPECT_EQ(order(3), (Order{4, 2, 3, 1}));  // "A" "B" "a" "b": case counts
  EXPECT_EQ(order(4), (Order{1, 3, 2, 4}));  // descending
  EXPECT_EQ(order(5), (Order{4, 2, 3, 1}));
  EXPECT_EQ(order(6), (Order{3, 2, 1, 4}));  // unsigned
  EXPECT_EQ(order(7), (Order{3, 1, 2, 4}));  // "A" "AB" "AB" "B" without case
  // A case-sensitive unique key: "a" and "A" do not collide, "a" and "a" do.
  std::memcpy(n.record.data() + 15, "a   ", 4);
  EXPECT_EQ(qdb::Add(n), 40);
}

// The collation hook is applied to STRING components after upper-casing.
TEST_F(Records, CollationHookRewritesStringComponents) {
  SetKeyCollationTransform([](char* text, size_t length, bool) {
    for (size_t i = 0; i < length; ++i)
      if (text[i] == 'Z') text[i] = 'A' - 1;  // Z sorts first
  });
  ASSERT_EQ(AddPassword("u", "Y", "1"), 0);
  ASSERT_EQ(AddPassword("u", "z", "2"), 0);
  ASSERT_EQ(AddPassword("u", "a", "3"), 0);
  EXPECT_EQ(Scan(0, kService), (Strings{"z", "a", "Y"}));
  SetKeyCollationTransform(nullptr);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

constexpr FieldDeclaration kNoteFields[] = {{"M:ID", FieldType::kString, 0, 4}};
constexpr MemoDeclaration kNoteMemos[] = {{"M:BLOB", kMemoBinary | kMemoLengthPrefix, 600}};
const FileDeclaration kNotes = {"Notes",     "M", "notes",     "", "owner",
                                kFileCreate, 4,   kNoteFields, {}, kNoteMemos};

// A length-prefixed memo keeps its own length (trailing spaces included) in front of its
// first chunk, and its stored definition has version 2.
using Memos = testing::MemoryStorage;
TEST_F(Memos, LengthPrefixedMemosKeepTheirLength) {
  ASSERT_EQ(qdb::Create(Fresh(kNotes)), 0);
  FileInstance& n = Fresh(kNotes);
  ASSERT_EQ(qdb::Open(n, 0x42), 0);
  std::string text = std::string(300, 'x') + "   ";
  SetStringField(n, 1, "one");
  SetMemo(n, 1, text);
  ASSERT_EQ(qdb::Add(n), 0);
  SetMemo(n, 1, "");
  ASSERT_EQ(qdb::Get(n, 1), 0);
  EXPECT_EQ(n.memo_lengths[0], 303u);
  EXPECT_EQ(n.memos[0].substr(0, 303), text);

  qdb::ResolvedName name;
  ASSERT_EQ(qdb::ResolveName("notes", &name), 0);
  qdb::FileObject* file = nullptr;
  ASSERT_EQ(qdb::FileObject::Acquire(name, qdb::FileObject::Access::kRead, "owner", &file), 0);
  std::string chunk;
  ASSERT_TRUE(TreeGet(*file, qdb::MemoChunkKey(1, 1, 0, 0), &chunk));
  EXPECT_EQ(chunk.substr(0, 4), std::string("\0\0\x01\x2F", 4));  // 303
  EXPECT_EQ(chunk.size(), 256u);
  ASSERT_TRUE(TreeGet(*file, qdb::MemoChunkKey(1, 1, 0, 1), &chunk));
  EXPECT_EQ(chunk.size(), 303u + 4u - 256u);
  ASSERT_TRUE(TreeGet(*file, qdb::DefinitionChunkKey(1, 0), &chunk));
  EXPECT_EQ(qdb::GetBe32(chunk), 2u);
  file->Release();
}

// The whole cycle on a real disk: create, add, close, open again, read.
TEST(RealDisk, RecordsSurviveClosingTheFile) {
  std::string dir = ::testing::TempDir() + "kvdisk" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  std::string path = dir + "/Kvora_P";
  FileDeclaration declaration = Passwords;
  declaration.name = path;
  {
    FileInstance p(declaration);
    ASSERT_EQ(qdb::Create(p), 0);
    ASSERT_EQ(qdb::Open(p, 0x42), 0);
    for (int i = 0; i < 30; ++i) {
      ClearRecord(p);
      SetStringField(p, passwords_field::kUser, "ann");
      SetStringField(p, passwords_field::kService, "service" + std::to_string(i));
      SetMemo(p, 1, std::string(size_t(i) * 20, 'n'));
      ASSERT_EQ(qdb::Add(p), 0);
    }
  }
  FileInstance p(declaration);
  ASSERT_EQ(qdb::Open(p, 0x40), 0);
  uint32_t count = 0;
  ASSERT_EQ(qdb::Records(p, &count), 0);
  EXPECT_EQ(count, 30u);
  ASSERT_EQ(qdb::Get(p, 30), 0);
  EXPECT_EQ(MemoText(p, 1), std::string(29 * 20, 'n'));
  EXPECT_EQ(std::filesystem::file_size(dir + "/Kvora_P.QDB") % 256, 0u);
  ASSERT_EQ(qdb::Close(p), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

using namespace passwords_field;

// The file's header at offset 0, deciphered.
qdb::Header HeaderOnDisk(MemoryOs& os, const FileDeclaration& d) {
  std::string bytes = os.Contents("/" + std::string(d.name) + ".QDB").substr(0, qdb::kHeaderSize);
  bytes.resize(qdb::kHeaderSize);
  auto* raw = reinterpret_cast<uint8_t*>(bytes.data());
  DecipherBlocks(raw, bytes.size(), DeriveCipherKey(d.owner));
  qdb::Header h;
  EXPECT_TRUE(qdb::DecodeHeader(raw, &h));
  return h;
}

// Opens the Passwords file afresh and checks it: records 1 to `old` and, for each of
// `added` (services in the order they were added), record old + i exactly when `present`
// says so, with its memo whole; the structural walk passes.
void ExpectPasswords(uint32_t old, const std::vector<std::string>& added,
                     const std::vector<bool>& present, const std::string& trace) {
  FileInstance again(Passwords);
  ASSERT_EQ(qdb::Open(again, 0x42), 0) << trace;
  uint32_t count = 0;
  ASSERT_EQ(qdb::Records(again, &count), 0);
  uint32_t expected = old + uint32_t(std::count(present.begin(), present.end(), true));
  EXPECT_EQ(count, expected) << trace;
  for (uint32_t r = 1; r <= old; ++r)
    EXPECT_EQ(qdb::Get(again, r), 0) << trace << " record " << r;
  for (size_t i = 0; i < added.size(); ++i) {
    if (!present[i]) continue;
    ASSERT_EQ(qdb::Get(again, old + 1 + uint32_t(i)), 0) << trace;
    EXPECT_EQ(MemoText(again, 1), std::string(700, 'm') + added[i]) << trace;
  }
  EXPECT_EQ(qdb::VerifyFile(*qdb::TableFile(again), nullptr), "") << trace;
  ASSERT_EQ(qdb::Close(again), 0);
}

class Faults : public MemoryStorage {
 protected:
  FileInstance& Start(int records) {
    os.Remove("/Kvora_P.QDB");
    FileInstance& p = Fresh(Passwords);
    EXPECT_EQ(qdb::Create(p), 0);
    EXPECT_EQ(qdb::Open(p, 0x42), 0);
    for (int i = 0; i < records; ++i)
      EXPECT_EQ(Add(p, "old" + std::to_string(i)), 0);
    return p;
  }
  static int Add(FileInstance& p, const std::string& service) {
    ClearRecord(p);
    SetStringField(p, kUser, "ann");
    SetStringField(p, kService, service);
    SetMemo(p, 1, std::string(700, 'm') + service);
    return qdb::Add(p);
  }
};

// Fails the N-th write, then the N-th flush, of one ADD and the close after it, for every
// N they reach. The file, opened afresh, holds the old records and the new one exactly
// when the ADD answered 0 (an error may leave it in, since the commit may stand before
// its failure is seen; never the reverse); the next ADD succeeds and the file verifies.
TEST_F(Faults, FailedWritesAndFlushesLoseNothing) {
  for (bool flushes : {false, true}) {
    uint64_t n = 1;
    for (;; ++n) {
      std::string trace = (flushes ? "flush " : "write ") + std::to_string(n);
      FileInstance& p = Start(60);
      uint64_t& fail_at = flushes ? os.fail_flush_at : os.fail_write_at;
      uint64_t& calls = flushes ? os.flushes : os.writes;
      fail_at = calls + n;
      int error = Add(p, "new");
      (void)qdb::Close(p);
      bool reached = calls >= fail_at;
      fail_at = 0;
      if (!reached) break;
      if (error) {
        EXPECT_EQ(error, 300 + 31) << trace;
      }
      FileInstance probe(Passwords);
      ASSERT_EQ(qdb::Open(probe, 0x42), 0);
      uint32_t count = 0;
      ASSERT_EQ(qdb::Records(probe, &count), 0);
      ASSERT_EQ(qdb::Close(probe), 0);
      if (error == 0) {
        EXPECT_EQ(count, 61u) << trace;
      }
      ExpectPasswords(60, {"new"}, {count == 61}, trace);

      FileInstance& more = Fresh(Passwords);
      ASSERT_EQ(qdb::Open(more, 0x42), 0);
      ASSERT_EQ(Add(more, "after"), 0);
      ASSERT_EQ(qdb::Close(more), 0);
    }
    // An ADD writes the commit area, the header and the pages at home, and flushes twice;
    // the close flushes the pages, writes the closed header and flushes it: every one of
    // them failed once.
    EXPECT_GE(n, 5u);
  }
}

// The power fails at the N-th write or flush of two ADDs and the close after them, for
// every N; the disk then loses what was never flushed, or (a disk that reorders writes)
// everything but the writes to the header. Every ADD that answered 0 is in the file, with
// its memo whole; an ADD is never there without the one before it; the file verifies, and
// after the next close it is at rest: no commit area, cut at its used end.
TEST_F(Faults, APowerCutAnywhereBetweenCommitsAndTheCloseLosesNothingCommitted) {
  os.track_flushes = true;
  for (bool keep_head : {false, true}) {
    for (uint64_t n = 1;; ++n) {
      std::string trace =
          std::string(keep_head ? "header kept, " : "") + "cut at " + std::to_string(n);
      FileInstance& p = Start(30);
      os.writes_and_flushes = 0;
      os.cut_at = n;
      int first = Add(p, "a");
      int second = Add(p, "b");
      (void)qdb::Close(p);
      bool reached = os.writes_and_flushes >= n;
      os.Crash(keep_head);
      if (!reached) {
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 0);
        EXPECT_GT(n, 9u);  // two commits of four calls each and the close's three
        break;
      }
      FileInstance probe(Passwords);
      ASSERT_EQ(qdb::Open(probe, 0x42), 0);
      uint32_t count = 0;
      ASSERT_EQ(qdb::Records(probe, &count), 0);
      ASSERT_EQ(qdb::Close(probe), 0);
      ASSERT_GE(count, 30u) << trace;
      ASSERT_LE(count, 32u) << trace;
      if (first == 0) {
        EXPECT_GE(count, 31u) << trace;
      }
      if (second == 0) {
        EXPECT_EQ(count, 32u) << trace;
      }
      ExpectPasswords(30, {"a", "b"}, {count >= 31, count == 32}, trace);
      qdb::Header at_rest = HeaderOnDisk(os, Passwords);
      EXPECT_EQ(at_rest.commit_start, at_rest.commit_end) << trace;
      EXPECT_EQ(Disk("/Kvora_P.QDB").size(), at_rest.UsedEndOffset()) << trace;
    }
  }
}

// A commit whose flush of offset 0 fails is undone: the header before it goes back there,
// naming the previous commit's area (still named), under a counter above the failed
// one's. The next commit must count on from that counter: other programs have read it,
// and a lower one would look to them like no commit at all.
TEST_F(Faults, TheCommitAfterAnUndoneOneCountsOnFromTheUndo) {
  FileInstance& p = Start(20);
  qdb::Header before = HeaderOnDisk(os, Passwords);
  ASSERT_NE(before.commit_start, before.commit_end);
  os.fail_flush_at = os.flushes + 2;  // the flush after the header names the new area
  EXPECT_NE(Add(p, "lost"), 0);
  qdb::Header undone = HeaderOnDisk(os, Passwords);
  EXPECT_GT(undone.change_counter, before.change_counter + 1);
  EXPECT_EQ(undone.commit_start, before.commit_start);
  ASSERT_EQ(Add(p, "kept"), 0);
  EXPECT_GT(HeaderOnDisk(os, Passwords).change_counter, undone.change_counter);
  ExpectPasswords(20, {"kept"}, {true}, "");  // the undone ADD issued no record number
}

// A commit writes its pages home in runs of adjacent blocks: a transaction that fills a
// new file with many pages writes them with a handful of writes besides the area and the
// header.
TEST_F(Faults, AdjacentPagesGoHomeInOneWrite) {
  FileInstance& p = Start(0);
  ASSERT_EQ(qdb::LockFile(p, 1), 0);
  ASSERT_EQ(qdb::BeginTransaction(p), 0);
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(Add(p, "s" + std::to_string(i)), 0);
  uint64_t writes = os.writes;
  ASSERT_EQ(qdb::CommitTransaction(p), 0);
  ASSERT_EQ(qdb::UnlockFile(p), 0);
  qdb::TreeFacts facts;
  EXPECT_EQ(qdb::VerifyFile(*qdb::TableFile(p), &facts), "");
  EXPECT_GT(facts.pages, 30u);
  // One run per size class that the pages use, at most.
  EXPECT_LE(os.writes - writes, 2u + 8u);
}

// Between commits the header at offset 0 names the last commit's area and the file keeps
// its length (its pages at home are flushed by the next commit); the last close closes
// the area and cuts the file, so a file at rest looks as if each commit had closed it.
TEST_F(Faults, TheCommitAreaStaysNamedUntilTheLastClose) {
  FileInstance& p = Start(40);
  uint64_t flushes = os.flushes;
  ASSERT_EQ(Add(p, "x"), 0);
  EXPECT_EQ(os.flushes - flushes, 2u);
  qdb::Header open = HeaderOnDisk(os, Passwords);
  EXPECT_NE(open.commit_start, open.commit_end);
  size_t length = Disk("/Kvora_P.QDB").size();
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(Add(p, "y" + std::to_string(i)), 0);
  // The areas take turns at two places past the used end.
  EXPECT_LE(Disk("/Kvora_P.QDB").size(), length + 4 * (open.commit_end - open.commit_start));
  uint32_t counter = HeaderOnDisk(os, Passwords).change_counter;
  ASSERT_EQ(qdb::Close(p), 0);
  qdb::Header closed = HeaderOnDisk(os, Passwords);
  EXPECT_EQ(closed.commit_start, closed.commit_end);
  EXPECT_EQ(closed.change_counter, counter);  // no other program to tell
  EXPECT_EQ(Disk("/Kvora_P.QDB").size(), closed.UsedEndOffset());
  ExpectPasswords(61, {}, {}, "");
}

}  // namespace
}  // namespace kv
