// The file header codec and the internal-error path; layout in qdb_format.h.
#include "storage/qdb_format.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/errors.h"

namespace kv::qdb {

void InternalError(int line) {
  char text[64];
  std::snprintf(text, sizeof text, "Internal error : qdbbt line %d", line);
  FatalMessage(text);
}

// Negative block numbers, which pages made in memory carry until a commit places them, belong to
// no region and get class 0. Region 0 is never searched, so 0 also means no region holds the
// block. For example, with region 2 spanning blocks 10 to 20, block 14 gives 2.
int Header::ClassOf(int32_t block) const {
  if (block < 0) return 0;
  for (int i = 1; i < kRegionCount; ++i) {
    if (uint32_t(block) >= region_start[i] && uint32_t(block) < region_end[i]) return i;
  }
  return 0;
}

bool Header::Empty() const {
  if (change_counter == 0) return true;
  // A negative root is a page made in memory, so the file is not empty even when every region on
  // disk is empty.
  if (root < 0) return false;
  // Every tree operation asks: the small classes, where a used region is found soonest,
  // are looked at first.
  for (int i = 1; i < kRegionCount; ++i) {
    if (region_end[i] > region_start[i]) return false;
  }
  return true;
}

// HeaderFault requires each region to start at or after the previous region's end, so the highest
// non-empty class also has the largest end.
uint32_t Header::UsedEndBlock() const {
  for (int i = kRegionCount - 1; i >= 1; --i) {
    if (region_end[i] > region_start[i]) return region_end[i];
  }
  return 0;
}

void EncodeHeader(const Header& header, uint8_t* out) {
  // Zeroing first leaves the reserved fields at offsets 0 and 18 at 0, as HeaderFault requires.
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

std::string HeaderFault(const uint8_t* bytes, uint64_t file_size) {
  Header h;
  // The magic is checked first, so a header without it reports only that fault.
  if (!DecodeHeader(bytes, &h)) return "the header has no magic";
  if (GetLe32(bytes) != 0 || GetLe16(bytes + 18) != 0) return "a reserved header field is not 0";
  if (GetLe16(bytes + 4) != kHeaderSize) return "the header size is not 512";
  if (h.commit_start != h.commit_end &&
      (h.commit_start > h.commit_end || h.commit_end > file_size || h.commit_start < kHeaderSize ||
       h.commit_start % kBlockSize != 0))
    return "the commit area lies outside the file";
  uint32_t previous_end = 0;
  for (int i = 0; i < kRegionCount; ++i) {
    uint32_t start = h.region_start[i], end = h.region_end[i];
    // Region 0 must be empty, and region i must be whole pages of i blocks: for class 3, blocks 30
    // to 39 hold three pages, while 30 to 40 is a fault.
    if (i == 0 ? start != end : start > end || (end - start) % uint32_t(i) != 0)
      return "region " + std::to_string(i) + " is not a whole number of pages";
    if (i > 0 && start < previous_end)
      return "region " + std::to_string(i) + " overlaps the one before";
    if (i > 0) previous_end = end;
  }
  // Block b ends at b * 256 + 512, so a used end of 4 needs a file of at least 1536 bytes.
  if (h.UsedEndBlock() != 0 && uint64_t(h.UsedEndBlock()) * kBlockSize + kHeaderSize > file_size)
    return "the regions reach past the end of the file";
  if (h.change_counter == 0 && (h.UsedEndBlock() != 0 || h.root != 0 || h.last_record != 0))
    return "the change counter is 0 in a file that holds pages";
  if (!h.Empty()) {
    int size_class = h.ClassOf(h.root);
    // With region 2 starting at block 10, root 12 begins a page but root 13 does not. A negative
    // root gets class 0 from ClassOf and is reported here.
    if (size_class == 0 || (uint32_t(h.root) - h.region_start[size_class]) % size_class != 0)
      return "the root is not a page of its region";
  }
  return {};
}

bool DecodeHeader(const uint8_t* bytes, Header* header) {
  // Only the magic is checked, and on failure `*header` is left untouched.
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
