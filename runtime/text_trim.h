// Fixed-length texts are padded at their end: with blanks, or with zero bytes where a
// C string was copied in. TrimRight gives the text without that padding; FixedWidth gives
// a text as a STRING(width) holds it.
#pragma once

#include <string>
#include <string_view>

namespace kv {

inline std::string TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0'))
    --n;
  return std::string(text.substr(0, n));
}

// Cut at `width`, or blank-padded to it.
inline std::string FixedWidth(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace kv
