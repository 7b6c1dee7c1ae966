// A fixture for view tests: an in-memory file system with the Passwords file open, its
// fields (and those of Users) bound, and helpers to add and read records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/bindings.h"
#include "runtime/errors.h"
#include "runtime/string_compare.h"
#include "storage/collation.h"
#include "storage/file_access.h"
#include "storage/file_instance.h"
#include "storage/memory_os.h"
#include "storage/os_file.h"
#include "views/field_bindings.h"
#include "views/view.h"

namespace kv::testing {

class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOs(&os);
    SetKeyCollationTransform(&KeyCollation);
    Clear();
    Create(Passwords);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    Open(Passwords, kOpenReadWriteDenyNone);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
    PushScope();
    BindFields(Passwords);
    BindFields(Users);
  }
  void TearDown() override {
    PopScope();
    if (HasDriverObject(Passwords)) Close(Passwords);
    SetKeyCollationTransform(nullptr);
    SetOs(nullptr);
  }
  static std::string Trimmed(std::string_view v) {
    return std::string(v.substr(0, v.find_last_not_of(' ') + 1));
  }
  void AddPassword(std::string_view user, std::string_view service, std::string_view name,
                   std::string_view password = "pw") {
    FileInstance& p = Instance(Passwords);
    ClearRecord(p);
    SetStringField(p, passwords_field::kUser, user);
    SetStringField(p, passwords_field::kService, service);
    SetStringField(p, passwords_field::kName, name);
    SetStringField(p, passwords_field::kPassword, password);
    Add(Passwords);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  }
  std::string Field(int field) { return Trimmed(FieldBytes(Instance(Passwords), field)); }
  // The services read with NEXT until it fails; the failure must be 33.
  std::vector<std::string> Services(const View& view) {
    std::vector<std::string> out;
    for (Next(view.Declaration()); ErrorCode() == 0; Next(view.Declaration()))
      out.push_back(Field(passwords_field::kService));
    EXPECT_EQ(ErrorCode(), 33) << ErrorText();
    return out;
  }

  MemoryOs os;
};

}  // namespace kv::testing
