// Count records and their waiting changes; see qdb_counts.h.
#include "storage/qdb_counts.h"

#include <string>

#include "storage/qdb_keys.h"
#include "storage/qdb_tree.h"

namespace kv::qdb {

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
    // The count record changes in place in its leaf, found once; a missing or malformed
    // one (counting 0) is written anew.
    size_t slot = 0;
    Page* leaf = TreeFind(*this, key, &slot);
    if (leaf && leaf->Data(slot).size() != 8) leaf = nullptr;
    std::string data = leaf ? std::string(leaf->Data(slot)) : std::string(8, '\0');
    std::string updated = data.substr(0, 4);
    AppendBe32(updated, GetBe32(data, 4) + uint32_t(delta));
    if (leaf) {
      leaf->ReplaceData(slot, updated);
      MarkDirty(*leaf);
    } else {
      TreePut(*this, key, updated);
    }
  }
}

}  // namespace kv::qdb
