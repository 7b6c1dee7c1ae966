// Record-buffer fields as values; see record_fields.h.
//
// A DECIMAL field of n bytes holds 2n - 1 digits after a sign half-byte (0 positive,
// 0xF negative), most significant first; its places come from the declaration.
#include "app/record_fields.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "storage/file_instance.h"
#include "views/field_bindings.h"

namespace kv {
namespace {

// Field numbers start at 1, so field 1 is fields[0]; nothing checks the range, so field must lie
// within 1 to fields.size().
const FieldDeclaration& Declared(const FileDeclaration& file, int field) {
  return file.fields[size_t(field) - 1];
}

bool IsString(FieldType type) {
  return type == FieldType::kString || type == FieldType::kCString || type == FieldType::kPString;
}

bool IsDecimal(FieldType type) {
  return type == FieldType::kDecimal || type == FieldType::kPDecimal;
}

// Nibble 0 is the sign, so digits run from nibble 1 to 2n-1, high half-byte first in each byte.
// Example: size 2, places 1, bytes 0x01 0x23 give the digits 1,2,3, so 123 and then 12.3. A nibble
// above 9 counts as 0.
double ReadDecimal(const FieldDeclaration& f, const unsigned char* bytes) {
  double value = 0;
  for (uint32_t nibble = 1; nibble < f.size * 2; ++nibble) {
    unsigned digit = (bytes[nibble / 2] >> (nibble % 2 ? 0 : 4)) & 0x0F;
    value = value * 10 + (digit > 9 ? 0 : digit);
  }
  value /= std::pow(10.0, f.places);
  return (bytes[0] >> 4) == 0x0F ? -value : value;
}

// Fills digits from the last nibble back toward nibble 1, so digits that do not fit are lost from
// the top. Example: size 2, places 2, value -12.34 gives 1234; nibbles 3, 2 and 1 take 4, 3 and 2,
// and the 1 is dropped; the sign then gives 0xF2 0x34.
void WriteDecimal(const FieldDeclaration& f, unsigned char* bytes, double value) {
  bool negative = value < 0;
  double digits = std::round(std::fabs(value) * std::pow(10.0, f.places));
  for (uint32_t i = 0; i < f.size; ++i)
    bytes[i] = 0;
  for (uint32_t nibble = f.size * 2 - 1; nibble >= 1 && digits >= 1; --nibble) {
    unsigned digit = unsigned(std::fmod(digits, 10.0));
    digits = std::floor(digits / 10);
    bytes[nibble / 2] |= uint8_t(digit << (nibble % 2 ? 0 : 4));
  }
  if (negative) bytes[0] |= 0xF0;
}

// Points into the calling thread's record buffer at the field's declared offset, so reads and
// writes go straight to the record.
unsigned char* FieldAddress(const FileDeclaration& file, int field) {
  return reinterpret_cast<unsigned char*>(Instance(file).record.data()) +
         Declared(file, field).offset;
}

}  // namespace

// Only the three string types and groups count as text; packed decimals count as numbers.
bool IsNumericField(const FileDeclaration& file, int field) {
  FieldType type = Declared(file, field).type;
  return !IsString(type) && type != FieldType::kGroup;
}

std::string FieldText(const FileDeclaration& file, int field) {
  if (!IsNumericField(file, field)) return std::string(FieldBytes(Instance(file), field));
  double value = FieldNumber(file, field);
  char text[64];
  // Prints with the declared places, so places 2 and 3.5 give "3.50".
  std::snprintf(text, sizeof text, "%.*f", int(Declared(file, field).places), value);
  return text;
}

double FieldNumber(const FileDeclaration& file, int field) {
  const FieldDeclaration& f = Declared(file, field);
  if (IsDecimal(f.type)) return ReadDecimal(f, FieldAddress(file, field));
  // Other number types go through the runtime's variable for the field; with no variable, or an
  // array, the value is 0.
  std::optional<Variable> v = FieldVariable(file, field);
  return v && IsNumericField(file, field) && !v->IsArray() ? v->ReadReal() : 0;
}

void SetFieldText(const FileDeclaration& file, int field, std::string_view text) {
  if (IsNumericField(file, field)) {
    // Text that is not a number stores 0; "12abc" stores 12.
    SetFieldNumber(file, field, std::strtod(std::string(text).c_str(), nullptr));
    return;
  }
  SetStringField(Instance(file), field, text);
}

void SetFieldNumber(const FileDeclaration& file, int field, double value) {
  const FieldDeclaration& f = Declared(file, field);
  if (IsDecimal(f.type)) {
    WriteDecimal(f, FieldAddress(file, field), value);
  } else if (std::optional<Variable> v = FieldVariable(file, field);
             v && IsNumericField(file, field) && !v->IsArray()) {
    // An array or a field without a variable is left unchanged.
    v->Assign(value);
  }
}

void ClearField(const FileDeclaration& file, int field) {
  if (IsNumericField(file, field))
    SetFieldNumber(file, field, 0);
  else
    SetStringField(Instance(file), field, "");
}

}  // namespace kv
