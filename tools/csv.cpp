// CSV records; see csv.h.
#include "tools/csv.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace kv::tool {

namespace {

constexpr std::array<bool, 256> ByteSet(std::initializer_list<char> bytes) {
  std::array<bool, 256> set{};
  for (char c : bytes)
    set[uint8_t(c)] = true;
  return set;
}

// The bytes that make a field quoted: comma, double quote, CR and LF. The same bytes end a
// run of plain characters in a field that is not quoted.
constexpr auto kQuoted = ByteSet({',', '"', '\r', '\n'});
// The bytes that end a run of plain characters inside a quoted field.
constexpr auto kQuotedRunEnd = ByteSet({'"', '\n'});

// Whether any of the eight bytes of `word` is `byte` (a zero byte of their difference).
constexpr bool HasByte(uint64_t word, char byte) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  uint64_t x = word ^ (kOnes * uint8_t(byte));
  return ((x - kOnes) & ~x & 0x8080808080808080u) != 0;
}

void AppendField(const std::string& field, std::string* out) {
  size_t first = 0;
  // Eight bytes at a time while none of them makes the field quoted.
  for (uint64_t word; first + 8 <= field.size(); first += 8) {
    std::memcpy(&word, field.data() + first, 8);
    if (HasByte(word, ',') || HasByte(word, '"') || HasByte(word, '\r') || HasByte(word, '\n'))
      break;
  }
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

bool CsvReader::Fill() {
  std::streamsize got = in_.sgetn(buffer_.data(), std::streamsize(buffer_.size()));
  at_ = 0;
  end_ = got > 0 ? size_t(got) : 0;
  return end_ > 0;
}

void CsvReader::TakeRun(std::string* field, const bool* stops) {
  size_t from = at_;
  while (at_ < end_ && !stops[uint8_t(buffer_[at_])])
    ++at_;
  field->append(buffer_.data() + from, at_ - from);
}

bool CsvReader::NextLine(std::vector<std::string>* fields, std::string* error) {
  error->clear();
  int c = Get();
  if (at_start_) {
    at_start_ = false;
    // The byte-order mark some editors write first is no part of the first column's name.
    if (c == 0xEF && Peek() == 0xBB) {
      Get();
      if (Peek() == 0xBF) {
        Get();
        c = Get();
      } else {
        --at_;  // the 0xBB just read is still in the block
      }
    }
  }
  if (c == kEnd) {
    fields->clear();
    return false;
  }
  record_line_ = line_;
  // The strings of the last record are reused, so that a record allocates nothing new.
  size_t count = 0;
  auto next_field = [&]() -> std::string& {
    if (count == fields->size()) fields->emplace_back();
    std::string& field = (*fields)[count++];
    field.clear();
    return field;
  };
  std::string* field = &next_field();
  bool quoted = false;  // inside a quoted field
  bool was_quoted = false;
  for (;; c = Get()) {
    if (quoted) {
      if (c == kEnd) {
        *error = "the file ends inside a quoted field";
        fields->resize(count);
        return false;
      }
      if (c == '"') {
        if (Peek() == '"') {
          Get();
          *field += '"';
        } else {
          quoted = false;
        }
        continue;
      }
      if (c == '\n') ++line_;
      *field += char(c);
      TakeRun(field, kQuotedRunEnd.data());
      continue;
    }
    if (c == '"' && field->empty() && !was_quoted) {
      quoted = was_quoted = true;
      continue;
    }
    if (c == ',' || c == '\n' || c == '\r' || c == kEnd) {
      last_quoted_ = was_quoted;
      was_quoted = false;
      if (c == ',') {
        field = &next_field();
        continue;
      }
      if (c == '\r' && Peek() == '\n') Get();
      if (c != kEnd) ++line_;
      fields->resize(count);
      return true;
    }
    if (was_quoted) {
      *error = "text after the closing quote of a field";
      fields->resize(count);
      return false;
    }
    *field += char(c);
    TakeRun(field, kQuoted.data());
  }
}

}  // namespace kv::tool
