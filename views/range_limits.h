// Range limits: what a view's filter says about the first component of its reading key.
//
// The filter is searched through AND for comparisons (=, <, >, <=, >=) with one side the
// key's first component (a field standing on the right is mirrored: x < f reads f > x)
// and the other side independent of the file's fields and of bound procedures. The other
// side is evaluated once, written into a copy of the field and encoded as the key encodes
// it; the limits are inclusive, so they only ever hold a superset of the matching records
// and the filter cursor still decides each one. OR and NOT are not entered (a limit taken
// from one branch would drop the records of the other). A plain field on a key that
// ignores case narrows only through "=" (case-sensitive order and key order differ);
// UPPER(field) narrows through every comparison on such a key, where the comparison and
// the key then agree, as long as the other side's value is in capitals.
#pragma once

#include <string>
#include <string_view>

#include "runtime/evaluator.h"
#include "storage/declarations.h"
#include "views/cursor.h"

namespace kv {

// The encoded first component of `key` (0-based) in `record`.
std::string EncodeFirstComponent(const FileDeclaration& file, int key, std::string_view record);
// The limits the filter gives (no limits for no filter or record order).
KeyRange DeriveKeyRange(const ExprNode* filter, const FileDeclaration& file, int key);
// Fills every key component but the first in `record` with the bytes that encode lowest
// (`highest` false) or highest.
void FillOtherComponents(const FileDeclaration& file, int key, std::string* record, bool highest);

}  // namespace kv
