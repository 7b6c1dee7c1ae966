// The full check of a data file, as `kvtool check` prints it and as `kvtool import` runs
// it before it writes: the file's length and header, the structural walk of the tree
// (pages, sizes, order, separators, levels, regions), then every table against its
// definition: the definition reads back exactly as written and, in an application file,
// is the application's layout; every data record has exactly the key entries its key
// values call for, every key entry belongs to a record whose values give exactly that
// entry, the count records hold the true counts, no record is numbered above the
// header's last record number, and each memo's chunks are numbered from 0 without a gap,
// hold 256 bytes each but the last and no more than the memo's size; every tree record
// belongs to a named table. A commit area left open is no fault: every reader reads it,
// and the next writer finishes it.
#pragma once

#include <string>
#include <vector>

#include "storage/qdb_verify.h"

namespace kv::tool {

struct Examination {
  int open_error = 0;               // the file could not be opened (2: it does not exist)
  std::vector<std::string> faults;  // damage, each with where it is
  std::vector<std::string> notes;   // sound but worth saying (a pending commit)
  std::string path;                 // the disk file
  qdb::TreeFacts facts;
  size_t records = 0;
};

// Examines the disk file `path` (named as OPEN names files) without writing to it. A page
// that cannot be decoded at all stops the process through the runtime's fatal path:
// `on_undecodable` then prints what the caller wants said and exits with code 1.
Examination Examine(const std::string& path, const std::string& owner,
                    void (*on_undecodable)(const std::string& fault));

}  // namespace kv::tool
