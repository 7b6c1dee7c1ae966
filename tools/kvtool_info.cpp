// kvtool info: every table of a file with its stored definition and record counts.
#include <cstdio>

#include "storage/qdb_keys.h"
#include "tools/kvtool.h"
#include "tools/stored_tables.h"

namespace kv::tool {
namespace {

// Turns a name that may be absent into a C string for printf; an absent name prints as empty text,
// so the padded %-24s column still lines up.
const char* Text(const std::optional<std::string>& text) {
  return text ? text->c_str() : "";
}

// Prints the table's data record count first, then its definition only when that definition could
// be read. A missing or malformed count is printed as such rather than as zero.
void PrintTable(qdb::FileObject& file, const StoredTable& table) {
  uint32_t records = 0;
  // The data count is stored under kind kKindData; each key's entry count is read further down
  // with the key's index as its kind.
  bool counted = StoredCount(file, table.number, qdb::kKindData, &records);
  std::printf("table %s (number %u): ", table.name.c_str(), table.number);
  if (counted)
    std::printf("%u records\n", records);
  else
    std::printf("no record count\n");
  if (!table.readable) {
    std::printf("  definition cannot be read\n");
    return;
  }
  const qdb::Definition& d = table.definition;
  std::printf("  record size %u, %zu fields, %zu keys, %zu memos (definition version %u)\n",
              d.record_size, d.fields.size(), d.keys.size(), d.memos.size(), d.version);
  for (const qdb::StoredField& f : d.fields) {
    std::printf("  field %-24s %s(%u) offset %u", Text(f.name), FieldTypeName(f.type), f.size,
                f.offset);
    if (f.elements > 1) std::printf(" x %u", f.elements);
    // Decimal places are printed only for the two packed decimal types.
    if (f.type == uint8_t(FieldType::kDecimal) || f.type == uint8_t(FieldType::kPDecimal))
      std::printf(" places %u", f.places);
    std::printf("\n");
  }
  for (size_t k = 0; k < d.keys.size(); ++k) {
    const qdb::StoredKey& key = d.keys[k];
    uint32_t entries = 0;
    // The key's position in the definition's key list is the kind its entry count is stored under.
    bool has = StoredCount(file, table.number, uint8_t(k), &entries);
    std::printf("  key   %-24s attributes %u:", Text(key.name), key.flags);
    for (size_t c = 0; c < key.components.size(); ++c) {
      auto [position, direction] = key.components[c];
      // A component is a field position and a direction. A position beyond the field list prints ?
      // instead of reading past the list, and a nonzero direction prints a leading minus;
      // components (2,0),(0,1) print as " name2, -name0".
      const char* name = position < d.fields.size() ? Text(d.fields[position].name) : "?";
      std::printf("%s %s%s", c ? "," : "", direction ? "-" : "", name);
    }
    if (has)
      std::printf("; %u entries\n", entries);
    else
      std::printf("; no entry count\n");
  }
  for (const qdb::StoredMemo& m : d.memos)
    std::printf("  memo  %-24s max %u bytes, flags %u\n", Text(m.name), m.max_size, m.flags);
}

}  // namespace

// Opens the file reading only, prints a header summary line and then every table, and closes the
// file. An open failure returns what Fail gives for its error line.
int Info(const Options& options) {
  qdb::FileObject* file = nullptr;
  if (int e = OpenDiskFile(options.path, options.owner, &file))
    return Fail(ErrorLine(options.path, e));
  // Tables are gathered first so their count can lead the summary line.
  std::vector<StoredTable> tables = Tables(*file);
  const qdb::Header& h = file->header();
  std::printf(
      "file %s: %zu table%s, last record number %u, change counter %u, root page at block %d\n",
      file->path().c_str(), tables.size(), tables.size() == 1 ? "" : "s", h.last_record,
      h.change_counter, h.root);
  for (const StoredTable& table : tables)
    PrintTable(*file, table);
  CloseDiskFile(file);
  return 0;
}

}  // namespace kv::tool
