// The structural walk; see qdb_verify.h.
#include "storage/qdb_verify.h"

#include <cstdio>
#include <optional>
#include <set>
#include <vector>

namespace kv::qdb {
namespace {

// Carries state across the recursive walk: `seen` makes each block count once, `last_key` keeps
// leaf keys ascending across pages, `leaf_depth` is fixed by the first leaf reached, and `error`
// holds the first failure only.
struct Walker {
  FileObject& file;
  TreeFacts facts;
  std::set<int32_t> seen;
  std::string last_key;
  bool have_last = false;
  int leaf_depth = -1;
  std::string error;

  // Only the first failure's text is kept; later failures still answer false but leave `error` as
  // it was.
  bool Fail(const char* what, int32_t block) {
    char text[160];
    std::snprintf(text, sizeof text, "%s (block %d)", what, block);
    if (error.empty()) error = text;
    return false;
  }

  // A page of size class i takes i blocks, so its block must lie a whole number of pages past its
  // region's start: with a class-3 region starting at 100, block 106 passes and 107 fails. The
  // block enters `seen` before it is read.
  bool ReadStored(int32_t block, Page* page) {
    const Header& h = file.header();
    int size_class = h.ClassOf(block);
    if (size_class == 0) return Fail("page outside every region", block);
    if ((uint32_t(block) - h.region_start[size_class]) % size_class != 0)
      return Fail("page not on a slot of its region", block);
    if (!seen.insert(block).second) return Fail("page reached twice", block);
    std::vector<uint8_t> stored(size_t(size_class) * kBlockSize);
    size_t got = 0;
    if (file.ReadBlocks(file.StoredOffset(block), stored.data(), stored.size(), &got) != 0 ||
        got != stored.size())
      return Fail("page cannot be read", block);
    // The stored page starts with its own home offset (little-endian, 4 bytes), then its stored
    // size at byte 4 and its uncoded size at byte 8.
    if (GetLe32(stored.data()) != BlockOffset(block)) return Fail("wrong home offset", block);
    if (RoundUpToBlock(GetLe16(stored.data() + 4)) != stored.size())
      return Fail("stored size does not match the region", block);
    DecodePage(stored.data(), stored.size(), page);
    page->block = block;
    if (GetLe16(stored.data() + 8) != page->uncoded) return Fail("wrong uncoded size", block);
    std::vector<uint8_t> again;
    // Encoding the decoded page again must give back the stored bytes exactly; any other padding
    // or compression fails.
    EncodePage(*page, uint32_t(BlockOffset(block)), &again);
    if (again != stored) return Fail("page not stored in its canonical form", block);
    return true;
  }

  // `low`: the page's separator (none for the root and first children); `high`: the
  // next separator of the parent.
  bool Walk(int32_t block, int depth, int expected_level, const std::string* low,
            const std::string* high) {
    Page page;
    if (!ReadStored(block, &page)) return false;
    ++facts.pages;
    // The root is walked with -1, so only children get the level check.
    if (expected_level >= 0 && page.level != expected_level)
      return Fail("child not one level below its parent", block);
    if (page.Count() == 0 && depth > 0) return Fail("empty page below the root", block);
    if (page.uncoded > kMaxUncodedSize) return Fail("page over the split limit", block);
    for (size_t i = 0; i < page.Count(); ++i) {
      std::string_view key = page.Key(i);
      // Keys must rise strictly, so a duplicate key fails too.
      if (i > 0 && !(page.Key(i - 1) < key)) return Fail("keys out of order in a page", block);
      if (low && key < *low) return Fail("key below its separator", block);
      if (high && !(key < *high)) return Fail("key not below the next separator", block);
      if (!page.IsLeaf() && page.Data(i).size() != 0) return Fail("separator with data", block);
    }
    if (page.IsLeaf()) {
      // With leaves directly under the root, depth is 1 and `levels` becomes 2.
      if (leaf_depth < 0) leaf_depth = depth;
      if (leaf_depth != depth) return Fail("leaves at different depths", block);
      facts.levels = depth + 1;
      for (size_t i = 0; i < page.Count(); ++i) {
        std::string_view key = page.Key(i);
        // Children are walked left to right, so leaves arrive in key order and `last_key` compares
        // across page boundaries.
        if (have_last && !(last_key < key)) return Fail("keys out of order across pages", block);
        last_key.assign(key);
        have_last = true;
        ++facts.records;
      }
      return true;
    }
    for (size_t i = 0; i < page.Count(); ++i) {
      std::string separator(page.Key(i));
      std::optional<std::string> next;
      if (i + 1 < page.Count()) next = std::string(page.Key(i + 1));
      // The first child takes the parent's own lower bound; every child's upper bound is the next
      // separator, or the parent's own upper bound for the last child.
      const std::string* child_high = next ? &*next : high;
      if (!Walk(page.slots[i].child, depth + 1, page.level - 1, i == 0 ? low : &separator,
                child_high))
        return false;
    }
    return true;
  }
};

}  // namespace

std::string VerifyFile(FileObject& file, TreeFacts* facts) {
  // The walk reads stored blocks, so changes held only in memory would not be seen.
  if (file.Dirty()) return "uncommitted changes";
  const Header& h = file.header();
  uint32_t previous_end = 0;
  for (int i = 1; i < kRegionCount; ++i) {
    if (h.region_start[i] > h.region_end[i] || (h.region_end[i] - h.region_start[i]) % i != 0)
      return "region " + std::to_string(i) + " is not a whole number of pages";
    if (h.region_start[i] < previous_end)
      return "region " + std::to_string(i) + " overlaps the one before";
    previous_end = h.region_end[i];
  }
  Walker walker{file, {}, {}, {}, false, -1, {}};
  // The region upkeep checks below need `seen` to hold every reached page, so they run only after
  // a walk without error.
  if (!h.Empty()) walker.Walk(h.root, 0, -1, nullptr, nullptr);
  if (!walker.error.empty()) return walker.error;
  // Region upkeep ran: no region ends in a free slot, an empty region or one of a single
  // page sits at the end of the region before it, and no longer region leaves a gap
  // that would hold one of its pages.
  previous_end = 0;
  for (int i = 1; i < kRegionCount; ++i) {
    uint32_t start = h.region_start[i], end = h.region_end[i];
    std::string region = "region " + std::to_string(i);
    // The first page at `start` and the last one at `end - i` must both have been reached.
    if (start < end && (!walker.seen.count(int32_t(start)) || !walker.seen.count(int32_t(end - i))))
      return region + " starts or ends with a free slot";
    if (end - start <= uint32_t(i) && start != previous_end) return region + " not moved down";
    // The first loop ensures start >= previous_end, so this cannot wrap. With previous_end 40 and
    // class 2, a start of 41 passes and 42 fails.
    if (start - previous_end >= uint32_t(i)) return region + " leaves a gap";
    previous_end = end;
  }
  // `facts` is written only for a sound file.
  if (facts) *facts = walker.facts;
  return {};
}

}  // namespace kv::qdb
