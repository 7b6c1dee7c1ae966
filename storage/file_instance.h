// Record buffers and the per-thread attribute.
//
// A FileInstance is what file statements work on: the declaration, its record buffer
// (record-size bytes), its memo buffers (each of the memo's maximum size, filled with
// spaces) and the driver's table object while the file is open (open state, current
// key and position). A declaration with the per-thread attribute (0x10) has one
// instance per thread (thread_local, made on the thread's first use and released with
// the thread); any other declaration has one instance for the process. Every instance
// of one path shares one file object (page cache), see qdb_file.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/declarations.h"

namespace kv {

namespace qdb {
class Table;
struct TableDeleter {
  void operator()(Table* table) const;
};
}  // namespace qdb

struct FileInstance {
  explicit FileInstance(const FileDeclaration& declaration);
  ~FileInstance();
  FileInstance(const FileInstance&) = delete;
  FileInstance& operator=(const FileInstance&) = delete;

  const FileDeclaration declaration;  // a copy: a declaration built on the fly may go first
  std::string record;
  std::vector<std::string> memos;
  std::vector<uint32_t> memo_lengths;  // length-prefixed memos: the text's length
  // How much of each memo buffer the last read, SetMemo or ClearRecord filled (blanks
  // follow): the memo's text lies within it until the program writes into the buffer
  // itself, so a reader that only reads need not look at the blanks after it.
  std::vector<uint32_t> memo_filled;
  std::unique_ptr<qdb::Table, qdb::TableDeleter> table;
  // Kept by the file statements (file_access.h).
  bool driver_object = false;   // built by the first statement, released at CLOSE
  int last_error = 0;           // the result of the last statement on this instance
  uint8_t open_mode = 0;        // the access mode of the last successful OPEN
  bool in_transaction = false;  // taking part in the calling thread's LOGOUT
};

// The calling thread's instance of `declaration` (the process's one when it is not
// per-thread).
FileInstance& Instance(const FileDeclaration& declaration);

// Record buffer helpers: fields are numbered from 1 as in the layout.
// Writes a text into a STRING field: padded with spaces, or cut at the field's width.
void SetStringField(FileInstance& file, int field, std::string_view text);
std::string_view FieldBytes(const FileInstance& file, int field);
// Every STRING field blank, every other byte zero; memo buffers blank.
void ClearRecord(FileInstance& file);
// Writes a memo's text (padded with spaces, or cut at the memo's maximum size).
void SetMemo(FileInstance& file, int memo, std::string_view text);
// A memo's text without trailing spaces.
std::string_view MemoText(const FileInstance& file, int memo);
// The length of `text` without its trailing spaces.
size_t LengthWithoutTrailingBlanks(std::string_view text);

}  // namespace kv
