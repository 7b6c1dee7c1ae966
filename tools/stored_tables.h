// The tables of a data file as stored: their names and numbers (table-name records),
// their definitions and their count records, read straight from the tree, and a
// declaration made from a stored definition (so that key entries can be computed for a
// file whose program is not at hand).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "storage/declarations.h"
#include "storage/qdb_definition.h"
#include "storage/qdb_file.h"

namespace kv::tool {

// Opens a disk file for reading (named as OPEN names files: ".QDB" added when the name
// has no extension, found whatever its case) and starts one reading operation on it, so
// that no other program writes while kvtool reads; 0 or a file error code.
[[nodiscard]] int OpenDiskFile(std::string_view path, std::string_view owner,
                               qdb::FileObject** file);
// Ends the reading operation and closes the file.
void CloseDiskFile(qdb::FileObject* file);

struct StoredTable {
  std::string name;
  uint32_t number = 0;
  bool readable = false;  // the definition stream reads back
  qdb::Definition definition;
};

std::vector<StoredTable> Tables(qdb::FileObject& file);
// The value of a count record (`which`: kKindData or a key number); false when missing.
bool StoredCount(qdb::FileObject& file, uint32_t table, uint8_t which, uint32_t* count);

// A declaration with a stored layout; it owns the texts and arrays it points at.
class DeclarationFromDefinition {
 public:
  explicit DeclarationFromDefinition(const qdb::Definition& definition);
  DeclarationFromDefinition(const DeclarationFromDefinition&) = delete;
  DeclarationFromDefinition& operator=(const DeclarationFromDefinition&) = delete;
  const FileDeclaration& declaration() const { return declaration_; }

 private:
  std::deque<std::string> names_;
  std::vector<FieldDeclaration> fields_;
  std::deque<std::vector<int32_t>> components_;
  std::vector<KeyDeclaration> keys_;
  std::vector<MemoDeclaration> memos_;
  FileDeclaration declaration_{};
};

// A field type's name as kvtool prints it ("STRING", "DECIMAL", ...).
const char* FieldTypeName(uint8_t type);

}  // namespace kv::tool
