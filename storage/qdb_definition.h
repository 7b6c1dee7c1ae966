// The stored table definition: a stream cut into definition records of up to 512 bytes
// (chunk numbers 0, 1, 2, ...). Values: a byte; a 32-bit integer (big-endian); a text as
// its characters and a terminating 0, an empty text as 0 0 and an absent one as 0 1.
//
//   STREAM PART   VALUES
//   head          version (2 when a memo is length-prefixed, else 1), record size,
//                 field count, memo count, key count (32 bits each)
//   each field    type (byte), offset (32), name (text), element count (32), size (32),
//                 element size (32), position (32, 0-based);
//                 DECIMAL and type 11 add places (byte) and element size (byte);
//                 STRING, CSTRING and PSTRING add 0 (32) and an absent text
//   each memo     name (text), absent text, maximum size (32), flags (32)
//   each key      name (text), absent text, attribute flags without 0x10 (byte),
//                 component count (32), then per component position (32, 0-based) and
//                 direction (32, 1 descending)
//
// Opening a table compares the stored stream with the declaration's: every number and
// byte must agree (error 47 otherwise) except that texts, DECIMAL places and element
// sizes, the extra values of string fields and memo flags are not compared, and the key
// flag 0x10 is left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/declarations.h"

namespace kv::qdb {

struct StoredField {
  uint8_t type = 0;
  uint32_t offset = 0;
  std::optional<std::string> name;
  uint32_t elements = 0, size = 0, element_size = 0, position = 0;
  uint8_t places = 0, decimal_element_size = 0;
  uint32_t string_value = 0;
  std::optional<std::string> string_text;
};

struct StoredMemo {
  std::optional<std::string> name, second;
  uint32_t max_size = 0, flags = 0;
};

struct StoredKey {
  std::optional<std::string> name, second;
  uint8_t flags = 0;
  std::vector<std::pair<uint32_t, uint32_t>> components;  // position, direction
};

struct Definition {
  uint32_t version = 1, record_size = 0;
  std::vector<StoredField> fields;
  std::vector<StoredMemo> memos;
  std::vector<StoredKey> keys;
};

Definition DefinitionOf(const FileDeclaration& file);
std::string WriteDefinition(const Definition& definition);
// Read mode: false when the stream is cut short or malformed.
[[nodiscard]] bool ReadDefinition(std::string_view stream, Definition* definition);
// Compare mode, with the rules above.
bool SameLayout(const Definition& stored, const Definition& declared);

}  // namespace kv::qdb
