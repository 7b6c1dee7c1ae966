// Picture front end: the general syntax "@ kind-letter body [B]", dispatch to the per-kind
// compile/format/deformat functions (picture_*.cpp), the language functions and the
// number/text conversions they share.
#include "runtime/picture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/intl.h"
#include "runtime/picture_internal.h"

namespace kv {

namespace picture_detail {

// Reads up to 9 decimal digits at *pos, advancing it, so the value fits an int; -1 when no digit
// is there or a tenth digit follows. "12a" gives 12 with *pos at 'a'.
int ReadCount(std::string_view text, size_t* pos) {
  size_t start = *pos;
  int value = 0;
  while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9' && *pos - start < 9) {
    value = value * 10 + (text[*pos] - '0');
    ++*pos;
  }
  if (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') return -1;
  return *pos > start ? value : -1;
}

// Rounds |value| half up to `places` decimals from its 14-significant-digit form; the sign is
// dropped, integer has no leading zeros and decimals has exactly `places` digits.
bool DecimalDigits(double value, int places, std::string* integer, std::string* decimals) {
  integer->clear();
  decimals->clear();
  if (!std::isfinite(value)) return false;
  // 14 significant digits d0.d1...d13 times 10^exponent.
  char text[40];
  // The text is "d.ddddddddddddde±XX": text[0] is the lead digit, text + 2 the 13 after the point
  // and text + 16 the signed exponent.
  snprintf(text, sizeof text, "%.13e", std::fabs(value));
  std::string digits;
  digits.push_back(text[0]);
  digits.append(text + 2, 13);
  int exponent = atoi(text + 16);
  // Digit of weight 10^p, for p from max(exponent, 0) down to -places.
  auto digit_at = [&](int p) {
    int k = exponent - p;
    // Positions outside the 14 digits read as 0.
    return k >= 0 && k < 14 ? digits[k] - '0' : 0;
  };
  int high = exponent > 0 ? exponent : 0;
  std::vector<int> shown;  // most significant first
  for (int p = high; p >= -places; --p)
    shown.push_back(digit_at(p));
  // Rounding looks at the next digit only: 2.675 prints as 2.6750000000000e+00, so with 2 places
  // shown holds 2, 6, 7 and the 5 after it rounds up to 2.68.
  if (digit_at(-places - 1) >= 5) {
    int i = static_cast<int>(shown.size()) - 1;
    while (i >= 0 && shown[i] == 9)
      shown[i--] = 0;
    if (i >= 0) {
      ++shown[i];
    } else {
      // A carry through all nines adds a leading digit: 9.996 with 2 places becomes integer "10",
      // decimals "00".
      shown.insert(shown.begin(), 1);
      ++high;
    }
  }
  int integer_count = high + 1;
  for (int i = 0; i < integer_count; ++i) {
    // Leading zeros are dropped: 0.5 with 2 places gives integer "" and decimals "50".
    if (integer->empty() && shown[i] == 0) continue;
    integer->push_back(static_cast<char>('0' + shown[i]));
  }
  for (int i = 0; i < places; ++i)
    decimals->push_back(static_cast<char>('0' + shown[integer_count + i]));
  return true;
}

// In a picture '_' stands for a blank separator and '`' for a comma; other characters show as
// written.
char SeparatorChar(char written) {
  switch (written) {
    case '_':
      return ' ';
    case '`':
      return ',';
    default:
      return written;
  }
}

}  // namespace picture_detail

using namespace picture_detail;

std::optional<Picture> CompilePicture(std::string_view text) {
  National();  // the national settings are in place before the first picture compiles
  if (!text.empty() && text.front() == '@') text.remove_prefix(1);
  if (text.empty() || text.size() > 255) return std::nullopt;
  Picture picture;
  // A trailing B means blank when zero only if the kind letter and at least one more character
  // precede it: "N5B" qualifies, "DB" does not.
  if (text.size() >= 3 && (text.back() == 'B' || text.back() == 'b')) {
    picture.blank_when_zero = true;
    text.remove_suffix(1);
  }
  char letter = text.front();
  std::string_view body = text.substr(1);
  bool ok = false;
  switch (letter) {
    case 'S':
    case 's':
      ok = CompileString(body, &picture);
      break;
    case 'N':
    case 'n':
      ok = CompileNumeric(body, &picture);
      break;
    case 'E':
    case 'e':
      ok = CompileScientific(body, &picture);
      break;
    case 'D':
    case 'd':
      ok = CompileDate(body, &picture);
      break;
    case 'T':
    case 't':
      ok = CompileTime(body, &picture);
      break;
    case 'P':
    case 'p':
      ok = CompilePattern(letter, body, &picture);
      break;
    case 'K':
    case 'k':
      ok = CompileKeyIn(letter, body, &picture);
      break;
    default:
      break;
  }
  // Checked for every kind, so a compiler that succeeds with a length outside 1-255 still yields
  // no picture.
  if (!ok || picture.length < 1 || picture.length > 255) return std::nullopt;
  return picture;
}

std::string FormatValue(const Picture& picture, double value) {
  switch (picture.kind) {
    case PictureKind::kString:
    case PictureKind::kKeyIn:
      // The number is shown as text, e.g. 1.5 as "1.5"; the string overload handles these two
      // kinds itself, so the overloads never call each other in a loop.
      return FormatValue(picture, NumberToText(value));
    case PictureKind::kNumeric:
      return FormatNumeric(picture, value);
    case PictureKind::kScientific:
      return FormatScientific(picture, value);
    case PictureKind::kDate:
      return FormatDate(picture, value);
    case PictureKind::kTime:
      return FormatTime(picture, value);
    case PictureKind::kPattern:
      return FormatPattern(picture, value);
  }
  return {};
}

std::string FormatValue(const Picture& picture, std::string_view value) {
  switch (picture.kind) {
    case PictureKind::kString:
      return FormatString(picture, value);
    case PictureKind::kKeyIn:
      return FormatKeyIn(picture, value);
    default:
      // Text for a number kind is read by TextToNumber: "12abc" formats as 12, text with no number
      // as 0.
      return FormatValue(picture, TextToNumber(value));
  }
}

std::optional<double> DeformatNumber(const Picture& picture, std::string_view text) {
  switch (picture.kind) {
    case PictureKind::kNumeric:
      return DeformatNumeric(picture, text);
    case PictureKind::kScientific:
      return DeformatScientific(picture, text);
    case PictureKind::kDate:
      return DeformatDate(picture, text);
    case PictureKind::kTime:
      return DeformatTime(picture, text);
    case PictureKind::kPattern:
      return DeformatPattern(picture, text);
    case PictureKind::kString:
      return TextToNumber(text);
    case PictureKind::kKeyIn: {
      auto typed = DeformatKeyIn(picture, text);
      if (!typed) return std::nullopt;
      return TextToNumber(*typed);
    }
  }
  return std::nullopt;
}

std::optional<std::string> DeformatText(const Picture& picture, std::string_view text) {
  switch (picture.kind) {
    case PictureKind::kString:
      return std::string(text);
    case PictureKind::kKeyIn:
      return DeformatKeyIn(picture, text);
    default: {
      auto number = DeformatNumber(picture, text);
      return NumberToText(number ? *number : 0);
    }
  }
}

std::string FormatFunction(double value, std::string_view picture_text) {
  auto picture = CompilePicture(picture_text);
  return picture ? FormatValue(*picture, value) : std::string();
}

std::string FormatFunction(std::string_view value, std::string_view picture_text) {
  auto picture = CompilePicture(picture_text);
  return picture ? FormatValue(*picture, value) : std::string();
}

std::string DeformatFunction(std::string_view text, std::string_view picture_text) {
  auto picture = CompilePicture(picture_text);
  if (!picture) return {};
  // A key-in text that does not fit its template gives an empty result, as an invalid picture
  // does.
  return DeformatText(*picture, text).value_or(std::string());
}

std::string NumberToText(double value) {
  if (value == 0) return "0";  // also -0
  char text[40];
  // %.14g rounds to 14 significant digits and drops trailing zeros: 1.0 / 3 gives
  // "0.33333333333333", 1.5e20 gives "1.5e+20".
  snprintf(text, sizeof text, "%.14g", value);
  return text;
}

double TextToNumber(std::string_view text) {
  // Trailing blanks go before the 40-character cut, so a wide padded field keeps its number;
  // all-blank text becomes empty and gives 0.
  size_t end = text.find_last_not_of(' ');
  text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
  if (text.size() > 40) text = text.substr(0, 40);
  size_t length = DecimalNumberLength(text);
  // strtod sees only the prefix DecimalNumberLength accepted, so it never reads hexadecimal, inf
  // or nan.
  return length == 0 ? 0 : std::strtod(std::string(text.substr(0, length)).c_str(), nullptr);
}

size_t DecimalNumberLength(std::string_view text) {
  size_t i = 0;
  auto digits = [&] {
    size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      ++i;
    return i - from;
  };
  while (i < text.size() && text[i] == ' ')
    ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // A sign or point with no digits, as in "-" or ".", is no number.
  if (mantissa == 0) return 0;
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // An exponent without digits is left out: for "1e+" the length covers only "1".
    if (digits() > 0) end = i;
  }
  return end;
}

}  // namespace kv
