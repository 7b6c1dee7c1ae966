// A full structural walk of a file's tree, as stored on disk: every page is read from its
// blocks, must carry its own home offset, lie in the region of its size class, decode to
// its recorded sizes and be stored exactly as the page coder writes it (so compression
// and padding are canonical). Keys ascend within and across pages; every child of an
// inner page is one level down; a child's keys are below the next separator and, except
// in the first child, not below its own; every leaf is at the same depth; no two pages
// share a block; regions follow one another in class order. The pages of an unfinished
// commit are read from its area, as every reader reads them.
#pragma once

#include <cstddef>
#include <string>

#include "storage/qdb_file.h"

namespace kv::qdb {

struct TreeFacts {
  int levels = 0;
  size_t pages = 0;
  size_t records = 0;  // tree records in the leaves
};

// Empty when the file is sound; otherwise what is wrong, and where. The file must have
// no uncommitted changes.
std::string VerifyFile(FileObject& file, TreeFacts* facts);

}  // namespace kv::qdb
