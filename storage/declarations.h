// File, key and memo declarations: the static description of each data file, and the
// application's declarations.
//
// A declaration names the file on disk, its owner text (the cipher key text; empty:
// not enciphered), its attribute bits, the record layout (fields with type, offset and
// size), the keys (components: field number n > 0 ascending, -n descending, 1-based)
// and the memos. The storage layer writes the layout into each file's table definition
// and compares it on every open.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kv {

// Field type codes, as stored in a table definition.
enum class FieldType : uint8_t {
  kByte = 1,
  kShort = 2,
  kUShort = 3,
  kDate = 4,
  kTime = 5,
  kLong = 6,
  kULong = 7,
  kSReal = 8,
  kReal = 9,
  kDecimal = 10,   // packed: sign half-byte (0 or 0xF), then the digits
  kPDecimal = 11,  // packed, as DECIMAL
  kString = 18,
  kCString = 19,
  kPString = 20,
  kGroup = 22,
  kReference = 30,  // not storable in a data file
};

// File attribute bits.
constexpr uint8_t kFileOwnerMark = 0x01;
constexpr uint8_t kFileEnciphered = 0x02;
constexpr uint8_t kFileCreate = 0x04;
constexpr uint8_t kFileFlag08 = 0x08;
constexpr uint8_t kFilePerThread = 0x10;
constexpr uint8_t kFileOem = 0x20;
// Key attribute bits.
constexpr uint32_t kKeyDuplicates = 0x01;
constexpr uint32_t kKeyOptional = 0x02;
constexpr uint32_t kKeyNoCase = 0x04;
constexpr uint32_t kKeyFlag08 = 0x08;
constexpr uint32_t kKeyUncompared = 0x10;
// Memo flags.
constexpr uint8_t kMemoText = 0x01;
constexpr uint8_t kMemoBinary = 0x02;
constexpr uint8_t kMemoLengthPrefix = 0x04;

struct FieldDeclaration {
  std::string_view name;
  FieldType type;
  uint32_t offset;
  uint32_t size;
  uint32_t elements = 1;  // more than 1: an array
  uint8_t places = 0;     // DECIMAL: decimal places
};

struct KeyDeclaration {
  std::string_view name;
  uint32_t attributes;
  std::span<const int32_t> components;
};

struct MemoDeclaration {
  std::string_view name;
  uint8_t flags;
  uint32_t max_size;
};

class FileDriver;  // file_access_driver.h

struct FileDeclaration {
  std::string_view label;
  std::string_view prefix;
  std::string_view name;
  std::string_view driver_string;
  std::string_view owner;
  uint8_t attributes;
  uint32_t record_size;
  std::span<const FieldDeclaration> fields;
  std::span<const KeyDeclaration> keys;
  std::span<const MemoDeclaration> memos;
  FileDriver* driver = nullptr;  // the driver that serves the file; nullptr: the QDB driver
};

extern const FileDeclaration Users;
extern const FileDeclaration Passwords;
extern const FileDeclaration PasswordsNew;
extern const FileDeclaration PasswordsOld;
// The password records that the file upgrade could not add to the new password file
// (their keys collide there), in the current layout and without keys.
extern const FileDeclaration PasswordsKept;
extern const FileDeclaration Words;
extern const FileDeclaration TipOfTheDay;

// Field numbers (1-based) of the application's layouts.
namespace users_field {
constexpr int kName = 1, kPassword = 2, kConfirmPassword = 3;
}
namespace passwords_field {
constexpr int kUser = 1, kService = 2, kUrl = 3, kName = 4, kPassword = 5, kConfirmPassword = 6;
}

}  // namespace kv
