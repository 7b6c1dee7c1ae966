// Tables as stored; see stored_tables.h.
#include "tools/stored_tables.h"

#include "storage/qdb_keys.h"
#include "storage/qdb_names.h"
#include "storage/qdb_tree.h"

namespace kv::tool {

// Resolves the name, acquires the file for reading under the owner, then begins an operation. When
// beginning fails, the acquired file is released, so on a nonzero result nothing stays acquired.
// CloseDiskFile undoes both steps in reverse order.
int OpenDiskFile(std::string_view path, std::string_view owner, qdb::FileObject** file) {
  qdb::ResolvedName name;
  if (int e = qdb::ResolveName(path, &name)) return e;
  if (int e = qdb::FileObject::Acquire(name, qdb::FileObject::Access::kRead, owner, file)) return e;
  if (int e = (*file)->BeginOperation(false)) {
    (*file)->Release();
    return e;
  }
  return 0;
}

void CloseDiskFile(qdb::FileObject* file) {
  (void)file->EndOperation();
  file->Release();
}

// Each table-name key is a kind byte followed by the name. Seeking after the previous key and
// stopping at the first key of another kind visits every name in key order. The data is the table
// number as four big-endian bytes; any other size gives number 0.
std::vector<StoredTable> Tables(qdb::FileObject& file) {
  std::vector<StoredTable> tables;
  std::string key(1, char(qdb::kKindTableName)), data;
  while (qdb::TreeSeek(file, key, qdb::Seek::kAfter, &key, &data) &&
         uint8_t(key[0]) == qdb::kKindTableName) {
    StoredTable table;
    table.name = key.substr(1);
    table.number = data.size() == 4 ? qdb::GetBe32(data) : 0;
    // A definition may span several entries under one prefix; their data is joined in key order
    // before it is read. A failed read marks the table unreadable but keeps it in the list.
    std::string prefix = qdb::TablePrefix(table.number, qdb::kKindDefinition);
    std::string chunk_key = prefix, chunk, stream;
    while (qdb::TreeSeek(file, chunk_key, qdb::Seek::kAfter, &chunk_key, &chunk) &&
           chunk_key.compare(0, prefix.size(), prefix) == 0)
      stream += chunk;
    table.readable = qdb::ReadDefinition(stream, &table.definition);
    tables.push_back(std::move(table));
  }
  return tables;
}

bool StoredCount(qdb::FileObject& file, uint32_t table, uint8_t which, uint32_t* count) {
  std::string data;
  // A count entry holds eight bytes, the count in the last four, big-endian. A missing entry or
  // any other size gives false and leaves *count unchanged.
  if (!qdb::TreeGet(file, qdb::CountKey(table, which), &data) || data.size() != 8) return false;
  *count = qdb::GetBe32(data, 4);
  return true;
}

// Builds a declaration from member storage, with names kept in names_ and each key given its own
// component list. A component becomes a signed one-based position, negative when descending:
// position 0 with its direction set becomes -1. A zero element count is taken as 1.
DeclarationFromDefinition::DeclarationFromDefinition(const qdb::Definition& d) {
  auto keep = [this](const std::optional<std::string>& text) -> std::string_view {
    return names_.emplace_back(text.value_or(""));
  };
  for (const qdb::StoredField& f : d.fields)
    fields_.push_back(
        {keep(f.name), FieldType(f.type), f.offset, f.size, f.elements ? f.elements : 1, f.places});
  for (const qdb::StoredKey& k : d.keys) {
    std::vector<int32_t>& components = components_.emplace_back();
    for (auto [position, direction] : k.components)
      components.push_back(direction ? -int32_t(position + 1) : int32_t(position + 1));
    keys_.push_back({keep(k.name), k.flags, components});
  }
  for (const qdb::StoredMemo& m : d.memos)
    memos_.push_back({keep(m.name), uint8_t(m.flags), m.max_size});
  declaration_.label = "stored";
  declaration_.record_size = d.record_size;
  declaration_.fields = fields_;
  declaration_.keys = keys_;
  declaration_.memos = memos_;
}

// Maps a stored type byte to its printed name; a byte that matches no type gives UNKNOWN.
const char* FieldTypeName(uint8_t type) {
  switch (FieldType(type)) {
    case FieldType::kByte:
      return "BYTE";
    case FieldType::kShort:
      return "SHORT";
    case FieldType::kUShort:
      return "USHORT";
    case FieldType::kDate:
      return "DATE";
    case FieldType::kTime:
      return "TIME";
    case FieldType::kLong:
      return "LONG";
    case FieldType::kULong:
      return "ULONG";
    case FieldType::kSReal:
      return "SREAL";
    case FieldType::kReal:
      return "REAL";
    case FieldType::kDecimal:
      return "DECIMAL";
    case FieldType::kPDecimal:
      return "PDECIMAL";
    case FieldType::kString:
      return "STRING";
    case FieldType::kCString:
      return "CSTRING";
    case FieldType::kPString:
      return "PSTRING";
    case FieldType::kGroup:
      return "GROUP";
    default:
      return "UNKNOWN";
  }
}

}  // namespace kv::tool
