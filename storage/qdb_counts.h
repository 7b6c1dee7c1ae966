// Count records: the number of entries of a table's data records and of each of its keys.
//
//   KEY                               DATA
//   table (4), F6, F3 or key number   0 (4), number of entries (4), big-endian
//
// Every ADD, DELETE and key change moves one or more counts. The changes wait in the file
// object, summed per count record, and are written into the tree once per commit (at the
// start of its first phase), so a transaction of many records writes each count record
// once. A read of a count adds the change still waiting; a rollback, or any other end of
// the uncommitted changes, forgets it with them.
#pragma once

#include <cstdint>

#include "storage/qdb_file.h"

namespace kv::qdb {

// `which`: kKindData for the data records, else the key number.
void AdjustCount(FileObject& file, uint32_t table, uint8_t which, int32_t delta);
uint32_t CountOf(FileObject& file, uint32_t table, uint8_t which);
// Writes a count record of 0 in the tree, dropping any change that waits for it.
void ResetCount(FileObject& file, uint32_t table, uint8_t which);

}  // namespace kv::qdb
