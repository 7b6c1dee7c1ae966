// Field values as text; see record_text.h.
#include "tools/record_text.h"

#include "storage/file_instance.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv::tool {
namespace {

// Types whose bytes are sign-extended when read and checked against a two's-complement range when
// written; DATE and TIME count as signed here.
bool IsSigned(FieldType type) {
  return type == FieldType::kShort || type == FieldType::kLong || type == FieldType::kDate ||
         type == FieldType::kTime;
}

// Types read and written as little-endian whole numbers of the field's size, with at most eight
// bytes used.
bool IsInteger(FieldType type) {
  switch (type) {
    case FieldType::kByte:
    case FieldType::kShort:
    case FieldType::kUShort:
    case FieldType::kLong:
    case FieldType::kULong:
    case FieldType::kDate:
    case FieldType::kTime:
      return true;
    default:
      return false;
  }
}

// Unpacks two digits per byte, except the first byte, where the high half-byte is the sign and
// only the low half is a digit. Example: a 3-byte field with places 2 holding F0 12 34 gives
// digits 01234, whole 012 trimmed to 12, fraction 34, text -12.34. The %10 keeps a non-digit
// half-byte a digit.
std::string DecimalText(const FieldDeclaration& field, std::string_view bytes) {
  std::string digits;
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = uint8_t(bytes[i]);
    if (i > 0) digits += char('0' + (b >> 4) % 10);
    digits += char('0' + (b & 0x0F) % 10);
  }
  // Any nonzero sign half-byte counts as negative, not only F.
  bool negative = !bytes.empty() && (uint8_t(bytes[0]) >> 4) != 0;
  size_t places = std::min<size_t>(field.places, digits.size());
  std::string whole = digits.substr(0, digits.size() - places);
  std::string fraction = digits.substr(digits.size() - places);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  // An all-zero value prints without a minus even when its sign half-byte is set.
  bool zero = digits.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + whole + (places ? "." + fraction : "");
}

// Packs text into the layout DecimalText reads. Example: 3 bytes, places 2, text -12.3: all 123,
// padded to 1230, room 5 digits, 01230, nibbles F 0 1 2 3 0, bytes F0 12 30, which reads back as
// -12.30.
bool SetDecimal(const FieldDeclaration& field, std::string_view text, char* out,
                std::string* problem) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  std::string all = std::string(whole) + std::string(fraction);
  // A lone '-' or '.' leaves no digits and is rejected; a second point or sign shows up as a
  // non-digit.
  if (all.empty() || all.find_first_not_of("0123456789") != std::string::npos) {
    *problem = "not a number";
    return false;
  }
  if (fraction.size() > field.places) {
    *problem = "more decimal places than the field holds (" + std::to_string(field.places) + ")";
    return false;
  }
  std::string digits = all + std::string(field.places - fraction.size(), '0');
  // The first byte gives one half-byte to the sign, so a field holds size*2-1 digits.
  size_t room = field.size * 2 - 1;
  // Leading zeros go, but at least one digit stays, so zero still packs.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits.size() > room) {
    *problem = "longer than its field (" + std::to_string(room) + " digits at most)";
    return false;
  }
  digits.insert(0, room - digits.size(), '0');
  std::string nibbles = char(negative ? 0xF : 0) + std::string();
  for (char d : digits)
    nibbles += char(d - '0');
  for (uint32_t i = 0; i < field.size; ++i)
    out[i] = char(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
  return true;
}

}  // namespace

std::string FieldText(const FieldDeclaration& field, std::string_view record) {
  std::string text;
  AppendFieldText(field, record, &text);
  return text;
}

void AppendFieldText(const FieldDeclaration& field, std::string_view record, std::string* out) {
  // The field's bytes are found by offset and size; substr shortens them when the record is
  // shorter and throws when the offset lies beyond its end.
  std::string_view bytes = record.substr(field.offset, field.size);
  char text[64];
  if (IsInteger(field.type)) {
    uint64_t raw = 0;
    // Bytes are read little-endian, the last byte most significant. For signed types, the top bit
    // of the last byte read is then spread upward: a 2-byte SHORT FE FF gives -2.
    for (size_t i = std::min<size_t>(bytes.size(), 8); i-- > 0;)
      raw = raw << 8 | uint8_t(bytes[i]);
    if (IsSigned(field.type) && bytes.size() < 8 && (raw >> (8 * bytes.size() - 1)) & 1)
      raw |= ~uint64_t(0) << (8 * bytes.size());
    if (IsSigned(field.type))
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(raw));
    else
      std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(raw));
    *out += text;
    return;
  }
  switch (field.type) {
    // Reals are the host's float or double bytes; 9 and 17 significant digits are enough to read
    // the same value back.
    case FieldType::kSReal: {
      float value = 0;
      std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof value));
      std::snprintf(text, sizeof text, "%.9g", double(value));
      *out += text;
      return;
    }
    case FieldType::kReal: {
      double value = 0;
      std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof value));
      std::snprintf(text, sizeof text, "%.17g", value);
      *out += text;
      return;
    }
    case FieldType::kDecimal:
    case FieldType::kPDecimal:
      *out += DecimalText(field, bytes);
      return;
    case FieldType::kCString:
      *out += bytes.substr(0, bytes.find('\0'));
      return;
    case FieldType::kPString:
      *out += bytes.substr(1, bytes.empty() ? 0 : uint8_t(bytes[0]));
      return;
    default: {
      *out += bytes.substr(0, LengthWithoutTrailingBlanks(bytes));
      return;
    }
  }
}

// Text types are bounded by the room they leave: CSTRING keeps a byte for its terminator, PSTRING
// one for its count and at most 255, STRING and GROUP get the whole size. So a CSTRING of size 10
// takes 9 characters.
bool SetFieldText(const FieldDeclaration& field, std::string_view text, std::string* record,
                  std::string* problem) {
  bool number =
      IsInteger(field.type) || field.type == FieldType::kSReal || field.type == FieldType::kReal;
  bool decimal = field.type == FieldType::kDecimal || field.type == FieldType::kPDecimal;
  if (!number && !decimal) {
    size_t room = field.type == FieldType::kCString   ? field.size - 1
                  : field.type == FieldType::kPString ? std::min<size_t>(field.size - 1, 255)
                                                      : field.size;
    if (text.size() > room) {
      *problem = "longer than its field (" + std::to_string(room) + " characters at most, " +
                 std::to_string(text.size()) + " given)";
      return false;
    }
    // Written in place: the text, after its length for PSTRING, then blanks for STRING
    // and GROUP, zero bytes for the others.
    if (record->size() < field.offset + field.size) record->resize(field.offset + field.size);
    char* out = record->data() + field.offset;
    size_t at = 0;
    if (field.type == FieldType::kPString) out[at++] = char(text.size());
    std::memcpy(out + at, text.data(), text.size());
    at += text.size();
    bool zeros = field.type == FieldType::kCString || field.type == FieldType::kPString;
    std::memset(out + at, zeros ? '\0' : ' ', field.size - at);
    return true;
  }
  // Numbers are built in a separate buffer and replace the field only after every check passes, so
  // a failed conversion leaves the record as it was.
  std::string bytes(field.size, '\0');
  if (number) {
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    if (IsInteger(field.type)) {
      long long value = IsSigned(field.type)
                            ? std::strtoll(copy.c_str(), &end, 10)
                            : static_cast<long long>(std::strtoull(copy.c_str(), &end, 10));
      // The range follows the field's bits, at most 64: a 2-byte SHORT takes -32768 to 32767, a
      // 1-byte BYTE 0 to 255.
      int bits = int(std::min<uint32_t>(field.size, 8) * 8);
      bool fits = bits == 64 || (IsSigned(field.type)
                                     ? value >= -(1LL << (bits - 1)) && value < (1LL << (bits - 1))
                                     : value >= 0 && value < (1LL << bits));
      // strtoull accepts a leading minus by wrapping, so unsigned types reject it here; errno
      // catches text beyond the conversion's range.
      if (copy.empty() || *end != '\0' || errno != 0 || (!IsSigned(field.type) && copy[0] == '-')) {
        *problem = "not a whole number";
        return false;
      }
      if (!fits) {
        long long low = IsSigned(field.type) ? -(1LL << (bits - 1)) : 0;
        unsigned long long high =
            IsSigned(field.type) ? (1ULL << (bits - 1)) - 1 : (1ULL << bits) - 1;
        *problem = "out of the range of its field (" + std::to_string(low) + " to " +
                   std::to_string(high) + ")";
        return false;
      }
      // Stored little-endian, low byte first, matching how AppendFieldText reads it back.
      for (size_t i = 0; i < bytes.size() && i < 8; ++i)
        bytes[i] = char(uint64_t(value) >> (8 * i));
    } else {
      double value = std::strtod(copy.c_str(), &end);
      // Trailing characters, infinity and NaN are rejected; overflow in strtod gives infinity and
      // is rejected with them.
      if (copy.empty() || *end != '\0' || !std::isfinite(value)) {
        *problem = "not a number";
        return false;
      }
      if (field.type == FieldType::kSReal) {
        // SREAL narrows the parsed double to float, which may round.
        float single = float(value);
        std::memcpy(bytes.data(), &single, std::min(bytes.size(), sizeof single));
      } else {
        std::memcpy(bytes.data(), &value, std::min(bytes.size(), sizeof value));
      }
    }
  } else if (!SetDecimal(field, text, bytes.data(), problem)) {
    return false;
  }
  record->replace(field.offset, field.size, bytes);
  return true;
}

}  // namespace kv::tool
