// Fixed-length texts are padded at their end: with blanks, or with zero bytes where a
// C string was copied in. TrimRight gives the text without that padding.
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

}  // namespace kv
