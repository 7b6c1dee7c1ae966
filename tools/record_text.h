// Field values of a record buffer as text, and text written back into a field.
//
//   TYPE                          TEXT
//   STRING, GROUP                 the bytes without trailing blanks
//   CSTRING                       the bytes up to the first zero byte
//   PSTRING                       the counted bytes (count in the first byte)
//   BYTE, USHORT, ULONG           unsigned decimal (little-endian in the record)
//   SHORT, LONG, DATE, TIME       signed decimal
//   SREAL, REAL                   decimal with enough digits to read back the same value
//   DECIMAL, PDECIMAL             packed: a sign half-byte (0, or F when negative), then
//                                 the digits, the last `places` of them after the point
#pragma once

#include <string>
#include <string_view>

#include "storage/declarations.h"

namespace kv::tool {

std::string FieldText(const FieldDeclaration& field, std::string_view record);
// The same, appended to `out`.
void AppendFieldText(const FieldDeclaration& field, std::string_view record, std::string* out);
// False, with `*problem` saying why, when the text does not fit the field or is not a
// number of its type; the record is then unchanged.
bool SetFieldText(const FieldDeclaration& field, std::string_view text, std::string* record,
                  std::string* problem);

}  // namespace kv::tool
