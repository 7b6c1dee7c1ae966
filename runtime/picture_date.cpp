// Date pictures: @D [fill] layout [window] [separator] [B].
//
// The template comes from the display-pattern table (display_patterns.h): one position per
// character, runs of month, day and year digits and month-name letters between literals.
// Format fills each run from the day number's fields. Deformat reads typed text as words
// and digit groups: a word that starts a month name (three letters or more) gives the
// month, other words are ignored (weekday names); the digit groups fill the layout's
// numeric fields in order. One group alone is split by the layout's field widths. A
// missing year (when it is the layout's last field) is the current year, a missing day
// (month-and-year layouts) is 1; two-digit years go through the picture's year window.
// Text that leaves a field unfilled or gives no valid date is refused.
#include <cstdlib>
#include <vector>

#include "runtime/character_tables.h"
#include "runtime/clock.h"
#include "runtime/dates.h"
#include "runtime/display_patterns.h"
#include "runtime/intl.h"
#include "runtime/picture_internal.h"
#include "runtime/string_compare.h"

namespace kv::picture_detail {
namespace {

// One run of positions of the same field code.
struct FieldRun {
  PositionCode code;
  size_t start;
  size_t width;
};

std::vector<FieldRun> FieldRuns(const Picture& picture) {
  std::vector<FieldRun> runs;
  const auto& positions = picture.positions;
  for (size_t i = 0; i < positions.size();) {
    PositionCode code = positions[i].code;
    size_t end = i + 1;
    while (end < positions.size() && positions[end].code == code)
      ++end;
    if (code != PositionCode::kLiteral) runs.push_back({code, i, end - i});
    i = end;
  }
  return runs;
}

}  // namespace

// Shows `number` in the digit run [start, start + width) of `text`: zero-padded, with the
// leading zeros of suppressing positions shown as their fill.
void PlaceDigits(const Picture& picture, size_t start, size_t width, long number,
                 std::string* text) {
  std::string digits = std::to_string(number);
  if (digits.size() > width) digits = digits.substr(digits.size() - width);
  digits.insert(0, width - digits.size(), '0');
  bool leading = true;
  for (size_t i = 0; i < width; ++i) {
    const PicturePosition& position = picture.positions[start + i];
    leading = leading && digits[i] == '0' && i + 1 < width;
    (*text)[start + i] = leading && position.suppress_zero ? position.fill : digits[i];
  }
}

bool CompileDate(std::string_view body, Picture* picture) {
  size_t pos = 0;
  char fill = 0;
  if (!body.empty() && (body[0] == '0' || body[0] == '_' || body[0] == '*')) fill = body[pos++];
  int layout = ReadCount(body, &pos);
  if (layout < 1 || layout > 18) return false;
  picture->year_pivot = kDefaultYearPivot;
  if (pos < body.size() && (body[pos] == '<' || body[pos] == '>')) {
    char direction = body[pos++];
    int years = 0;
    if (pos < body.size() && body[pos] >= '0' && body[pos] <= '9') years = ReadCount(body, &pos);
    if (years < 0 || years > 99) return false;
    if (years == 0)
      picture->year_pivot = kDefaultYearPivot;
    else
      picture->year_pivot = direction == '<' ? years : 99 - years;
  }
  if (pos < body.size() &&
      (body[pos] == '.' || body[pos] == '-' || body[pos] == '_' || body[pos] == '`')) {
    picture->separator = SeparatorChar(body[pos++]);
  }
  while (pos < body.size() && body[pos] == ' ')
    ++pos;
  if (pos != body.size()) return false;

  auto pattern = DateDisplayPattern(layout);
  if (!pattern || pattern->text.empty() || pattern->text.size() > 255) return false;
  char digit_fill = fill == '0' ? '0' : fill == '*' ? '*' : ' ';
  for (size_t i = 0; i < pattern->codes.size(); ++i) {
    PicturePosition position;
    char code = pattern->codes[i];
    switch (code) {
      case 'M':
      case 'm':
        position.code = PositionCode::kMonthDigit;
        break;
      case 'D':
      case 'd':
        position.code = PositionCode::kDayDigit;
        break;
      case 'y':
        position.code = PositionCode::kYearDigit;
        break;
      case 'N':
        position.code = PositionCode::kMonthName;
        break;
      default:
        position.code = PositionCode::kLiteral;
        position.fill = code == '/' && picture->separator ? picture->separator : pattern->text[i];
        break;
    }
    if (code == 'M' || code == 'D') {
      position.suppress_zero = true;
      position.fill = digit_fill;
    } else if (position.code != PositionCode::kLiteral) {
      position.fill = '0';
    }
    picture->positions.push_back(position);
  }
  picture->kind = PictureKind::kDate;
  picture->layout = layout;
  picture->length = static_cast<int>(picture->positions.size());
  return true;
}

std::string FormatDate(const Picture& picture, double value) {
  const size_t length = static_cast<size_t>(picture.length);
  if (value == 0) return std::string(length, ' ');  // no date
  auto fields = value >= kFirstDayNumber && value <= kLastDayNumber
                    ? DateOf(static_cast<int32_t>(value))
                    : std::nullopt;
  if (!fields) return std::string(length, '#');
  const NationalSettings& settings = National();
  std::string text(length, ' ');
  for (size_t i = 0; i < length; ++i) {
    if (picture.positions[i].code == PositionCode::kLiteral) text[i] = picture.positions[i].fill;
  }
  for (const FieldRun& run : FieldRuns(picture)) {
    switch (run.code) {
      case PositionCode::kMonthDigit:
        PlaceDigits(picture, run.start, run.width, fields->month, &text);
        break;
      case PositionCode::kDayDigit:
        PlaceDigits(picture, run.start, run.width, fields->day, &text);
        break;
      case PositionCode::kYearDigit:
        PlaceDigits(picture, run.start, run.width,
                    run.width <= 2 ? fields->year % 100 : fields->year, &text);
        break;
      case PositionCode::kMonthName: {
        const std::string& name = run.width <= 3 ? settings.short_month_names[fields->month - 1]
                                                 : settings.month_names[fields->month - 1];
        for (size_t i = 0; i < run.width; ++i)
          text[run.start + i] = i < name.size() ? name[i] : ' ';
        break;
      }
      default:
        break;
    }
  }
  return text;
}

namespace {

struct Token {
  bool word;
  std::string text;
};

std::vector<Token> Tokens(std::string_view text) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < text.size();) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    bool digit = IsDigitChar(c);
    bool letter = IsLetter(c);
    if (!digit && !letter) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && (digit ? IsDigitChar(static_cast<uint8_t>(text[end]))
                                       : IsLetter(static_cast<uint8_t>(text[end])))) {
      ++end;
    }
    tokens.push_back({letter, std::string(text.substr(i, end - i))});
    i = end;
  }
  return tokens;
}

// The month (1-12) a word names: the short name, or three letters or more of the full
// name, compared without regard to case; 0 when none.
int MonthOfWord(const std::string& word) {
  const NationalSettings& settings = National();
  for (int m = 0; m < 12; ++m) {
    const std::string& full = settings.month_names[m];
    const std::string& short_name = settings.short_month_names[m];
    if (!short_name.empty() && StringsEqual(word, short_name, true)) return m + 1;
    if (word.size() >= 3 && word.size() <= full.size() &&
        StringsEqual(word, std::string_view(full).substr(0, word.size()), true)) {
      return m + 1;
    }
  }
  return 0;
}

}  // namespace

std::optional<double> DeformatDate(const Picture& picture, std::string_view text) {
  std::vector<Token> tokens = Tokens(text);
  if (tokens.empty()) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) return 0.0;
    return std::nullopt;
  }
  int month = 0;
  std::vector<std::string> numbers;
  for (const Token& token : tokens) {
    if (!token.word) {
      numbers.push_back(token.text);
    } else if (month == 0) {
      month = MonthOfWord(token.text);
    }
  }
  // The numeric fields still to fill, in layout order.
  std::vector<FieldRun> fields;
  for (const FieldRun& run : FieldRuns(picture)) {
    if (run.code == PositionCode::kMonthName) continue;
    if (run.code == PositionCode::kMonthDigit && month != 0) continue;
    fields.push_back(run);
  }
  if (numbers.size() == 1 && fields.size() > 1 && numbers[0].size() > 2) {
    // One group of digits: split it by the field widths, the first field possibly one
    // digit short (when it hides a leading zero) and a four-digit year possibly two short.
    std::string digits = numbers[0];
    bool split = false;
    for (int variant = 0; variant < 4 && !split; ++variant) {
      std::vector<size_t> widths;
      size_t total = 0;
      for (size_t f = 0; f < fields.size(); ++f) {
        size_t width = fields[f].width;
        if ((variant & 1) && f == 0 && picture.positions[fields[f].start].suppress_zero) --width;
        if ((variant & 2) && fields[f].code == PositionCode::kYearDigit && width == 4) width = 2;
        widths.push_back(width);
        total += width;
      }
      if (total != digits.size()) continue;
      numbers.clear();
      size_t at = 0;
      for (size_t width : widths) {
        numbers.push_back(digits.substr(at, width));
        at += width;
      }
      split = true;
    }
    if (!split) return std::nullopt;
  }
  if (numbers.size() > fields.size()) return std::nullopt;
  if (numbers.size() < fields.size()) {
    // Only a trailing year may be left out.
    if (numbers.size() + 1 != fields.size() || fields.back().code != PositionCode::kYearDigit) {
      return std::nullopt;
    }
  }
  int day = 1;
  int32_t year = LocalNow().year;
  for (size_t f = 0; f < numbers.size(); ++f) {
    const std::string& digits = numbers[f];
    if (digits.size() > 4) return std::nullopt;
    int number = atoi(digits.c_str());
    switch (fields[f].code) {
      case PositionCode::kMonthDigit:
        month = number;
        break;
      case PositionCode::kDayDigit:
        day = number;
        break;
      default:
        if (digits.size() <= 2)
          year = Expand2DigitYear(number, picture.year_pivot);
        else if (number < 1801)
          return std::nullopt;
        else
          year = number;
        break;
    }
  }
  int32_t day_number = DayNumber(year, month, day);
  if (day_number < 0) return std::nullopt;
  return day_number;
}

}  // namespace kv::picture_detail
