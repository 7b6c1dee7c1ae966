// The collation transform applied to STRING components of keys after upper-casing.
// The runtime installs its character-set and collating-sequence table here; until then
// the bytes are used as they are. `oem` asks for the OEM variant (files with the OEM
// attribute). The transform rewrites `length` bytes in place and must keep their length.
#pragma once

#include <cstddef>

namespace kv {

using KeyCollationTransform = void (*)(char* text, size_t length, bool oem);

// Installs `transform` (nullptr: the identity again).
void SetKeyCollationTransform(KeyCollationTransform transform);
void ApplyKeyCollation(char* text, size_t length, bool oem);

}  // namespace kv
