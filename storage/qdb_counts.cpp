// Count records and their waiting changes; see qdb_counts.h.
#include "storage/qdb_counts.h"

#include <string>

#include "storage/qdb_keys.h"
#include "storage/qdb_tree.h"

namespace kv::qdb {
namespace {

// The count stored in the tree; a missing or malformed record counts 0.
std::string StoredCount(FileObject& file, const std::string& key) {
  std::string data;
  if (!TreeGet(file, key, &data) || data.size() != 8) data.assign(8, '\0');
  return data;
}

}  // namespace

void AdjustCount(FileObject& file, uint32_t table, uint8_t which, int32_t delta) {
  file.ChangeCount(CountKey(table, which), delta);
}

uint32_t CountOf(FileObject& file, uint32_t table, uint8_t which) {
  std::string key = CountKey(table, which);
  std::string data;
  uint32_t stored = TreeGet(file, key, &data) && data.size() == 8 ? GetBe32(data, 4) : 0;
  return stored + uint32_t(file.PendingCountChange(key));
}

void ResetCount(FileObject& file, uint32_t table, uint8_t which) {
  std::string key = CountKey(table, which);
  file.ForgetCountChange(key);
  TreePut(file, key, std::string(8, '\0'));
}

void FileObject::FlushCounts() {
  auto changes = std::move(count_changes_);
  count_changes_.clear();
  for (const auto& [key, delta] : changes) {
    if (delta == 0) continue;
    std::string data = StoredCount(*this, key);
    std::string updated = data.substr(0, 4);
    AppendBe32(updated, GetBe32(data, 4) + uint32_t(delta));
    TreePut(*this, key, updated);
  }
}

}  // namespace kv::qdb
