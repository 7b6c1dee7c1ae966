// CSV records; see csv.h.
#include "tools/csv.h"

#include <array>
#include <cstdint>

namespace kv::tool {

namespace {

// The bytes that make a field quoted: comma, double quote, CR and LF.
constexpr auto kQuoted = [] {
  std::array<bool, 256> quoted{};
  for (char c : {',', '"', '\r', '\n'})
    quoted[uint8_t(c)] = true;
  return quoted;
}();

void AppendField(const std::string& field, std::string* out) {
  size_t first = 0;
  while (first < field.size() && !kQuoted[uint8_t(field[first])])
    ++first;
  if (first == field.size()) {
    *out += field;
    return;
  }
  *out += '"';
  out->append(field, 0, first);
  for (size_t i = first; i < field.size(); ++i) {
    if (field[i] == '"') *out += '"';
    *out += field[i];
  }
  *out += '"';
}

}  // namespace

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string out;
  AppendCsvRecord(fields, &out);
  return out;
}

void AppendCsvRecord(const std::vector<std::string>& fields, std::string* out) {
  // A record of one empty field is written quoted, so that no line is blank.
  if (fields.size() == 1 && fields[0].empty()) {
    *out += "\"\"\r\n";
    return;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) *out += ',';
    AppendField(fields[i], out);
  }
  *out += "\r\n";
}

bool CsvReader::Next(std::vector<std::string>* fields, std::string* error) {
  while (NextLine(fields, error)) {
    bool blank = fields->size() == 1 && (*fields)[0].empty() && !last_quoted_;
    if (!blank) return true;
  }
  return false;
}

bool CsvReader::NextLine(std::vector<std::string>* fields, std::string* error) {
  fields->clear();
  error->clear();
  int c = in_.get();
  if (at_start_) {
    at_start_ = false;
    // The byte-order mark some editors write first is no part of the first column's name.
    if (c == 0xEF && in_.peek() == 0xBB) {
      in_.get();
      if (in_.peek() == 0xBF) {
        in_.get();
        c = in_.get();
      } else {
        in_.unget();
      }
    }
  }
  if (c == EOF) return false;
  record_line_ = line_;
  std::string field;
  bool quoted = false;  // inside a quoted field
  bool was_quoted = false;
  for (;; c = in_.get()) {
    if (quoted) {
      if (c == EOF) {
        *error = "the file ends inside a quoted field";
        return false;
      }
      if (c == '"') {
        if (in_.peek() == '"') {
          in_.get();
          field += '"';
        } else {
          quoted = false;
        }
        continue;
      }
      if (c == '\n') ++line_;
      field += char(c);
      continue;
    }
    if (c == '"' && field.empty() && !was_quoted) {
      quoted = was_quoted = true;
      continue;
    }
    if (c == ',' || c == '\n' || c == '\r' || c == EOF) {
      last_quoted_ = was_quoted;
      fields->push_back(std::move(field));
      field.clear();
      was_quoted = false;
      if (c == ',') continue;
      if (c == '\r' && in_.peek() == '\n') in_.get();
      if (c != EOF) ++line_;
      return true;
    }
    if (was_quoted) {
      *error = "text after the closing quote of a field";
      return false;
    }
    field += char(c);
  }
}

}  // namespace kv::tool
