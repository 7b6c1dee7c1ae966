// The B-tree of tree records (key bytes, data bytes) in a file.
//
// Leaves (level 0) hold the records in key order; an inner page at level k holds, for
// each child at level k - 1, a separator (the child's lowest key when it was made, no
// data) and the child's block number. A key below every separator of an inner page
// belongs to its first child; separators are lower bounds and stay as they are when a
// child's lowest record goes.
//
// Insert descends into the child whose separator is the greatest not above the key. A
// page is split when its uncoded size exceeds 15094, or 4096 with more than 20 records:
// the root keeps its block number and hands its records to a new page one level down;
// any other page is cut at its middle record (which joins the lower half when that half
// is the smaller one), the upper half going to a new sibling whose separator goes into
// the parent; both halves are checked again. Delete frees a page left empty and removes
// its separator from the parent; an inner root left empty becomes an empty leaf.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/qdb_file.h"

namespace kv::qdb {

enum class Seek { kAtOrAfter, kAfter, kAtOrBefore, kBefore };

// The record nearest `key` in the given direction; false when there is none.
bool TreeSeek(FileObject& file, std::string_view key, Seek how, std::string* found_key,
              std::string* data);
// The data of the record whose key is exactly `key`.
bool TreeGet(FileObject& file, std::string_view key, std::string* data);
// The leaf holding the record whose key is exactly `key`, and its slot there; nullptr
// when there is none. A change to the record's data in place must mark the leaf dirty.
Page* TreeFind(FileObject& file, std::string_view key, size_t* slot);
// Inserts the record, or replaces the data of the record with the same key.
void TreePut(FileObject& file, std::string_view key, std::string_view data);
// The same, except that a record already stored with this data leaves its page clean.
void TreeUpdate(FileObject& file, std::string_view key, std::string_view data);
// Removes the record with exactly this key; false when there is none.
bool TreeErase(FileObject& file, std::string_view key);

// The inner page and slot that point at `page`; nullptr for the root.
Page* TreeParentOf(FileObject& file, const Page& page, size_t* slot);

}  // namespace kv::qdb
