// The runtime's string comparison and case functions, over the character tables.
//
// CompareStrings is blank-padded: the shorter side is read as if followed by blanks, so
// trailing blanks never count. Each character is mapped to upper case when case is
// ignored, read through its digraph expansion (when it has one; the expansion is upper-cased
// too), then compared by collation weight. Upper-casing before the expansion makes the
// result the same whether or not the caller upper-cased the text already, as the QDB key
// encoding does. CollationTransform turns a fixed-size key field into bytes whose plain
// byte order (memcmp) is that same order, which is what the QDB key encoding needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// < 0, 0 or > 0 as `a` sorts before, with or after `b`.
int CompareStrings(std::string_view a, std::string_view b, bool ignore_case = false);
bool StringsEqual(std::string_view a, std::string_view b, bool ignore_case = false);

std::string Upper(std::string_view text);  // UPPER()
std::string Lower(std::string_view text);  // LOWER()
void UpperInPlace(uint8_t* bytes, size_t size);

// Rewrites the `size` bytes of a blank-padded string field as collation weights, in place,
// reading them as CompareStrings does. Digraph expansions lengthen the text; what passes
// `size` is cut. Two fields transformed alike then compare with memcmp as CompareStrings
// compares them (up to that cut).
void CollationTransform(uint8_t* bytes, size_t size, bool ignore_case);

// The form the QDB key encoding's hook takes (storage/collation.h): the storage layer has
// upper-cased the field already when its key ignores case, so this is CollationTransform
// without further upper-casing. Files with the OEM attribute use the same order as every
// other comparison (`oem` changes nothing). Start-up code installs it with
//   kv::SetKeyCollationTransform(&kv::KeyCollation);
// the runtime cannot install it itself, since the storage library sits above it.
void KeyCollation(char* text, size_t length, bool oem);

}  // namespace kv
