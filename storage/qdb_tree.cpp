// B-tree search, insert with splits, and delete; see qdb_tree.h.
#include "storage/qdb_tree.h"

#include <cassert>
#include <vector>

namespace kv::qdb {
namespace {

struct Sibling {
  std::string separator;
  int32_t block;
};
using Siblings = std::vector<Sibling>;

// One step down: the child in `slot` of an inner page. A child that is not exactly one
// level down is damage (a link back up would make the descent go round for ever): the
// file notes it and the step answers nullptr.
Page* Child(FileObject& file, const Page& parent, size_t slot) {
  if (slot >= parent.Count()) {
    file.NoteDamage();
    return nullptr;
  }
  Page& child = file.Load(parent.slots[slot].child);
  if (child.level + 1 != parent.level) {
    file.NoteDamage();
    return nullptr;
  }
  return &child;
}

void AddSeparators(FileObject& file, Page& page, const Siblings& siblings) {
  for (const Sibling& s : siblings)
    page.Insert(page.LowerBound(s.separator), s.separator, {}, s.block);
  if (!siblings.empty()) file.MarkDirty(page);
}

// Splits a page that is not the root until every piece fits; returns the separators of
// the new pages, in key order.
Siblings SplitIfNeeded(FileObject& file, Page& page) {
  if (!page.NeedsSplit()) return {};
  size_t n = page.Count();
  if (n < 2) InternalError(kLineCannotSplit);
  Page& upper = file.NewPage(page.level);
  size_t middle = n / 2;
  bool middle_goes_down = middle < n - middle - 1;
  page.MoveTail(middle_goes_down ? middle + 1 : middle, &upper);
  file.MarkDirty(page);
  Sibling own{std::string(upper.Key(0)), upper.block};
  Siblings out = SplitIfNeeded(file, page);
  out.push_back(std::move(own));
  Siblings more = SplitIfNeeded(file, upper);
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

// With `same_stays_clean`, a record put back as it was leaves its page clean.
Siblings InsertInto(FileObject& file, Page& page, std::string_view key, std::string_view data,
                    bool is_root, bool same_stays_clean) {
  if (page.IsLeaf()) {
    size_t at = page.LowerBound(key);
    bool found = at < page.Count() && page.Key(at) == key;
    if (found && same_stays_clean && page.Data(at) == data) return {};
    // A record that keeps its length (a count, a record buffer) changes in place.
    if (found && page.Data(at).size() == data.size()) {
      page.ReplaceData(at, data);
    } else {
      if (found) page.Erase(at);
      page.Insert(at, key, data);
    }
    file.MarkDirty(page);
  } else {
    size_t slot = page.Route(key);
    int32_t child_block = page.slots[slot].child;
    if (slot == 0 && key < page.Key(0)) {
      // A key below every separator goes to the first child, whose separator comes down
      // to it: separators stay lower bounds, so a later split cannot repeat one.
      page.Erase(0);
      page.Insert(0, key, {}, child_block);
      file.MarkDirty(page);
    }
    Page* child = Child(file, page, slot);
    if (!child) return {};
    AddSeparators(file, page, InsertInto(file, *child, key, data, false, same_stays_clean));
  }
  return is_root ? Siblings{} : SplitIfNeeded(file, page);
}

// Erases `key` below `page`; true when a record went.
bool EraseFrom(FileObject& file, Page& page, std::string_view key) {
  if (page.IsLeaf()) {
    size_t at = page.LowerBound(key);
    if (at == page.Count() || page.Key(at) != key) return false;
    page.Erase(at);
    file.MarkDirty(page);
    return true;
  }
  size_t slot = page.Route(key);
  Page* found = Child(file, page, slot);
  if (!found) return false;
  Page& child = *found;
  if (!EraseFrom(file, child, key)) return false;
  if (child.Count() == 0) {
    file.FreePage(child);
    page.Erase(slot);
    file.MarkDirty(page);
  }
  return true;
}

struct PathStep {
  Page* page;
  size_t slot;
};

// The first (or last) leaf below `page`; nullptr when the tree is damaged on the way.
Page* Leftmost(FileObject& file, Page* page, std::vector<PathStep>& path, bool last) {
  while (page && !page->IsLeaf()) {
    size_t slot = last && page->Count() > 0 ? page->Count() - 1 : 0;
    path.push_back({page, slot});
    page = Child(file, *page, slot);
  }
  return page;
}

// A sound tree answers a seek with a key on the asked side of `key`; anything else is
// damage, and answering it would let the caller's loop step on the spot for ever.
bool MovesOn(std::string_view key, std::string_view found, Seek how) {
  switch (how) {
    case Seek::kAtOrAfter:
      return found >= key;
    case Seek::kAfter:
      return found > key;
    case Seek::kAtOrBefore:
      return found <= key;
    case Seek::kBefore:
      return found < key;
  }
  return false;
}

// A leaf that a recent search ended in and whose records reach from below `key` to
// above it (or to it): every descent for `key` ends there, since a child's records are
// never below its separator and always below the next one.
Page* FingerLeaf(FileObject& file, std::string_view key) {
  for (const FileObject::Finger& finger : file.fingers()) {
    if (finger.version != file.tree_version()) continue;
    Page& leaf = *finger.leaf;
    if (leaf.Count() == 0 || key < leaf.Key(0) || key > leaf.Key(leaf.Count() - 1)) continue;
    file.Touch(leaf);
    return &leaf;
  }
  return nullptr;
}

// Notes the leaf a descent ended in as the most recent finger.
void NoteFinger(FileObject& file, Page* leaf) {
  auto& fingers = file.fingers();
  size_t at = 0;
  while (at + 1 < fingers.size() && fingers[at].leaf != leaf)
    ++at;
  for (; at > 0; --at)
    fingers[at] = fingers[at - 1];
  fingers[0] = {leaf, file.tree_version()};
}

// The index of the record nearest `key` in the given direction within `page`; outside
// 0 .. Count() - 1 when it lies in a neighbouring leaf.
long NearestIndex(const Page& page, std::string_view key, Seek how) {
  size_t at = page.LowerBound(key);
  bool exact = at < page.Count() && page.Key(at) == key;
  if (how == Seek::kAtOrAfter || how == Seek::kAfter)
    return long(at) + (how == Seek::kAfter && exact ? 1 : 0);
  return long(at) - 1 + (how == Seek::kAtOrBefore && exact ? 1 : 0);
}

// Answers a seek from the record at `index` of `page`.
bool Found(FileObject& file, const Page& page, size_t index, std::string_view key, Seek how,
           std::string* found_key, std::string* data) {
  if (!MovesOn(key, page.Key(index), how)) {
    file.NoteDamage();
    return false;
  }
  if (found_key) found_key->assign(page.Key(index));
  if (data) data->assign(page.Data(index));
  return true;
}

}  // namespace

bool TreeSeek(FileObject& file, std::string_view key, Seek how, std::string* found_key,
              std::string* data) {
  // A sequential read finds its next record in the leaf of the last one.
  if (Page* leaf = FingerLeaf(file, key)) {
    long index = NearestIndex(*leaf, key, how);
    if (index >= 0 && index < long(leaf->Count()))
      return Found(file, *leaf, size_t(index), key, how, found_key, data);
  }
  std::vector<PathStep> path;
  Page* page = &file.Root();
  while (!page->IsLeaf()) {
    if (page->Count() == 0) return false;
    size_t slot = page->Route(key);
    path.push_back({page, slot});
    if (!(page = Child(file, *page, slot))) return false;
  }
  bool forward = how == Seek::kAtOrAfter || how == Seek::kAfter;
  long index = NearestIndex(*page, key, how);

  if (index < 0 || index >= long(page->Count())) {
    // Step to the neighbouring leaf through the path.
    while (!path.empty()) {
      PathStep& step = path.back();
      if (forward ? step.slot + 1 < step.page->Count() : step.slot > 0) break;
      path.pop_back();
    }
    if (path.empty()) return false;
    PathStep& step = path.back();
    step.slot = forward ? step.slot + 1 : step.slot - 1;
    page = Leftmost(file, Child(file, *step.page, step.slot), path, !forward);
    if (!page) return false;
    if (page->Count() == 0) {
      file.NoteDamage();  // only the root may be an empty page
      return false;
    }
    index = forward ? 0 : long(page->Count()) - 1;
  }
  NoteFinger(file, page);
  return Found(file, *page, size_t(index), key, how, found_key, data);
}

Page* TreeFind(FileObject& file, std::string_view key, size_t* slot) {
  if (file.header().Empty()) return nullptr;
  Page* page = FingerLeaf(file, key);
  if (!page) {
    page = &file.Root();
    while (!page->IsLeaf()) {
      if (page->Count() == 0) return nullptr;
      if (!(page = Child(file, *page, page->Route(key)))) return nullptr;
    }
    NoteFinger(file, page);
  }
  size_t at = page->LowerBound(key);
  if (at == page->Count() || page->Key(at) != key) return nullptr;
  *slot = at;
  return page;
}

bool TreeGet(FileObject& file, std::string_view key, std::string* data) {
  size_t at = 0;
  Page* page = TreeFind(file, key, &at);
  if (!page) return false;
  if (data) data->assign(page->Data(at));
  return true;
}

namespace {

void Put(FileObject& file, std::string_view key, std::string_view data, bool same_stays_clean) {
  if (!file.writable()) InternalError(kLineReadOnlyWrite);
  if (key.size() + data.size() >= kMaxUncodedSize) InternalError(kLineRecordTooLong);
  Page& root = file.Root();
  if (!root.IsLeaf() && root.Count() == 0) root.level = 0;
  InsertInto(file, root, key, data, true, same_stays_clean);
  while (root.NeedsSplit()) {
    if (root.Count() < 2) InternalError(kLineCannotSplit);
    Page& moved = file.NewPage(root.level);
    root.MoveTail(0, &moved);
    root.level++;
    root.Insert(0, moved.Key(0), {}, moved.block);
    file.MarkDirty(root);
    AddSeparators(file, root, SplitIfNeeded(file, moved));
  }
  file.TreeChanged();  // pages change after they are marked (a split fills its new page)
}

}  // namespace

void TreePut(FileObject& file, std::string_view key, std::string_view data) {
  Put(file, key, data, false);
}

void TreeUpdate(FileObject& file, std::string_view key, std::string_view data) {
  Put(file, key, data, true);
}

bool TreeErase(FileObject& file, std::string_view key) {
  if (file.header().Empty()) return false;
  Page& root = file.Root();
  if (!root.IsLeaf() && root.Count() == 0) return false;
  if (!EraseFrom(file, root, key)) return false;
  if (!root.IsLeaf() && root.Count() == 0) root.level = 0;
  file.TreeChanged();
  return true;
}

Page* TreeParentOf(FileObject& file, const Page& page, size_t* slot) {
  if (page.block == file.header().root) return nullptr;
  assert(page.Count() > 0);
  std::string_view key = page.Key(0);
  Page* parent = &file.Load(file.header().root);
  while (parent->level > page.level + 1) {
    Page& child = file.Load(parent->slots[parent->Route(key)].child);
    if (child.level + 1 != parent->level) InternalError(kLinePageOutOfPlace);
    parent = &child;
  }
  size_t at = parent->Route(key);
  if (parent->level != page.level + 1 || parent->slots[at].child != page.block)
    InternalError(kLinePageOutOfPlace);
  *slot = at;
  return parent;
}

}  // namespace kv::qdb
