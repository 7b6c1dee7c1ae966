// Numeric pictures: @N [currency] [sign] [fill] size [grouping] [indicator places]
// [trailing sign] [trailing currency].
//
// The display is built from the right: trailing currency, trailing sign, decimals, point,
// then the integer positions, in which digits stand in groups of three with the grouping
// character between groups; then leading sign and leading currency. With a blank fill the
// leading sign and currency float to the left of the first digit; with the '0' and '*'
// fills they stay at the left edge. A value whose integer digits do not fit shows '#' in
// every position. A negative value in a picture without a sign shows a minus in a free
// leading integer position (or '#' when there is none) rather than losing its sign.
#include <cmath>
#include <cstdlib>

#include "runtime/picture_internal.h"

namespace kv::picture_detail {
namespace {

bool IsIndicator(char c) {
  return c == '.' || c == '`' || c == 'v' || c == 'V';
}
bool IsGrouping(char c) {
  return c == '.' || c == '-' || c == '_' || c == '`';
}

// "$" or "~text~" at `*pos`; false when there is none, `*bad` when a '~' is unclosed.
bool ReadCurrency(std::string_view body, size_t* pos, std::string* currency, bool* bad) {
  if (*pos >= body.size()) return false;
  if (body[*pos] == '$') {
    *currency = "$";
    ++*pos;
    return true;
  }
  if (body[*pos] != '~') return false;
  size_t close = body.find('~', *pos + 1);
  if (close == std::string_view::npos || close == *pos + 1) {
    *bad = true;
    return false;
  }
  *currency = std::string(body.substr(*pos + 1, close - *pos - 1));
  *pos = close + 1;
  return true;
}

}  // namespace

bool CompileNumeric(std::string_view body, Picture* picture) {
  NumberLayout layout;
  size_t pos = 0;
  bool bad = false;
  ReadCurrency(body, &pos, &layout.currency, &bad);
  if (bad) return false;
  if (pos < body.size() && (body[pos] == '-' || body[pos] == '(')) layout.sign = body[pos++];
  if (pos < body.size() && (body[pos] == '0' || body[pos] == '*' || body[pos] == '_')) {
    // A '0' directly followed by the end or a non-digit is the size 0, not the fill.
    if (pos + 1 < body.size() && body[pos + 1] >= '0' && body[pos + 1] <= '9') {
      layout.fill = body[pos++];
    } else if (body[pos] != '0') {
      layout.fill = body[pos++];
    }
  }
  int size = ReadCount(body, &pos);
  if (size < 1 || size > 255) return false;
  // A grouping character is one followed by another separator or the end; a '-' at the very
  // end of a picture without leading sign is read as the trailing minus instead.
  if (pos < body.size() && IsGrouping(body[pos])) {
    bool at_end = pos + 1 == body.size();
    bool before_separator = !at_end && (IsIndicator(body[pos + 1]) || IsGrouping(body[pos + 1]));
    bool trailing_minus = body[pos] == '-' && at_end && layout.sign == 0;
    if ((at_end || before_separator) && !trailing_minus) {
      layout.grouping = SeparatorChar(body[pos]);
      ++pos;
    }
  }
  if (pos < body.size() && IsIndicator(body[pos])) {
    layout.indicator = body[pos] == 'V' ? 'v' : body[pos];
    ++pos;
    if (pos < body.size() && body[pos] >= '0' && body[pos] <= '9') {
      layout.places = ReadCount(body, &pos);
      if (layout.places < 0 || layout.places > 255) return false;
    }
  }
  bool leading_sign = layout.sign != 0;
  if (pos < body.size() && body[pos] == '-' && !leading_sign) {
    layout.sign = '-';
    layout.sign_leads = false;
    ++pos;
  } else if (pos < body.size() && body[pos] == ')') {
    if (layout.sign != '(') return false;
    ++pos;
  } else if (layout.sign == '(') {
    return false;
  }
  if (layout.currency.empty()) {
    if (ReadCurrency(body, &pos, &layout.currency, &bad)) layout.currency_leads = false;
    if (bad) return false;
  }
  if (pos != body.size()) return false;

  if (layout.places > 0)
    layout.point = layout.indicator == '`' ? ',' : layout.indicator == 'v' ? 0 : '.';
  if (layout.grouping == 0) {
    if (layout.indicator && layout.places == 0) {
      layout.grouping = layout.indicator == 'v' ? 0 : SeparatorChar(layout.indicator);
    } else if (layout.fill == 0 || layout.fill == '*') {
      layout.grouping = layout.indicator == '`' ? '.' : ',';
    }
  }
  int sign_positions = layout.sign == '(' ? 2 : layout.sign == '-' ? 1 : 0;
  int point_positions = layout.point ? 1 : 0;
  layout.integer_positions = size - static_cast<int>(layout.currency.size()) - sign_positions -
                             layout.places - point_positions;
  if (layout.integer_positions < 0) return false;
  picture->kind = PictureKind::kNumeric;
  picture->length = size;
  picture->number = layout;
  return true;
}

std::string FormatNumeric(const Picture& picture, double value) {
  const NumberLayout& layout = picture.number;
  const size_t length = static_cast<size_t>(picture.length);
  const std::string overflow(length, '#');
  if (picture.blank_when_zero && value == 0) return std::string(length, ' ');
  std::string integer, decimals;
  if (!DecimalDigits(value, layout.places, &integer, &decimals)) return overflow;
  bool negative =
      value < 0 && (!integer.empty() || decimals.find_first_not_of('0') != std::string::npos);
  if (integer.empty() && layout.integer_positions > 0) integer = "0";

  // Integer field, right to left: digits, then the grouping characters between them.
  const int width = layout.integer_positions;
  const char fill = layout.fill == '0' ? '0' : layout.fill == '*' ? '*' : ' ';
  std::string field(static_cast<size_t>(width), fill);
  int digits_placed = 0, in_group = 0, used = 0;
  for (int i = width - 1; i >= 0; --i) {
    bool separator = layout.grouping && in_group == 3;
    if (separator) {
      in_group = 0;
      if (digits_placed < static_cast<int>(integer.size())) {
        field[i] = layout.grouping;
        used = width - i;
      } else if (fill == '0') {
        field[i] = i == 0 ? '0' : layout.grouping;
      }
      continue;
    }
    ++in_group;
    if (digits_placed < static_cast<int>(integer.size())) {
      field[i] = integer[integer.size() - 1 - digits_placed++];
      used = width - i;
    }
  }
  if (digits_placed < static_cast<int>(integer.size())) return overflow;

  std::string sign_text;
  if (negative && layout.sign == '(')
    sign_text = "(";
  else if (negative && layout.sign == '-' && layout.sign_leads)
    sign_text = "-";
  std::string left;
  if (fill == ' ') {
    // Floating: currency and sign right before the first digit.
    std::string number = std::string(field.substr(static_cast<size_t>(width - used)));
    std::string prefix = (layout.currency_leads ? layout.currency : "") + sign_text;
    if (negative && layout.sign == 0) prefix += "-";
    std::string all = prefix + number;
    size_t total = static_cast<size_t>(width) +
                   (layout.currency_leads ? layout.currency.size() : 0) +
                   (layout.sign && layout.sign_leads ? 1 : 0);
    if (all.size() > total) return overflow;
    left = std::string(total - all.size(), ' ') + all;
  } else {
    if (negative && layout.sign == 0) {
      if (used >= width) return overflow;
      field[0] = '-';
    }
    left = layout.currency_leads ? layout.currency : "";
    if (layout.sign && layout.sign_leads) left += sign_text.empty() ? " " : sign_text;
    left += field;
  }
  std::string text = left;
  if (layout.point) text.push_back(layout.point);
  text += decimals;
  if (layout.sign == '(')
    text.push_back(negative ? ')' : ' ');
  else if (layout.sign == '-' && !layout.sign_leads)
    text.push_back(negative ? '-' : ' ');
  if (!layout.currency_leads) text += layout.currency;
  return text.size() == length ? text : overflow;
}

std::optional<double> DeformatNumeric(const Picture& picture, std::string_view text) {
  const NumberLayout& layout = picture.number;
  std::string work(text);
  if (!layout.currency.empty()) {
    for (size_t at; (at = work.find(layout.currency)) != std::string::npos;) {
      work.erase(at, layout.currency.size());
    }
  }
  // The character typed as the decimal point: the picture's own; with an implied point,
  // '.' unless '.' groups digits.
  char point = layout.point ? layout.point : layout.grouping == '.' ? 0 : '.';
  bool negative = false, point_seen = false, digit_seen = false;
  std::string number;
  size_t last = work.find_last_not_of(" \t");
  for (size_t i = 0; i < work.size(); ++i) {
    char c = work[i];
    // With '-' grouping, a dash between digits groups them; before or after them it is
    // the sign.
    if (c == '-' && layout.grouping == '-' && digit_seen && i != last) continue;
    if (c >= '0' && c <= '9') {
      number.push_back(c);
      digit_seen = true;
    } else if (point && c == point && !point_seen) {
      number.push_back('.');
      point_seen = true;
    } else if (c == '-' || c == '(') {
      negative = true;
    } else if (c == ')' || c == ' ' || c == '*' || c == '\t' ||
               (layout.grouping && c == layout.grouping) || c == '+') {
      continue;
    } else {
      return std::nullopt;
    }
  }
  if (!digit_seen) {
    if (point_seen) return std::nullopt;
    return 0.0;
  }
  double value = strtod(number.c_str(), nullptr);
  if (!point_seen && layout.indicator == 'v' && layout.places > 0) {
    value /= std::pow(10.0, layout.places);
  }
  return negative ? -value : value;
}

}  // namespace kv::picture_detail
