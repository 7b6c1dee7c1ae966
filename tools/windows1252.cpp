// Windows-1252 and UTF-8; see windows1252.h. Bytes 0x00-0x7F and 0xA0-0xFF are the
// characters of the same number; 0x80-0x9F follow the table below.
#include "tools/windows1252.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kv::tool {
namespace {

// The characters of bytes 0x80 to 0x9F.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t CharacterOf(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

bool ByteOf(uint32_t character, char* byte) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    *byte = char(character);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == character) {
      *byte = char(0x80 + i);
      return true;
    }
  }
  return false;
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 character at `at`; false when the bytes there are not one.
bool DecodeUtf8(std::string_view s, size_t* at, uint32_t* c) {
  uint8_t b = uint8_t(s[*at]);
  int extra = b < 0x80             ? 0
              : (b & 0xE0) == 0xC0 ? 1
              : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3
                                   : -1;
  if (extra < 0 || *at + extra >= s.size()) return false;
  uint32_t value = extra == 0 ? b : b & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    uint8_t next = uint8_t(s[*at + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = value << 6 | (next & 0x3F);
  }
  static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
  if (value < kLeast[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return false;
  *at += extra + 1;
  *c = value;
  return true;
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  AppendWindows1252AsUtf8(text, &out);
  return out;
}

void AppendWindows1252AsUtf8(std::string_view text, std::string* out) {
  // Most text is ASCII, the same bytes in both sets: runs of it are copied whole.
  size_t at = 0;
  while (at < text.size()) {
    size_t run = at;
    // Eight bytes at a time while none has its high bit set.
    for (uint64_t word; run + 8 <= text.size(); run += 8) {
      std::memcpy(&word, text.data() + run, 8);
      if (word & 0x8080808080808080u) break;
    }
    while (run < text.size() && uint8_t(text[run]) < 0x80)
      ++run;
    out->append(text, at, run - at);
    for (at = run; at < text.size() && uint8_t(text[at]) >= 0x80; ++at)
      AppendUtf8(*out, CharacterOf(uint8_t(text[at])));
  }
}

bool Utf8ToWindows1252(std::string_view utf8, std::string* out, std::string* problem) {
  out->clear();
  for (size_t at = 0; at < utf8.size();) {
    uint32_t c = 0;
    if (!DecodeUtf8(utf8, &at, &c)) {
      *problem = "invalid UTF-8";
      return false;
    }
    char byte;
    if (!ByteOf(c, &byte)) {
      char text[16];
      std::snprintf(text, sizeof text, "U+%04X", unsigned(c));
      *problem = text;
      return false;
    }
    *out += byte;
  }
  return true;
}

}  // namespace kv::tool
