// A test fixture that puts the storage engine on an in-memory file system.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "storage/file_instance.h"
#include "storage/memory_os.h"
#include "storage/os_file.h"
#include "storage/qdb_table.h"

namespace kv::testing {

class MemoryStorage : public ::testing::Test {
 protected:
  void SetUp() override { SetOs(&os); }
  void TearDown() override {
    for (FileInstance* f : opened)
      if (qdb::IsOpen(*f)) (void)qdb::Close(*f);
    SetOs(nullptr);
  }
  // A fresh instance (not the thread's shared one) of a copy of `declaration` that lives
  // as long as the test; closed at the end of the test.
  FileInstance& Fresh(const FileDeclaration& declaration) {
    declarations.push_back(declaration);
    instances.push_back(std::make_unique<FileInstance>(declarations.back()));
    opened.push_back(instances.back().get());
    return *instances.back();
  }
  std::string& Disk(const std::string& path) { return os.Contents(path); }

  MemoryOs os;
  std::deque<FileDeclaration> declarations;
  std::vector<std::unique_ptr<FileInstance>> instances;
  std::vector<FileInstance*> opened;
};

}  // namespace kv::testing
