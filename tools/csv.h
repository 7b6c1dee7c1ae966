// CSV as RFC 4180 writes it: fields separated by commas, records ended by CRLF; a field
// holding a comma, a double quote, CR or LF is enclosed in double quotes, with each
// double quote inside written twice. The reader also takes LF alone as a line end, skips
// blank lines, skips a UTF-8 byte-order mark at the start and reports the line each record
// starts on.
//
// The reader reads its input in blocks of its own (so its memory does not grow with the
// file), copies each run of plain characters into a field at once, and reuses the strings
// of `fields`. It reads ahead of the records it has returned.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace kv::tool {

// One record's fields, quoted where needed, followed by CRLF.
std::string CsvRecord(const std::vector<std::string>& fields);
// The same, appended to `out`.
void AppendCsvRecord(const std::vector<std::string>& fields, std::string* out);

class CsvReader {
 public:
  explicit CsvReader(std::istream& in) : in_(*in.rdbuf()), buffer_(kBufferSize) {}
  // The next record; false at the end of the input. `*error` is set (and false returned)
  // when the input ends inside a quoted field or a quote is followed by other text.
  bool Next(std::vector<std::string>* fields, std::string* error);
  // The line (1-based) the record last read starts on.
  size_t line() const { return record_line_; }

 private:
  static constexpr size_t kBufferSize = 1 << 16;
  static constexpr int kEnd = -1;

  bool NextLine(std::vector<std::string>* fields, std::string* error);
  // The next byte (0-255), or kEnd; Peek leaves it to be read.
  int Get() { return at_ < end_ || Fill() ? uint8_t(buffer_[at_++]) : kEnd; }
  int Peek() { return at_ < end_ || Fill() ? uint8_t(buffer_[at_]) : kEnd; }
  bool Fill();
  // Appends to `field` the bytes up to the next one marked in `stops` (256 entries, one
  // per byte value) or the end of the block.
  void TakeRun(std::string* field, const bool* stops);

  std::streambuf& in_;
  std::vector<char> buffer_;
  size_t at_ = 0, end_ = 0;
  bool at_start_ = true;
  bool last_quoted_ = false;
  size_t line_ = 1;
  size_t record_line_ = 0;
};

}  // namespace kv::tool
