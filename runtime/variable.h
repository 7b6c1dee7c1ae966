// Variable descriptors: how the evaluator reaches a program variable it knows by name.
//
// A descriptor holds the variable's type, its address and, for strings, its length; an
// array adds up to four dimensions (element 1 first). It reads and assigns the value in
// each evaluator class: the integer types give integer, the real and decimal types give
// real (decimal variables are held as doubles in memory), strings give string. A string
// variable is a fixed-length, blank-padded buffer: assignment cuts or pads with blanks.
// Numbers that do not fit an integer type are truncated toward zero and wrap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The classes of evaluator values.
enum class ValueClass : uint8_t { kInteger, kReal, kString, kPicture };

enum class VariableType : uint8_t {
  kByte,     // uint8_t
  kShort,    // int16_t
  kUShort,   // uint16_t
  kLong,     // int32_t
  kULong,    // uint32_t
  kDate,     // int32_t day number
  kTime,     // int32_t time value
  kSReal,    // float
  kReal,     // double
  kDecimal,  // double
  kString,   // `size` bytes, blank-padded
};

constexpr int kMaxDimensions = 4;

struct Variable {
  VariableType type = VariableType::kLong;
  void* address = nullptr;
  int32_t size = 0;  // bytes of one element
  int dimensions = 0;
  std::array<int32_t, kMaxDimensions> extent{};  // elements along each dimension

  ValueClass Class() const;
  bool IsArray() const { return dimensions > 0; }
  // Element `index` (1-based) along the first dimension: a variable with one dimension
  // fewer; std::nullopt when the index is out of range or this is no array.
  std::optional<Variable> Element(int32_t index) const;

  int32_t ReadInteger() const;
  double ReadReal() const;
  std::string ReadString() const;
  void Assign(int32_t value) const;
  void Assign(double value) const;
  void Assign(std::string_view value) const;

  bool operator==(const Variable& other) const;
};

Variable VariableOf(int32_t& value, VariableType type = VariableType::kLong);
Variable VariableOf(double& value);
Variable StringVariable(char* buffer, int32_t size);
// An array of `count` elements laid out one after the other, each like `element`.
Variable ArrayOf(const Variable& element, int32_t count);

// The runtime's integer conversion of a real: truncated toward zero, wrapped to 32 bits;
// NaN and infinities give 0.
int32_t TruncateToInteger(double value);

}  // namespace kv
