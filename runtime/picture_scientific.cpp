// Scientific pictures: @E size [grouping] [indicator places] [B].
//
// Layout, right-aligned in the size and padded with blanks on the left:
//   [-] d [point ddd{grouping ddd}] e (+|-) dd[d]
// one digit before the point (not zero unless the value is 0), the decimal places with the
// grouping character (only when one is written) between groups of three, then 'e', the
// exponent's sign and at least two exponent digits. The mantissa is rounded half up from
// the value's 14 significant digits. With the implied point 'v' no point is shown and the
// point is read back after the first digit. A value that does not fit shows '#'.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/picture_internal.h"

namespace kv::picture_detail {

bool CompileScientific(std::string_view body, Picture* picture) {
  NumberLayout layout;
  size_t pos = 0;
  int size = ReadCount(body, &pos);
  if (size < 7 || size > 255) return false;
  auto is_indicator = [](char c) { return c == '.' || c == '`' || c == 'v' || c == 'V'; };
  if (pos < body.size() && (body[pos] == '.' || body[pos] == '`' || body[pos] == '_') &&
      (pos + 1 == body.size() || is_indicator(body[pos + 1]))) {
    layout.grouping = SeparatorChar(body[pos++]);
  }
  layout.point = '.';
  if (pos < body.size() && is_indicator(body[pos])) {
    layout.indicator = body[pos] == 'V' ? 'v' : body[pos];
    layout.point = layout.indicator == '`' ? ',' : layout.indicator == 'v' ? 0 : '.';
    ++pos;
    if (pos < body.size()) {
      layout.places = ReadCount(body, &pos);
      if (layout.places < 0 || layout.places > 255) return false;
    }
  }
  if (pos != body.size()) return false;
  if (layout.grouping && layout.grouping == layout.point) return false;
  int group_positions = layout.places > 3 ? (layout.places - 1) / 3 : 0;
  if (layout.places + group_positions + 7 > size) return false;
  picture->kind = PictureKind::kScientific;
  picture->length = size;
  picture->number = layout;
  return true;
}

std::string FormatScientific(const Picture& picture, double value) {
  const NumberLayout& layout = picture.number;
  const size_t length = static_cast<size_t>(picture.length);
  if (picture.blank_when_zero && value == 0) return std::string(length, ' ');
  if (!std::isfinite(value)) return std::string(length, '#');
  char text[40];
  snprintf(text, sizeof text, "%.13e", std::fabs(value));
  std::string digits;  // 14 significant digits
  digits.push_back(text[0]);
  digits.append(text + 2, 13);
  int exponent = atoi(text + 16);
  // Keep 1 + places digits, rounded half up.
  size_t keep = static_cast<size_t>(1 + layout.places);
  std::string mantissa = digits.substr(0, std::min(keep, digits.size()));
  if (keep < digits.size() && digits[keep] >= '5') {
    int i = static_cast<int>(mantissa.size()) - 1;
    while (i >= 0 && mantissa[i] == '9')
      mantissa[i--] = '0';
    if (i >= 0) {
      ++mantissa[i];
    } else {
      mantissa.insert(mantissa.begin(), '1');
      mantissa.pop_back();
      ++exponent;
    }
  }
  mantissa.resize(keep, '0');
  if (value == 0) exponent = 0;

  std::string shown;
  if (value < 0) shown.push_back('-');
  shown.push_back(mantissa[0]);
  if (layout.places > 0) {
    if (layout.point) shown.push_back(layout.point);
    for (int i = 0; i < layout.places; ++i) {
      if (i > 0 && i % 3 == 0 && layout.grouping) shown.push_back(layout.grouping);
      shown.push_back(mantissa[static_cast<size_t>(1 + i)]);
    }
  }
  char exponent_text[16];
  snprintf(exponent_text, sizeof exponent_text, "e%c%02d", exponent < 0 ? '-' : '+',
           std::abs(exponent));
  shown += exponent_text;
  if (shown.size() > length) return std::string(length, '#');
  return std::string(length - shown.size(), ' ') + shown;
}

std::optional<double> DeformatScientific(const Picture& picture, std::string_view text) {
  const NumberLayout& layout = picture.number;
  std::string number;
  bool point_placed = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || (layout.grouping && c == layout.grouping)) continue;
    if (layout.point && c == layout.point) {
      number.push_back('.');
      point_placed = true;
      continue;
    }
    number.push_back(c);
  }
  if (number.empty()) return 0.0;
  if (!layout.point && !point_placed && layout.places > 0) {
    // Implied point: after the first digit of the mantissa.
    size_t first = number.find_first_of("0123456789");
    if (first != std::string::npos)
      number.insert(number.begin() + static_cast<std::ptrdiff_t>(first) + 1, '.');
  }
  char* end = nullptr;
  double value = strtod(number.c_str(), &end);
  if (end == number.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  if (number.find_first_of("xXnN") != std::string::npos) return std::nullopt;  // hex, nan
  return value;
}

}  // namespace kv::picture_detail
