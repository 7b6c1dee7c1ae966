// CSV as RFC 4180 writes it: fields separated by commas, records ended by CRLF; a field
// holding a comma, a double quote, CR or LF is enclosed in double quotes, with each
// double quote inside written twice. The reader also takes LF alone as a line end, skips
// blank lines, skips a UTF-8 byte-order mark at the start and reports the line each record
// starts on.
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
  explicit CsvReader(std::istream& in) : in_(in) {}
  // The next record; false at the end of the input. `*error` is set (and false returned)
  // when the input ends inside a quoted field or a quote is followed by other text.
  bool Next(std::vector<std::string>* fields, std::string* error);
  // The line (1-based) the record last read starts on.
  size_t line() const { return record_line_; }

 private:
  bool NextLine(std::vector<std::string>* fields, std::string* error);

  std::istream& in_;
  bool at_start_ = true;
  bool last_quoted_ = false;
  size_t line_ = 1;
  size_t record_line_ = 0;
};

}  // namespace kv::tool
