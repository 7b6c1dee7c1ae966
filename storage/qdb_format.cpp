// The file header codec and the internal-error path; layout in qdb_format.h.
#include "storage/qdb_format.h"

#include <cstdio>
#include <cstring>

#include "runtime/errors.h"

namespace kv::qdb {

void InternalError(int line) {
  char text[64];
  std::snprintf(text, sizeof text, "Internal error : qdbbt line %d", line);
  FatalMessage(text);
}

int Header::ClassOf(int32_t block) const {
  if (block < 0) return 0;
  for (int i = 1; i < kRegionCount; ++i) {
    if (uint32_t(block) >= region_start[i] && uint32_t(block) < region_end[i]) return i;
  }
  return 0;
}

uint32_t Header::UsedEndBlock() const {
  for (int i = kRegionCount - 1; i >= 1; --i) {
    if (region_end[i] > region_start[i]) return region_end[i];
  }
  return 0;
}

void EncodeHeader(const Header& header, uint8_t* out) {
  std::memset(out, 0, kHeaderSize);
  PutLe16(out + 4, uint16_t(kHeaderSize));
  PutLe32(out + 6, header.commit_start);
  PutLe32(out + 10, header.commit_end);
  std::memcpy(out + 14, kMagic, 4);
  PutLe32(out + 20, header.last_record);
  PutLe32(out + 24, header.change_counter);
  PutLe32(out + 28, uint32_t(header.root));
  for (int i = 0; i < kRegionCount; ++i) {
    PutLe32(out + 32 + 4 * i, header.region_start[i]);
    PutLe32(out + 272 + 4 * i, header.region_end[i]);
  }
}

bool DecodeHeader(const uint8_t* bytes, Header* header) {
  if (std::memcmp(bytes + 14, kMagic, 4) != 0) return false;
  header->commit_start = GetLe32(bytes + 6);
  header->commit_end = GetLe32(bytes + 10);
  header->last_record = GetLe32(bytes + 20);
  header->change_counter = GetLe32(bytes + 24);
  header->root = int32_t(GetLe32(bytes + 28));
  for (int i = 0; i < kRegionCount; ++i) {
    header->region_start[i] = GetLe32(bytes + 32 + 4 * i);
    header->region_end[i] = GetLe32(bytes + 272 + 4 * i);
  }
  return true;
}

}  // namespace kv::qdb
