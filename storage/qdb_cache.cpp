// The page cache of a file object and its memory budget.
//
// Pages live in a hash table keyed by block number; its nodes never move, so a page keeps
// its address while the commit gives it another block number (Rekey). Each page counts
// the memory of its decoded records and slots (`charged`): counted again when it is read,
// when an operation that changed it ends, and when a commit begins. After every
// operation (EndOperation), when the count is over the budget, clean pages are dropped
// until it is three quarters of the budget again (so that the next operations do not
// each drop a few): leaves before inner pages (every search passes through the inner
// ones), and among those the least recently used first. Changed pages are never dropped:
// they leave the cache's count only when committed (then clean) or forgotten.
#include <algorithm>
#include <atomic>
#include <cassert>
#include <vector>

#include "storage/qdb_file.h"

namespace kv::qdb {
namespace {

constexpr size_t kDefaultBudget = 8u << 20;
std::atomic<size_t> g_budget{kDefaultBudget};

// Hash-table node and bookkeeping beside the page's own buffers.
constexpr size_t kNodeOverhead = sizeof(Page) + 32;

size_t MemoryOf(const Page& page) {
  return kNodeOverhead + page.bytes.capacity() + page.slots.capacity() * sizeof(PageSlot);
}

}  // namespace

void FileObject::SetPageCacheBudget(size_t bytes) {
  g_budget = bytes;
}

size_t FileObject::PageCacheBudget() {
  return g_budget;
}

Page* FileObject::Find(int32_t block) {
  RecentPage& recent = recent_[uint32_t(block) % kRecentPages];
  if (recent.page && recent.block == block) return recent.page;
  auto it = cache_.find(block);
  if (it == cache_.end()) return nullptr;
  recent = {block, &it->second};
  return recent.page;
}

void FileObject::ForgetRecent(int32_t block) {
  RecentPage& recent = recent_[uint32_t(block) % kRecentPages];
  if (recent.block == block) recent = {};
}

Page& FileObject::Insert(int32_t block) {
  Page& page = cache_[block];
  page.block = block;
  page.used = ++use_clock_;
  Charge(page);
  return page;
}

void FileObject::Erase(int32_t block) {
  auto it = cache_.find(block);
  if (it != cache_.end()) {
    ++tree_version_;  // a finger may point at it
    cached_bytes_ -= it->second.charged;
    ForgetRecent(block);
    cache_.erase(it);
  }
  dirty_.erase(block);
}

void FileObject::Rekey(Page& page, int32_t block) {
  ++tree_version_;
  int32_t old = page.block;
  // A commit places pages only in blocks that are free in this program's state. A page
  // still cached under such a block is one that another program's commit freed (it
  // wrote only the pages it kept, so seeing that commit dropped only those): it goes, or
  // the insert below would keep it and lose the page placed there.
  if (Page* stale = Find(block)) {
    assert(!stale->dirty);
    Erase(block);
  }
  ForgetRecent(old);
  auto node = cache_.extract(old);
  assert(!node.empty() && &node.mapped() == &page);
  node.key() = block;
  page.block = block;
  [[maybe_unused]] auto placed = cache_.insert(std::move(node));
  assert(placed.inserted);
  if (dirty_.erase(old)) dirty_.insert(block);
}

void FileObject::DropCache() {
  recent_.fill({});
  ++tree_version_;
  cache_.clear();
  cached_bytes_ = 0;
  touched_.clear();
}

void FileObject::Charge(Page& page) {
  size_t now = MemoryOf(page);
  cached_bytes_ += now - page.charged;
  page.charged = now;
}

void FileObject::ChargeTouched() {
  for (int32_t block : touched_) {
    if (Page* page = Find(block)) Charge(*page);
  }
  touched_.clear();
}

void FileObject::ChargeChanged() {
  for (int32_t block : dirty_) {
    if (Page* page = Find(block)) Charge(*page);
  }
  touched_.clear();
}

void FileObject::EvictOverBudget() {
  size_t budget = g_budget;
  // While a transaction's changed pages keep the cache over its budget, the next pass
  // waits until the cache has grown by another quarter of the budget or of itself,
  // whichever is more: each pass looks at every page, so a transaction that changes many
  // pages makes few passes.
  if (dirty_.empty()) next_eviction_ = 0;
  if (cached_bytes_ <= std::max(budget, next_eviction_)) return;
  struct Candidate {
    bool inner;
    uint64_t used;
    int32_t block;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(cache_.size());
  for (const auto& [block, page] : cache_) {
    if (!page.dirty && block != header_.root)
      candidates.push_back({!page.IsLeaf(), page.used, block});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.inner != b.inner ? b.inner : a.used < b.used;
  });
  size_t target = budget - budget / 4;
  for (const Candidate& c : candidates) {
    if (cached_bytes_ <= target) break;
    Erase(c.block);
  }
  next_eviction_ = cached_bytes_ + std::max(budget, cached_bytes_) / 4;
}

}  // namespace kv::qdb
