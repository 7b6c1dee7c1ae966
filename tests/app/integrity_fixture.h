// Data files in a scratch working directory, and small record helpers for the tests of
// the record-maintenance routines. The helpers work on the calling thread's instances.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"

namespace kv::testing {

// Each test gets a fresh directory from mkdtemp, under /dev/shm when that exists and /tmp
// otherwise, and that directory becomes the working directory. The three data files are created
// empty in it before the body runs. TearDown restores the previous working directory and deletes
// the scratch one with everything in it.
class DataDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/kvintegrityXXXXXX";
    // mkdtemp overwrites the XXXXXX in place, so pattern holds the created path afterwards; a null
    // result stops SetUp through the assertion.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    // Create runs after this change, so the files land in dir_, which is where DiskBytes looks for
    // name.QDB.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    for (const FileDeclaration* file : {&Users, &Passwords, &TipOfTheDay}) {
      Create(*file);
      ASSERT_EQ(ErrorCode(), 0) << file->label;
    }
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_), 0);
    std::filesystem::remove_all(dir_);
  }

  // The bytes of a data file as they are on disk.
  std::string DiskBytes(const FileDeclaration& file) {
    std::ifstream in(dir_ + "/" + std::string(file.name) + ".QDB", std::ios::binary);
    EXPECT_TRUE(in.good()) << file.name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::string dir_;
  char old_cwd_[4096];
};

inline void OpenAll() {
  for (const FileDeclaration* file : {&Users, &Passwords, &TipOfTheDay}) {
    Open(*file, kOpenReadWriteDenyNone);
    EXPECT_EQ(ErrorCode(), 0) << file->label;
  }
}
inline void CloseAll() {
  for (const FileDeclaration* file : {&Users, &Passwords, &TipOfTheDay})
    Close(*file);
}

// Drops trailing spaces only, the padding of fixed-width fields: "ann   " gives "ann", and an
// empty or all-space text gives "".
inline std::string Trimmed(std::string_view text) {
  size_t n = text.find_last_not_of(' ');
  return std::string(text.substr(0, n == std::string_view::npos ? 0 : n + 1));
}

inline void AddUser(const std::string& name) {
  ClearRecord(Instance(Users));
  SetStringField(Instance(Users), users_field::kName, name);
  Add(Users);
  EXPECT_EQ(ErrorCode(), 0) << name;
}

inline void AddPassword(const std::string& user, const std::string& service) {
  FileInstance& p = Instance(Passwords);
  ClearRecord(p);
  SetStringField(p, passwords_field::kUser, user);
  SetStringField(p, passwords_field::kService, service);
  SetStringField(p, passwords_field::kPassword, "pw-" + service);
  SetMemo(p, 1, "notes of " + user + " at " + service);
  Add(Passwords);
  EXPECT_EQ(ErrorCode(), 0) << user << " " << service;
}

// Reads the record whose first key has the value now built in the buffer.
inline bool ReadByFirstKey(const FileDeclaration& file) {
  SetFromRecord(file, file.keys[0]);
  // Next runs only after a successful positioning and reads the first record at or after the key,
  // so success does not mean the key matched; callers compare the fields they built.
  if (ErrorCode() == 0) Next(file);
  return ErrorCode() == 0;
}

inline bool ReadUser(const std::string& name) {
  ClearRecord(Instance(Users));
  SetStringField(Instance(Users), users_field::kName, name);
  // The name is compared exactly after trimming, so asking for "ann" fails when the record found
  // is "anna" or "ANN".
  return ReadByFirstKey(Users) && Trimmed(FieldBytes(Instance(Users), users_field::kName)) == name;
}

inline bool ReadPassword(const std::string& user, const std::string& service) {
  FileInstance& p = Instance(Passwords);
  ClearRecord(p);
  SetStringField(p, passwords_field::kUser, user);
  SetStringField(p, passwords_field::kService, service);
  // Only the service is compared; the user part of the match rests on the key order alone.
  return ReadByFirstKey(Passwords) && Trimmed(FieldBytes(p, passwords_field::kService)) == service;
}

// TIP:TIPID is a 6-byte packed decimal: the sign half-byte (0), then 11 digits.
inline void SetTipId(uint64_t id) {
  std::string& record = Instance(TipOfTheDay).record;
  // Fills bytes 5 down to 0, two digits per byte with the lower digit in the low half, and byte 0
  // takes a single digit. For 123, byte 5 becomes 0x23, byte 4 becomes 0x01 and the rest 0. Digits
  // past the eleventh are dropped.
  for (int i = 5; i >= 0; --i) {
    uint8_t low = id % 10;
    id /= 10;
    uint8_t high = i == 0 ? 0 : id % 10;
    if (i != 0) id /= 10;
    record[i] = char(high << 4 | low);
  }
}

inline void AddTip(uint64_t id, const std::string& text) {
  ClearRecord(Instance(TipOfTheDay));
  SetTipId(id);
  SetMemo(Instance(TipOfTheDay), 1, text);
  Add(TipOfTheDay);
  EXPECT_EQ(ErrorCode(), 0) << id;
}

inline bool ReadTip(uint64_t id) {
  ClearRecord(Instance(TipOfTheDay));
  SetTipId(id);
  // wanted is the cleared record with only the id set; comparing the whole buffer after the read
  // rejects a read that landed on a later id.
  std::string wanted = Instance(TipOfTheDay).record;
  return ReadByFirstKey(TipOfTheDay) && Instance(TipOfTheDay).record == wanted;
}

// Every record of `file` with its memos, in record order.
inline std::vector<std::string> Rows(const FileDeclaration& file) {
  std::vector<std::string> rows;
  FileInstance& f = Instance(file);
  Set(file);
  for (Next(file); ErrorCode() == 0; Next(file)) {
    std::string row = f.record;
    for (size_t m = 0; m < f.memos.size(); ++m)
      row += "|" + std::string(MemoText(f, int(m + 1)));
    rows.push_back(row);
  }
  // Only code 33 may end the walk; any other failure fails this expectation.
  EXPECT_EQ(ErrorCode(), 33);
  return rows;
}

}  // namespace kv::testing
