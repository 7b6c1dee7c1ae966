// A randomized run of ADD, PUT and DELETE on a `Passwords` table (four keys, two memos)
// against an in-memory model, for the model test and the soak program. After a step,
// Check() compares every key order both ways, every record and memo, the counts and a
// full structural walk of the file with the model.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "storage/qdb_file.h"
#include "storage/qdb_keys.h"
#include "storage/qdb_table.h"
#include "storage/qdb_tree.h"
#include "storage/qdb_verify.h"

namespace kv::testing {

// Keeps an in-memory map from record number to Row beside a real `Passwords` file. Start() must
// run before Step() or Check(). Step() changes the file and `rows_` together, so that Check() can
// compare the two after any step.
class PasswordsModel {
 public:
  struct Row {
    // Each field is space-padded to its width in kWidths, because FieldBytes returns the whole
    // fixed-width field.
    std::array<std::string, 6> fields;  // padded to their widths
    std::string notes, more_notes;      // without trailing spaces
  };

  // `target` is the table size the mix of operations drifts towards.
  PasswordsModel(uint32_t seed, size_t target) : random_(seed), target_(target) {}
  // Closes only a file that is still open, so a test that failed before or after Start() can still
  // destroy the model.
  ~PasswordsModel() {
    if (qdb::IsOpen(file_)) (void)qdb::Close(file_);
  }

  void Start() {
    ASSERT_EQ(qdb::Create(file_), 0);
    ASSERT_EQ(qdb::Open(file_, 0x42), 0);
  }

  void Reopen() {
    ASSERT_EQ(qdb::Close(file_), 0);
    ASSERT_EQ(qdb::Open(file_, 0x42), 0);
  }

  // One random ADD, PUT or DELETE; the engine's answer must be the model's.
  void Step() {
    unsigned roll = random_() % 100;
    size_t n = rows_.size();
    // With the table below target, a roll under 60 adds, 60 to 79 puts and 80 to 99 deletes. At or
    // above target the splits are 30, 30 to 64 and 65 to 99. An empty table always adds.
    unsigned add_share = n < target_ ? 60 : 30;
    if (n == 0 || roll < add_share) {
      Row row = RandomRow();
      Fill(row);
      // Passing 0 as `self` excludes no row, since record numbers here start at 1. Error 40 is
      // expected whenever a unique key would be duplicated.
      int expected = CollidesWithAny(row, 0) ? 40 : 0;
      ASSERT_EQ(qdb::Add(file_), expected);
      // The model takes the new record's number to be one past the last number added, deletes
      // included.
      if (expected == 0) rows_[++last_record_] = row;
      return;
    }
    uint32_t record = Pick();
    // GET makes `record` the current record, which the following PUT or DELETE acts on.
    ASSERT_EQ(qdb::Get(file_, record), 0);
    if (roll < add_share + (100 - add_share) / 2) {
      // The change is made on a copy, so a PUT refused with 40 leaves the model's row as it was.
      Row row = rows_[record];
      Change(&row);
      Fill(row);
      int expected = CollidesWithAny(row, record) ? 40 : 0;
      ASSERT_EQ(qdb::Put(file_), expected);
      if (expected == 0) rows_[record] = row;
    } else {
      ASSERT_EQ(qdb::Delete(file_), 0);
      rows_.erase(record);
    }
  }

  // Everything the file holds agrees with the model; returns the tree's facts.
  qdb::TreeFacts Check() {
    qdb::TreeFacts facts;
    for (int key = 0; key < 4; ++key) {
      std::vector<uint32_t> expected = ExpectedOrder(key);
      EXPECT_EQ(Scan(key, false), expected) << "key " << key;
      std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Scan(key, true), expected) << "key " << key << " backwards";
    }
    std::vector<uint32_t> all;
    for (auto& [record, row] : rows_)
      all.push_back(record);
    // `rows_` is ordered, so record order is ascending record numbers.
    EXPECT_EQ(Scan(qdb::kRecordOrder, false), all);
    for (auto& [record, row] : rows_) {
      EXPECT_EQ(qdb::Get(file_, record), 0);
      for (int f = 0; f < 6; ++f)
        EXPECT_EQ(FieldBytes(file_, f + 1), row.fields[f]) << record;
      EXPECT_EQ(MemoText(file_, 1), row.notes) << record;
      EXPECT_EQ(MemoText(file_, 2), row.more_notes) << record;
    }
    uint32_t count = 0;
    EXPECT_EQ(qdb::Records(file_, &count), 0);
    EXPECT_EQ(count, rows_.size());
    // Count records of the keys, and the whole structure.
    qdb::ResolvedName name;
    EXPECT_EQ(qdb::ResolveName(Passwords.name, &name), 0);
    qdb::FileObject* object = nullptr;
    EXPECT_EQ(
        qdb::FileObject::Acquire(name, qdb::FileObject::Access::kRead, Passwords.owner, &object),
        0);
    if (!object) return facts;
    for (int key = 0; key < 4; ++key) {
      std::string data;
      EXPECT_TRUE(qdb::TreeGet(*object, qdb::CountKey(1, uint8_t(key)), &data));
      // The count entry of each key keeps the number of records in that key as a big-endian word
      // at offset 4.
      EXPECT_EQ(qdb::GetBe32(data, 4), ExpectedOrder(key).size()) << "count of key " << key;
    }
    // An empty string means the structural walk found no fault.
    EXPECT_EQ(qdb::VerifyFile(*object, &facts), "");
    object->Release();
    return facts;
  }

  size_t Size() const { return rows_.size(); }
  std::mt19937& random() { return random_; }

 private:
  static constexpr size_t kWidths[6] = {30, 30, 90, 30, 30, 30};

  std::string RandomText(size_t width, int letters) {
    // One field in eight is all spaces, which keeps blank and optional keys in play.
    if (random_() % 8 == 0) return std::string(width, ' ');
    std::string text;
    size_t length = 1 + random_() % 3;
    for (size_t i = 0; i < length; ++i) {
      char c = char('a' + random_() % letters);
      // Subtracting 32 turns a lower-case ASCII letter into upper case, so keys must match without
      // regard to case.
      text.push_back(random_() % 2 ? c : char(c - 32));
    }
    text.resize(width, ' ');
    return text;
  }

  std::string RandomMemo(size_t max) {
    switch (random_() % 4) {
      case 0:
        return {};
      case 1:
        // A memo made of one repeated letter gives long runs.
        return std::string(1 + random_() % 40, char('a' + random_() % 26));
      default: {
        std::string text(random_() % max, ' ');
        for (char& c : text)
          c = random_() % 5 == 0 ? ' ' : char('a' + random_() % 26);
        // Trailing spaces are trimmed, the same way Row keeps its memos.
        while (!text.empty() && text.back() == ' ')
          text.pop_back();
        return text;
      }
    }
  }

  Row RandomRow() {
    Row row;
    row.fields[0] = RandomText(30, 3);  // user
    row.fields[1] = RandomText(30, 6);  // service
    row.fields[2] = RandomText(90, 4);  // url
    row.fields[3] = RandomText(30, 6);  // name
    row.fields[4] = RandomText(30, 4);  // password
    row.fields[5] = RandomText(30, 26);
    row.notes = RandomMemo(3000);
    row.more_notes = RandomMemo(600);
    return row;
  }

  void Change(Row* row) {
    int what = random_() % 8;
    // Field 0 is redrawn from 3 letters and every other field from 6, so after a change the letter
    // counts can differ from RandomRow's.
    if (what < 6)
      row->fields[what] = RandomText(kWidths[what], what == 0 ? 3 : 6);
    else if (what == 6)
      row->notes = RandomMemo(3000);
    else
      row->more_notes = RandomMemo(600);
  }

  uint32_t Pick() {
    auto it = rows_.begin();
    // Chooses uniformly among the records that exist. std::advance walks the map, so the cost is
    // linear in the table size.
    std::advance(it, random_() % rows_.size());
    return it->first;
  }

  void Fill(const Row& row) {
    ClearRecord(file_);
    for (int f = 0; f < 6; ++f)
      SetStringField(file_, f + 1, row.fields[f]);
    SetMemo(file_, 1, row.notes);
    SetMemo(file_, 2, row.more_notes);
  }

  static std::string Upper(std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
  }
  static bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

  // The model's view of key `key`: components (upper case), and whether the row is in it.
  static bool KeyValue(const Row& row, int key, std::string* value) {
    // Lists the field indexes joined in each key. Key 1, for example, is user + name + service.
    static constexpr int kComponents[4][3] = {{0, 1, 3}, {0, 3, 1}, {0, 2, 3}, {4, 3, 1}};
    static constexpr bool kOptional[4] = {true, true, false, true};
    bool blank = true;
    value->clear();
    for (int c : kComponents[key]) {
      blank = blank && Blank(row.fields[c]);
      *value += Upper(row.fields[c]);
    }
    // A row leaves an optional key only when all of the key's components are blank. Key 2 is not
    // optional and holds every row.
    return !(kOptional[key] && blank);
  }

  bool CollidesWithAny(const Row& row, uint32_t self) {
    std::string mine, theirs;
    // Only keys 0 and 1 are unique. "ab" and "AB" collide because both are compared in upper case.
    for (int key : {0, 1}) {
      if (!KeyValue(row, key, &mine)) continue;
      for (auto& [record, other] : rows_) {
        if (record != self && KeyValue(other, key, &theirs) && theirs == mine) return true;
      }
    }
    return false;
  }

  std::vector<uint32_t> ExpectedOrder(int key) {
    std::vector<std::pair<std::string, uint32_t>> entries;
    std::string value;
    for (auto& [record, row] : rows_) {
      if (KeyValue(row, key, &value)) entries.push_back({value, record});
    }
    // Sorting the pairs orders equal key values by record number.
    std::sort(entries.begin(), entries.end());
    std::vector<uint32_t> out;
    for (auto& e : entries)
      out.push_back(e.second);
    return out;
  }

  std::vector<uint32_t> Scan(int key, bool backwards) {
    std::vector<uint32_t> out;
    EXPECT_EQ(qdb::Set(file_, key), 0);
    std::string position;
    int e;
    // SET followed by NEXT or PREVIOUS walks the key from one end. Any nonzero answer ends the
    // walk, and only 33, the end, is expected.
    while ((e = backwards ? qdb::Previous(file_) : qdb::Next(file_)) == 0) {
      EXPECT_EQ(qdb::Position(file_, qdb::kRecordOrder, &position), 0);
      // The record-order position begins with the record number as a big-endian word.
      out.push_back(qdb::GetBe32(position));
    }
    EXPECT_EQ(e, 33);
    return out;
  }

  std::mt19937 random_;
  size_t target_;
  FileInstance file_{Passwords};
  std::map<uint32_t, Row> rows_;
  // Never decremented, so numbers of deleted records are not handed out again.
  uint32_t last_record_ = 0;
};

}  // namespace kv::testing
