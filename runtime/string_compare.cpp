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
      : text_(text), upper_(UpperTable()), ignore_case_(ignore_case), digraphs_(HasDigraphs()) {}

  bool Done() const { return pos_ >= text_.size() && pending_ == 0; }

  // The next character, or a blank past the end.
  uint8_t Next() {
    uint8_t c;
    if (pending_) {
      c = pending_;
      pending_ = 0;
    } else if (pos_ < text_.size()) {
      c = static_cast<uint8_t>(text_[pos_++]);
      if (ignore_case_) c = upper_[c];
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
    return ignore_case_ ? upper_[c] : c;
  }

 private:
  std::string_view text_;
  const uint8_t* upper_;
  size_t pos_ = 0;
  uint8_t pending_ = 0;
  bool ignore_case_;
  bool digraphs_;
};

}  // namespace

int CompareStrings(std::string_view a, std::string_view b, bool ignore_case) {
  if (!HasDigraphs()) {
    // One character for one: map both sides in step, then the longer tail against blanks.
    const uint8_t* weight = WeightTable();
    const uint8_t* upper = UpperTable();
    auto key = [&](char c) {
      uint8_t u = static_cast<uint8_t>(c);
      return weight[ignore_case ? upper[u] : u];
    };
    size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
      if (a[i] == b[i]) continue;
      int diff = key(a[i]) - key(b[i]);
      if (diff != 0) return diff;
    }
    const int blank = key(' ');
    std::string_view tail = a.size() > common ? a.substr(common) : b.substr(common);
    int sign = a.size() > common ? 1 : -1;
    for (char c : tail) {
      int diff = key(c) - blank;
      if (diff != 0) return sign * diff;
    }
    return 0;
  }
  const uint8_t* weight = WeightTable();
  CharReader left(a, ignore_case);
  CharReader right(b, ignore_case);
  while (!left.Done() || !right.Done()) {
    int diff = weight[left.Next()] - weight[right.Next()];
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

// Keys map every byte of their text fields: the tables are looked up once per call.
void UpperInPlace(uint8_t* bytes, size_t size) {
  const uint8_t* upper = UpperTable();
  for (size_t i = 0; i < size; ++i)
    bytes[i] = upper[bytes[i]];
}

void CollationTransform(uint8_t* bytes, size_t size, bool ignore_case) {
  if (!HasDigraphs()) {
    const uint8_t* upper = UpperTable();
    const uint8_t* weight = WeightTable();
    for (size_t i = 0; i < size; ++i)
      bytes[i] = weight[ignore_case ? upper[bytes[i]] : bytes[i]];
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
