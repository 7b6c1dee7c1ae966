// A field of a file's record buffer (the calling thread's instance) as a value: text for
// the string types, a number for the integer, real and packed decimal types. What the
// lists read into their rows and what their locator and thumb write back.
#pragma once

#include <string>
#include <string_view>

#include "storage/declarations.h"

namespace kv {

bool IsNumericField(const FileDeclaration& file, int field);
// A string field's bytes (trailing blanks kept); a number as the runtime writes it.
std::string FieldText(const FileDeclaration& file, int field);
double FieldNumber(const FileDeclaration& file, int field);
// A string field is padded with blanks or cut; a number is stored as its type holds it
// (integers truncated toward zero, decimals rounded to their places).
void SetFieldText(const FileDeclaration& file, int field, std::string_view text);
void SetFieldNumber(const FileDeclaration& file, int field, double value);
// Blanks a string field, zeroes any other.
void ClearField(const FileDeclaration& file, int field);

}  // namespace kv
