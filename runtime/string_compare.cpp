// Blank-padded comparison by collation weight. A small reader yields one side's characters
// through the digraph expansion and then blanks forever, so both sides are walked in step
// until both are used up.
#include "runtime/string_compare.h"

#include "runtime/character_tables.h"

namespace kv {
namespace {

class CharReader {
 public:
  CharReader(std::string_view text, bool ignore_case)
      : text_(text), ignore_case_(ignore_case), digraphs_(HasDigraphs()) {}

  bool Done() const { return pos_ >= text_.size() && pending_ == 0; }

  // The next character, or a blank past the end.
  uint8_t Next() {
    uint8_t c;
    if (pending_) {
      c = pending_;
      pending_ = 0;
    } else if (pos_ < text_.size()) {
      c = static_cast<uint8_t>(text_[pos_++]);
      if (ignore_case_) c = ToUpper(c);
      if (digraphs_) {
        std::string_view expansion = DigraphOf(c);
        if (!expansion.empty()) {
          c = static_cast<uint8_t>(expansion[0]);
          pending_ = static_cast<uint8_t>(expansion[1]);
        }
      }
    } else {
      c = ' ';
    }
    return ignore_case_ ? ToUpper(c) : c;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  uint8_t pending_ = 0;
  bool ignore_case_;
  bool digraphs_;
};

}  // namespace

int CompareStrings(std::string_view a, std::string_view b, bool ignore_case) {
  CharReader left(a, ignore_case);
  CharReader right(b, ignore_case);
  while (!left.Done() || !right.Done()) {
    int diff = CollationWeight(left.Next()) - CollationWeight(right.Next());
    if (diff != 0) return diff;
  }
  return 0;
}

bool StringsEqual(std::string_view a, std::string_view b, bool ignore_case) {
  return CompareStrings(a, b, ignore_case) == 0;
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = static_cast<char>(ToUpper(static_cast<uint8_t>(c)));
  return result;
}

std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = static_cast<char>(ToLower(static_cast<uint8_t>(c)));
  return result;
}

void UpperInPlace(uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i)
    bytes[i] = ToUpper(bytes[i]);
}

void CollationTransform(uint8_t* bytes, size_t size, bool ignore_case) {
  if (!HasDigraphs()) {
    for (size_t i = 0; i < size; ++i) {
      bytes[i] = CollationWeight(ignore_case ? ToUpper(bytes[i]) : bytes[i]);
    }
    return;
  }
  std::string original(reinterpret_cast<const char*>(bytes), size);
  CharReader reader(original, ignore_case);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = CollationWeight(reader.Next());
}

void KeyCollation(char* text, size_t length, bool /*oem*/) {
  CollationTransform(reinterpret_cast<uint8_t*>(text), length, false);
}

}  // namespace kv
