// Resolving a declared file name to a disk file and a table name.
//
// "dir/name.ext\!table": the table part follows the two characters "\!" and is
// upper-cased ("UNNAMED" when there is none); a file part whose last component has no
// extension gets ".QDB". The full path may hold at most 143 characters (else error 45,
// as for an empty name). The disk file is found by a case-insensitive match of its name
// in its directory; a new one is created under the declared name. One file object exists
// per `identity`: the full path in upper case.
#pragma once

#include <string>
#include <string_view>

#include "storage/file_errors.h"

namespace kv::qdb {

constexpr size_t kMaxPathLength = 143;

struct ResolvedName {
  std::string path;      // the disk file to open or create
  std::string identity;  // the full path in upper case
  std::string table;     // the table name, upper case
};

[[nodiscard]] int ResolveName(std::string_view declared, ResolvedName* out);

// Upper case of Windows-1252 text (letters with accents included).
std::string UpperCase(std::string_view text);
unsigned char UpperChar(unsigned char c);

}  // namespace kv::qdb
