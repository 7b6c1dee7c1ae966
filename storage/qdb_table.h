// The data-file driver: the operations that file statements pass on, on a FileInstance
// (declaration, record buffer, memo buffers, open state). Each returns 0 or a file error
// code (2, 5, 33, 35, 36, 37, 40, 45, 47, 52, 54, 75, 79, or 300 + n for an
// operating-system failure); it never posts: the statement layer records the result as
// the file's last error and posts it. Changes are committed at the end of each
// operation. Keys are numbered from 0 in declaration order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/file_instance.h"

namespace kv::qdb {

constexpr int kErrorNotAvailable = 33;
constexpr int kErrorRecordNotFound = 35;
constexpr int kErrorFileNotOpen = 37;
constexpr int kErrorDuplicateKey = 40;
constexpr int kErrorInvalidDeclaration = 47;
constexpr int kErrorAlreadyOpen = 52;
constexpr int kErrorNoCreateAttribute = 54;
constexpr int kErrorInvalidFieldType = 75;
constexpr int kErrorUnsupportedType = 79;

constexpr int kRecordOrder = -1;  // `key` argument meaning "the file" (record order)

// Checks a declaration before first use: record size above 15104 or more than 240 keys
// 47, an array key component 75, a field type that cannot be stored 79.
[[nodiscard]] int CheckDeclaration(const FileDeclaration& file);

// OPEN: access mode bits 0-1 (0 read, 1 write, 2 read/write), sharing bits 4-6.
[[nodiscard]] int Open(FileInstance& file, uint8_t mode);
// CREATE: creates the disk file when missing and the table (an existing table of that
// name loses its records and takes the new definition), then closes it.
[[nodiscard]] int Create(FileInstance& file);
[[nodiscard]] int Close(FileInstance& file);
bool IsOpen(const FileInstance& file);

[[nodiscard]] int Add(FileInstance& file);
[[nodiscard]] int Put(FileInstance& file);
[[nodiscard]] int Delete(FileInstance& file);
// BUILD: every key and the count records made again from the data records; 40 (and
// nothing changed) when two records collide on a unique key.
[[nodiscard]] int Build(FileInstance& file);

// SET(file) (key = kRecordOrder) and SET(key): from the first (NEXT) or last (PREVIOUS).
[[nodiscard]] int Set(FileInstance& file, int key);
// SET(key, key): from the key value now in the record buffer.
[[nodiscard]] int SetFromRecord(FileInstance& file, int key);
[[nodiscard]] int Next(FileInstance& file);
[[nodiscard]] int Previous(FileInstance& file);
[[nodiscard]] int Get(FileInstance& file, uint32_t record_number);

// POSITION(file) / POSITION(key): the record number (4 bytes, big-endian), followed for
// a key by the key's encoded value built from the record as last read.
[[nodiscard]] int Position(FileInstance& file, int key, std::string* position);
// RESET: sequential processing starts at that position (the next NEXT reads it).
[[nodiscard]] int Reset(FileInstance& file, int key, std::string_view position);
// REGET: reads the record at a position again; 35 when it is gone.
[[nodiscard]] int Reget(FileInstance& file, int key, std::string_view position);
// DUPLICATE(key): whether the key value in the record buffer belongs to another record.
[[nodiscard]] int Duplicate(FileInstance& file, int key, bool* duplicate);
[[nodiscard]] int Records(FileInstance& file, uint32_t* count);
[[nodiscard]] int Bytes(FileInstance& file, uint32_t* bytes);
// NAME: the full path as opened, plus "\!" and the table name unless it is "UNNAMED";
// the declared name when the file is not open.
std::string Name(const FileInstance& file);

}  // namespace kv::qdb
