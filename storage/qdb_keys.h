// Tree record keys of a table, and key values encoded so that byte order is value order.
//
//   KIND              KEY                                                 DATA
//   data record       table (4), F3, record number (4)                    the record buffer
//   unique key entry  table (4), key number (1), encoded value            record number (4)
//   duplicates entry  table (4), key number (1), encoded value, record (4)  none
//   memo chunk        table (4), FC, record (4), memo (1), chunk (2)      <= 256 bytes
//   definition chunk  table (4), FA, chunk (2)                            <= 512 bytes
//   table name        FE, table name in upper case                        table (4)
//   count record      table (4), F6, F3 or key number (1)                 0 (4), count (4)
// Integers are big-endian. Key numbers (0..239) lie below the kind bytes, so each
// table's entries of one kind form one contiguous run.
//
// Encoded value: each component encoded from its field to exactly the field's size:
// STRING as is (upper-cased in case-insensitive keys, then the collation transform);
// CSTRING up to its zero byte and PSTRING its counted characters, zero-padded, then as
// STRING; signed integers big-endian with the top bit flipped; unsigned big-endian;
// reals big-endian, all bits inverted when negative, else the sign bit set; DECIMAL as
// stored, inverted when its sign half-byte is set (after clearing it), then the top bit
// flipped; other types as stored. A descending component is then inverted (255 - b).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/declarations.h"

namespace kv::qdb {

constexpr uint8_t kKindData = 0xF3;
constexpr uint8_t kKindCount = 0xF6;
constexpr uint8_t kKindDefinition = 0xFA;
constexpr uint8_t kKindMemo = 0xFC;
constexpr uint8_t kKindTableName = 0xFE;
constexpr uint8_t kKindTransaction = 0xFF;

std::string TablePrefix(uint32_t table, uint8_t kind);
std::string DataRecordKey(uint32_t table, uint32_t record);
std::string MemoPrefix(uint32_t table, uint32_t record);
std::string MemoChunkKey(uint32_t table, uint32_t record, uint8_t memo, uint16_t chunk);
std::string DefinitionChunkKey(uint32_t table, uint16_t chunk);
std::string TableNameKey(std::string_view name);
std::string CountKey(uint32_t table, uint8_t which);

// The encoded value of key `key` (0-based) for `record`.
std::string EncodeKeyValue(const FileDeclaration& file, int key, std::string_view record);
// True when the key is optional and every component is blank in `record` (STRING and
// GROUP all spaces; CSTRING and PSTRING first byte 0; other types all bytes 0).
bool SkipsRecord(const FileDeclaration& file, int key, std::string_view record);
// The tree key of the entry of `record` (number `record_number`) in key `key`.
std::string KeyEntryKey(const FileDeclaration& file, uint32_t table, int key,
                        std::string_view record, uint32_t record_number);
// Encodes one field value (exposed for tests of the ordering rules).
void EncodeComponent(const FieldDeclaration& field, std::string_view bytes, bool no_case, bool oem,
                     bool descending, std::string* out);

}  // namespace kv::qdb
