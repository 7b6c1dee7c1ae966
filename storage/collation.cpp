// The key collation hook; see collation.h.
#include "storage/collation.h"

#include <atomic>

namespace kv {
namespace {
std::atomic<KeyCollationTransform> g_transform{nullptr};
}

void SetKeyCollationTransform(KeyCollationTransform transform) {
  g_transform = transform;
}

void ApplyKeyCollation(char* text, size_t length, bool oem) {
  if (KeyCollationTransform transform = g_transform.load()) transform(text, length, oem);
}

}  // namespace kv
