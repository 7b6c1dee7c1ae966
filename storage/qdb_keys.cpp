// Tree record keys and key value encoding; see qdb_keys.h.
#include "storage/qdb_keys.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/string_compare.h"
#include "storage/collation.h"
#include "storage/qdb_format.h"
#include "storage/qdb_names.h"

namespace kv::qdb {
namespace {

// Reverses the stored bytes so that the most significant byte of a little-endian number comes
// first, which makes byte order follow magnitude.
void AppendReversed(std::string_view bytes, std::string* out) {
  out->append(bytes.rbegin(), bytes.rend());
}

// Always writes exactly `size` bytes at the end of `out`, so every text component takes the
// field's full width. Case folding and collation then run over those bytes, padding included. For
// example, text "AB" with size 4 becomes 'A','B',0,0 before the transforms.
void EncodeText(std::string_view text, size_t size, bool no_case, bool oem, std::string* out) {
  size_t at = out->size();
  out->append(text.substr(0, size));
  // Taking the min keeps the subtraction from wrapping when the text is longer than the field.
  // Zero padding makes a shorter value sort before a longer one that shares its start.
  out->append(size - std::min(size, text.size()), '\0');
  // The runtime's case table, the one every string comparison uses, so that a key and a
  // comparison never disagree on which letters are one.
  if (no_case) UpperInPlace(reinterpret_cast<uint8_t*>(out->data() + at), size);
  ApplyKeyCollation(out->data() + at, size, oem);
}

}  // namespace

// Four big-endian table bytes then one kind or key-number byte, so each table's keys of one kind
// sort together.
std::string TablePrefix(uint32_t table, uint8_t kind) {
  std::string key;
  AppendBe32(key, table);
  key.push_back(char(kind));
  return key;
}

std::string DataRecordKey(uint32_t table, uint32_t record) {
  std::string key = TablePrefix(table, kKindData);
  AppendBe32(key, record);
  return key;
}

std::string MemoPrefix(uint32_t table, uint32_t record) {
  std::string key = TablePrefix(table, kKindMemo);
  AppendBe32(key, record);
  return key;
}

std::string MemoChunkKey(uint32_t table, uint32_t record, uint8_t memo, uint16_t chunk) {
  std::string key = MemoPrefix(table, record);
  key.push_back(char(memo));
  AppendBe16(key, chunk);
  return key;
}

std::string DefinitionChunkKey(uint32_t table, uint16_t chunk) {
  std::string key = TablePrefix(table, kKindDefinition);
  AppendBe16(key, chunk);
  return key;
}

std::string TableNameKey(std::string_view name) {
  return std::string(1, char(kKindTableName)) + UpperCase(name);
}

std::string CountKey(uint32_t table, uint8_t which) {
  std::string key = TablePrefix(table, kKindCount);
  key.push_back(char(which));
  return key;
}

void EncodeComponent(const FieldDeclaration& field, std::string_view bytes, bool no_case, bool oem,
                     bool descending, std::string* out) {
  size_t at = out->size();
  switch (field.type) {
    case FieldType::kString:
      EncodeText(bytes, bytes.size(), no_case, oem, out);
      break;
    case FieldType::kCString:
      EncodeText(bytes.substr(0, bytes.find('\0')), bytes.size(), no_case, oem, out);
      break;
    case FieldType::kPString: {
      // The first byte counts the characters, capped at the bytes that follow it. With a 5-byte
      // field and a count byte of 9, n is 4.
      size_t n = bytes.empty() ? 0 : std::min<size_t>(uint8_t(bytes[0]), bytes.size() - 1);
      // The width passed is the whole field size, count byte included, so the encoded length
      // matches the field.
      EncodeText(bytes.substr(bytes.empty() ? 0 : 1, n), bytes.size(), no_case, oem, out);
      break;
    }
    case FieldType::kShort:
    case FieldType::kLong:
      AppendReversed(bytes, out);
      (*out)[at] = char((*out)[at] ^ 0x80);
      break;
    case FieldType::kUShort:
    case FieldType::kULong:
      AppendReversed(bytes, out);
      break;
    case FieldType::kSReal:
    case FieldType::kReal:
      AppendReversed(bytes, out);
      // A negative real is inverted completely, so a larger magnitude sorts lower. A non-negative
      // real gets its sign bit set, so it sorts above every negative.
      if ((*out)[at] & 0x80) {
        for (size_t i = at; i < out->size(); ++i)
          (*out)[i] = char(~(*out)[i]);
      } else {
        (*out)[at] = char((*out)[at] | 0x80);
      }
      break;
    case FieldType::kDecimal:
    case FieldType::kPDecimal:
      out->append(bytes);
      if (!bytes.empty()) {
        // A nonzero high half-byte of the first byte marks the sign. For a value starting 0xF1,
        // clearing gives 0x01, inverting gives 0xFE, and the flip gives 0x7E; a positive 0x01 ends
        // as 0x81.
        if ((*out)[at] & 0xF0) {
          (*out)[at] = char((*out)[at] & 0x0F);
          for (size_t i = at; i < out->size(); ++i)
            (*out)[i] = char(~(*out)[i]);
        }
        (*out)[at] = char((*out)[at] ^ 0x80);
      }
      break;
    default:
      out->append(bytes);
      break;
  }
  // Only this component's bytes, from `at` onward, are inverted, so the other components keep
  // ascending order.
  if (descending) {
    for (size_t i = at; i < out->size(); ++i)
      (*out)[i] = char(255 - static_cast<unsigned char>((*out)[i]));
  }
}

std::string EncodeKeyValue(const FileDeclaration& file, int key, std::string_view record) {
  const KeyDeclaration& k = file.keys[key];
  bool no_case = k.attributes & kKeyNoCase;
  bool oem = file.attributes & kFileOem;
  std::string out;
  for (int32_t component : k.components) {
    // Components are 1-based field numbers whose sign marks descending order.
    const FieldDeclaration& field = file.fields[std::abs(component) - 1];
    EncodeComponent(field, record.substr(field.offset, field.size), no_case, oem, component < 0,
                    &out);
  }
  return out;
}

bool SkipsRecord(const FileDeclaration& file, int key, std::string_view record) {
  const KeyDeclaration& k = file.keys[key];
  // A key that is not optional indexes every record.
  if (!(k.attributes & kKeyOptional)) return false;
  for (int32_t component : k.components) {
    const FieldDeclaration& field = file.fields[std::abs(component) - 1];
    std::string_view bytes = record.substr(field.offset, field.size);
    switch (field.type) {
      case FieldType::kString:
      case FieldType::kGroup:
        if (bytes.find_first_not_of(' ') != std::string_view::npos) return false;
        break;
      case FieldType::kCString:
      case FieldType::kPString:
        if (!bytes.empty() && bytes[0] != '\0') return false;
        break;
      default:
        if (bytes.find_first_not_of('\0') != std::string_view::npos) return false;
        break;
    }
  }
  return true;
}

std::string KeyEntryKey(const FileDeclaration& file, uint32_t table, int key,
                        std::string_view record, uint32_t record_number) {
  std::string entry = TablePrefix(table, uint8_t(key));
  entry += EncodeKeyValue(file, key, record);
  // Duplicate keys append the record number, so equal values still give distinct tree keys,
  // ordered by record number.
  if (file.keys[key].attributes & kKeyDuplicates) AppendBe32(entry, record_number);
  return entry;
}

}  // namespace kv::qdb
