// Password files of the previous layout for the tests of the file upgrade, and what the
// upgrade must make of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "tests/app/integrity_fixture.h"
#include "ui/headless/driver.h"

namespace kv::testing {

using namespace passwords_field;

constexpr const char* kProgress = "UPGRADEFILES$PROGRESSWINDOW";

// One record of the previous layout: its fields, and notes that fill both memos to the
// last character, so that a cut or a shift shows.
struct OldRecord {
  std::string user, service, name;
};

inline std::string Notes(const OldRecord& r, size_t size) {
  std::string text = r.user + "/" + r.service + " ";
  while (text.size() < size)
    text += char('a' + text.size() % 26);
  text.resize(size);
  return text;
}

inline void AddOld(const OldRecord& r) {
  FileInstance& f = Instance(PasswordsOld);
  ClearRecord(f);
  SetStringField(f, kUser, r.user);
  SetStringField(f, kService, r.service);
  SetStringField(f, kUrl, "https://" + r.service + ".example");
  SetStringField(f, kName, r.name);
  SetStringField(f, kPassword, "pw-" + r.service);
  SetStringField(f, kConfirmPassword, "pw-" + r.service);
  SetMemo(f, 1, Notes(r, 10000));
  SetMemo(f, 2, Notes(r, 1000));
  Add(PasswordsOld);
  EXPECT_EQ(ErrorCode(), 0) << r.service;
}

// `count` records, added in an order that none of the keys has: services descending,
// users alternating.
inline std::vector<OldRecord> Records(int count) {
  std::vector<OldRecord> records;
  for (int i = count; i > 0; --i)
    records.push_back({i % 2 ? "zoe" : "ann", "service" + std::to_string(1000 + i), "login"});
  return records;
}

// The records of `file` with both memos whole (not trimmed), in record order.
inline std::vector<std::string> WholeRows(const FileDeclaration& file) {
  std::vector<std::string> rows;
  Open(file, kOpenReadWriteDenyNone);
  EXPECT_EQ(ErrorCode(), 0) << file.label;
  FileInstance& f = Instance(file);
  Set(file);
  for (Next(file); ErrorCode() == 0; Next(file))
    rows.push_back(f.record + "|" + f.memos[0] + "|" + f.memos[1]);
  EXPECT_EQ(ErrorCode(), 33);
  Close(file);
  return rows;
}

// What the new file must hold for `records`: the second notes padded to 5,000.
inline std::vector<std::string> Converted(const std::vector<OldRecord>& records) {
  std::vector<std::string> rows;
  for (const OldRecord& r : records) {
    std::string row(240, ' ');
    auto put = [&](size_t at, const std::string& text) { row.replace(at, text.size(), text); };
    put(0, r.user);
    put(30, r.service);
    put(60, "https://" + r.service + ".example");
    put(150, r.name);
    put(180, "pw-" + r.service);
    put(210, "pw-" + r.service);
    rows.push_back(row + "|" + Notes(r, 10000) + "|" + Notes(r, 1000) + std::string(4000, ' '));
  }
  return rows;
}

// A scratch working directory with Users and TipOfTheDay; the password file is made in
// the previous layout by MakeOldFile.
class UpgradeDirectory : public DataDirectory {
 protected:
  void SetUp() override {
    DataDirectory::SetUp();
    Remove(Passwords);
    ASSERT_EQ(ErrorCode(), 0);
  }

  // An old-layout "Kvora_P" holding `records`, closed again.
  void MakeOldFile(const std::vector<OldRecord>& records) {
    Create(PasswordsOld);
    ASSERT_EQ(ErrorCode(), 0);
    Open(PasswordsOld, kOpenReadWriteDenyNone);
    for (const OldRecord& r : records)
      AddOld(r);
    Close(PasswordsOld);
    old_bytes_ = DiskBytes(Passwords);
  }

  // Fires the progress window's timer until the window closes.
  void RunToTheEnd(Driver& d) {
    for (int tick = 0; d.Find(kProgress) != 0 && tick < 100000; ++tick) {
      ASSERT_TRUE(d.FireTimer(d.Find(kProgress)));
      ASSERT_TRUE(d.WaitIdle());
    }
  }

  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ + "/" + name); }

  std::string old_bytes_;
};

}  // namespace kv::testing
