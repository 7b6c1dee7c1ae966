// Pattern pictures: @P text P (or @p text p). Inside the text '#' is a digit position that
// always shows its digit, '<' a digit position that is blank while it holds a leading zero;
// every other character is shown as it is, except that a literal standing between blanked
// leading positions is blanked with them. The value is rounded to a whole number and its
// digits fill the digit positions from the right; a number with more digits than
// positions shows '#' everywhere. A negative number shows its minus in the blanked
// position nearest to its first digit ('#' everywhere when there is none).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/character_tables.h"
#include "runtime/picture_internal.h"

namespace kv::picture_detail {

bool CompilePattern(char kind_letter, std::string_view body, Picture* picture) {
  if (body.size() < 2 || body.back() != kind_letter) return false;
  body.remove_suffix(1);
  for (char c : body) {
    PicturePosition position;
    if (c == '#' || c == '<') {
      position.code = PositionCode::kIntegerDigit;
      position.suppress_zero = c == '<';
      position.fill = c == '<' ? ' ' : '0';
    } else {
      position.code = PositionCode::kLiteral;
      position.fill = c;
    }
    picture->positions.push_back(position);
  }
  picture->kind = PictureKind::kPattern;
  picture->length = static_cast<int>(body.size());
  return true;
}

std::string FormatPattern(const Picture& picture, double value) {
  const size_t length = static_cast<size_t>(picture.length);
  const std::string overflow(length, '#');
  if (picture.blank_when_zero && value == 0) return std::string(length, ' ');
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) return overflow;
  double rounded = std::round(std::fabs(value));
  char digits_text[32];
  snprintf(digits_text, sizeof digits_text, "%.0f", rounded);
  std::string digits = rounded == 0 ? "" : digits_text;
  bool negative = value < 0 && rounded != 0;

  std::string text(length, ' ');
  for (size_t i = 0; i < length; ++i)
    text[i] = picture.positions[i].fill;
  // Digit positions from the right; `blanked` marks leading positions shown as blank.
  std::vector<bool> blanked(length, false);
  size_t placed = 0;
  for (size_t k = length; k-- > 0;) {
    const PicturePosition& position = picture.positions[k];
    if (position.code != PositionCode::kIntegerDigit) continue;
    if (placed < digits.size()) {
      text[k] = digits[digits.size() - 1 - placed++];
    } else {
      text[k] = position.suppress_zero ? ' ' : '0';
      blanked[k] = position.suppress_zero;
    }
  }
  if (placed < digits.size()) return overflow;
  // Literals: blanked when the nearest digit position on the right is blanked and every
  // digit position on the left is blanked.
  bool all_left_blanked = true;
  bool any_left = false;
  for (size_t k = 0; k < length; ++k) {
    const PicturePosition& position = picture.positions[k];
    if (position.code == PositionCode::kIntegerDigit) {
      any_left = true;
      all_left_blanked = all_left_blanked && blanked[k];
      continue;
    }
    if (!any_left || !all_left_blanked) continue;
    size_t right = k + 1;
    while (right < length && picture.positions[right].code != PositionCode::kIntegerDigit)
      ++right;
    if (right < length && blanked[right]) {
      text[k] = ' ';
      blanked[k] = true;
    }
  }
  if (negative) {
    // The blanked digit position nearest to the first shown digit.
    size_t first_shown = length;
    for (size_t k = 0; k < length; ++k) {
      if (picture.positions[k].code == PositionCode::kIntegerDigit && !blanked[k]) {
        first_shown = k;
        break;
      }
    }
    size_t k = first_shown;
    while (k-- > 0) {
      if (picture.positions[k].code == PositionCode::kIntegerDigit && blanked[k]) break;
    }
    if (k >= first_shown) return overflow;
    text[k] = '-';
  }
  return text;
}

std::optional<double> DeformatPattern(const Picture& picture, std::string_view text) {
  bool in_layout = text.size() == picture.positions.size();
  for (size_t k = 0; in_layout && k < text.size(); ++k) {
    const PicturePosition& position = picture.positions[k];
    if (position.code == PositionCode::kLiteral && text[k] != position.fill && text[k] != ' ') {
      in_layout = false;
    }
  }
  std::string digits;
  bool negative = false;
  for (size_t k = 0; k < text.size(); ++k) {
    char c = text[k];
    if (in_layout && picture.positions[k].code == PositionCode::kLiteral) continue;
    if (IsDigitChar(static_cast<uint8_t>(c))) {
      digits.push_back(c);
    } else if (c == '-' && digits.empty()) {
      negative = true;  // a dash after the first digit is a literal typed by hand
    } else if ((in_layout && c != ' ' && c != '-') || IsLetter(static_cast<uint8_t>(c))) {
      return std::nullopt;
    }
  }
  if (digits.empty()) {
    return text.find_first_not_of(' ') == std::string_view::npos || in_layout
               ? std::optional<double>(0.0)
               : std::nullopt;
  }
  if (digits.size() > 15) return std::nullopt;
  double value = std::stod(digits);
  return negative ? -value : value;
}

}  // namespace kv::picture_detail
