/*
 * Reads and writes a typed value at a raw address, converting among the integer, real and string
 * kinds on the way. A Variable names its storage by type, address, element size and up to
 * kMaxDimensions extents. ArrayOf adds an outer extent and Element peels one off, yielding a
 * Variable for a sub-array or, at zero dimensions, a scalar that the Read and Assign methods
 * accept.
 */
#include "runtime/variable.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "runtime/picture.h"

namespace kv {

ValueClass Variable::Class() const {
  switch (type) {
    case VariableType::kSReal:
    case VariableType::kReal:
    case VariableType::kDecimal:
      return ValueClass::kReal;
    case VariableType::kString:
      return ValueClass::kString;
    default:
      return ValueClass::kInteger;
  }
}

std::optional<Variable> Variable::Element(int32_t index) const {
  if (dimensions == 0 || index < 1 || index > extent[0]) return std::nullopt;
  // size stays the scalar size, so the stride is that times every inner extent: element size 4
  // with extents {3, 5} gives stride 20, and Element(2) starts 20 bytes in.
  int64_t stride = size;
  for (int d = 1; d < dimensions; ++d)
    stride *= extent[d];
  Variable element = *this;
  element.address = static_cast<char*>(address) + stride * (index - 1);
  element.dimensions = dimensions - 1;
  // The outer extent is dropped and the rest shift down one place.
  for (int d = 0; d + 1 < kMaxDimensions; ++d)
    element.extent[d] = extent[d + 1];
  element.extent[kMaxDimensions - 1] = 0;
  return element;
}

namespace {

template <typename T>
T Load(const void* address) {
  T value;
  // memcpy reads the bytes without assuming the address is aligned for T.
  std::memcpy(&value, address, sizeof value);
  return value;
}

template <typename T>
void Store(void* address, T value) {
  std::memcpy(address, &value, sizeof value);
}

}  // namespace

int32_t Variable::ReadInteger() const {
  assert(dimensions == 0);
  switch (type) {
    case VariableType::kByte:
      return Load<uint8_t>(address);
    case VariableType::kShort:
      return Load<int16_t>(address);
    case VariableType::kUShort:
      return Load<uint16_t>(address);
    case VariableType::kLong:
    case VariableType::kDate:
    case VariableType::kTime:
      return Load<int32_t>(address);
    case VariableType::kULong:
      // Values of 2^31 and above come back negative here; ReadReal and ReadString read this kind
      // unsigned.
      return static_cast<int32_t>(Load<uint32_t>(address));
    case VariableType::kSReal:
    case VariableType::kReal:
    case VariableType::kDecimal:
      return TruncateToInteger(ReadReal());
    case VariableType::kString:
      return TruncateToInteger(TextToNumber(ReadString()));
  }
  return 0;
}

double Variable::ReadReal() const {
  assert(dimensions == 0);
  switch (type) {
    case VariableType::kSReal:
      return Load<float>(address);
    case VariableType::kReal:
    case VariableType::kDecimal:
      return Load<double>(address);
    case VariableType::kULong:
      return Load<uint32_t>(address);
    case VariableType::kString:
      return TextToNumber(ReadString());
    default:
      return ReadInteger();
  }
}

std::string Variable::ReadString() const {
  assert(dimensions == 0);
  switch (Class()) {
    case ValueClass::kString:
      // All size bytes, trailing blanks included.
      return std::string(static_cast<const char*>(address), size);
    case ValueClass::kReal:
      return NumberToText(ReadReal());
    default:
      return type == VariableType::kULong ? std::to_string(Load<uint32_t>(address))
                                          : std::to_string(ReadInteger());
  }
}

void Variable::Assign(int32_t value) const {
  assert(dimensions == 0);
  switch (type) {
    case VariableType::kByte:
      return Store<uint8_t>(address, static_cast<uint8_t>(value));
    case VariableType::kShort:
      return Store<int16_t>(address, static_cast<int16_t>(value));
    case VariableType::kUShort:
      return Store<uint16_t>(address, static_cast<uint16_t>(value));
    case VariableType::kLong:
    case VariableType::kULong:
    case VariableType::kDate:
    case VariableType::kTime:
      // A ULONG gets the 32-bit pattern of value, so -1 is stored as 4294967295.
      return Store<int32_t>(address, value);
    case VariableType::kSReal:
    case VariableType::kReal:
    case VariableType::kDecimal:
      return Assign(static_cast<double>(value));
    case VariableType::kString:
      return Assign(std::string_view(std::to_string(value)));
  }
}

void Variable::Assign(double value) const {
  assert(dimensions == 0);
  switch (type) {
    case VariableType::kSReal:
      return Store<float>(address, static_cast<float>(value));
    case VariableType::kReal:
    case VariableType::kDecimal:
      return Store<double>(address, value);
    case VariableType::kString:
      return Assign(std::string_view(NumberToText(value)));
    default:
      // Integer kinds take the wrapped truncation, then the narrower ones keep their low bits:
      // 300.7 becomes 300, and a BYTE stores 44.
      return Assign(TruncateToInteger(value));
  }
}

void Variable::Assign(std::string_view value) const {
  assert(dimensions == 0);
  if (type != VariableType::kString) {
    Assign(TextToNumber(value));
    return;
  }
  char* bytes = static_cast<char*>(address);
  // Text longer than the field is cut; shorter text is padded: "ab" into five bytes is "ab" plus
  // three blanks.
  size_t used = std::min<size_t>(value.size(), size);
  if (used > 0) std::memcpy(bytes, value.data(), used);
  if (static_cast<size_t>(size) > used) std::memset(bytes + used, ' ', size - used);
}

bool Variable::operator==(const Variable& other) const {
  // Same storage and shape, not same value: two Variables over equal contents at different
  // addresses differ.
  return type == other.type && address == other.address && size == other.size &&
         dimensions == other.dimensions && extent == other.extent;
}

Variable VariableOf(int32_t& value, VariableType type) {
  assert(type == VariableType::kLong || type == VariableType::kULong ||
         type == VariableType::kDate || type == VariableType::kTime);
  return Variable{type, &value, 4, 0, {}};
}

Variable VariableOf(double& value) {
  return Variable{VariableType::kReal, &value, 8, 0, {}};
}

Variable StringVariable(char* buffer, int32_t size) {
  return Variable{VariableType::kString, buffer, size, 0, {}};
}

Variable ArrayOf(const Variable& element, int32_t count) {
  assert(element.dimensions < kMaxDimensions && count > 0);
  Variable array = element;
  // The element's extents move one place outward, and the new count becomes extent[0], the one
  // Element indexes first.
  for (int d = kMaxDimensions - 1; d > 0; --d)
    array.extent[d] = element.extent[d - 1];
  array.extent[0] = count;
  array.dimensions = element.dimensions + 1;
  return array;
}

int32_t TruncateToInteger(double value) {
  if (!std::isfinite(value)) return 0;
  // Wraps modulo 2^32 before narrowing: 4294967297.9 truncates to 4294967297 and fmod leaves 1;
  // -1.5 gives -1, which passes through uint32 4294967295 back to -1. NaN and infinities give 0.
  double wrapped = std::fmod(std::trunc(value), 4294967296.0);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(wrapped)));
}

}  // namespace kv
