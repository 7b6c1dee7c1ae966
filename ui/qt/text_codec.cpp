// Windows-1252: bytes 00-7F and A0-FF are the Unicode code points of the same number;
// 80-9F hold the characters of the table below (five of them are unassigned).
#include "ui/qt/text_codec.h"

namespace kv::qt {
namespace {

constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// The Windows-1252 byte of a UTF-16 unit, or -1.
int ByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == c && c != 0) return 0x80 + i;
  }
  return -1;
}

}  // namespace

QString FromProgram(const std::string& text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b < 0xA0) {
      out += QChar(kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(0xFFFD));
    } else {
      out += QChar(char16_t(b));
    }
  }
  return out;
}

std::string ToProgram(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) {
    int b = ByteOf(c.unicode());
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

bool Encodable(const QString& text) {
  for (QChar c : text) {
    if (ByteOf(c.unicode()) < 0) return false;
  }
  return true;
}

QValidator::State Cp1252Validator::validate(QString& input, int&) const {
  if (!Encodable(input)) return Invalid;
  if (max_ > 0 && input.size() > max_) return Invalid;
  return Acceptable;
}

}  // namespace kv::qt
