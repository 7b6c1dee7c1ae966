// Time pictures: @T [fill] layout [separator] [B].
//
// The template comes from the display-pattern table: hour, minute and second digit runs,
// the morning/afternoon suffix and separators. Hundredths are never shown: a time is shown
// down to its minute or second, cut, not rounded. Deformat reads digit groups as hours,
// minutes, seconds (and hundredths); one group alone is read as h, hmm or hhmmss by its
// length. A word that starts the morning or afternoon suffix (without regard to case)
// selects the half of the day; with no suffix the hour is read on the 24-hour clock.
// Midnight typed as a time is 1, not 0: only blank text means "no time".
#include <cmath>
#include <cstdlib>
#include <vector>

#include "runtime/character_tables.h"
#include "runtime/dates.h"
#include "runtime/display_patterns.h"
#include "runtime/intl.h"
#include "runtime/picture_internal.h"
#include "runtime/string_compare.h"

namespace kv::picture_detail {

bool CompileTime(std::string_view body, Picture* picture) {
  size_t pos = 0;
  char fill = 0;
  if (!body.empty() && (body[0] == '0' || body[0] == '_' || body[0] == '*')) fill = body[pos++];
  int layout = ReadCount(body, &pos);
  if (layout < 1 || layout > 8) return false;
  std::string_view rest = body.substr(pos);
  if (!rest.empty() &&
      (rest.back() == '.' || rest.back() == '-' || rest.back() == '_' || rest.back() == '`')) {
    picture->separator = SeparatorChar(rest.back());
    rest.remove_suffix(1);
  }
  if (rest.find_first_not_of(' ') != std::string_view::npos) return false;

  auto pattern = TimeDisplayPattern(layout);
  if (!pattern || pattern->text.empty()) return false;
  char digit_fill = fill == '0' ? '0' : fill == '*' ? '*' : ' ';
  for (size_t i = 0; i < pattern->codes.size(); ++i) {
    PicturePosition position;
    char code = pattern->codes[i];
    position.fill = '0';
    switch (code) {
      case 'H':
        position.code = PositionCode::kHourDigit;
        position.suppress_zero = true;
        position.fill = digit_fill;
        break;
      case 'h':
        position.code = PositionCode::kHourDigit;
        break;
      case 'm':
        position.code = PositionCode::kMinuteDigit;
        break;
      case 's':
        position.code = PositionCode::kSecondDigit;
        break;
      case 'P':
        position.code = PositionCode::kAmPm;
        position.fill = ' ';
        break;
      default:
        position.code = PositionCode::kLiteral;
        position.fill = code == '/' && picture->separator ? picture->separator : pattern->text[i];
        break;
    }
    picture->positions.push_back(position);
  }
  picture->kind = PictureKind::kTime;
  picture->layout = layout;
  picture->length = static_cast<int>(picture->positions.size());
  return true;
}

namespace {

bool TwelveHourClock(const Picture& picture) {
  for (const PicturePosition& position : picture.positions) {
    if (position.code == PositionCode::kAmPm) return true;
  }
  return false;
}

}  // namespace

std::string FormatTime(const Picture& picture, double value) {
  const size_t length = static_cast<size_t>(picture.length);
  if (value == 0) return std::string(length, ' ');  // no time
  auto fields =
      value >= 1 && value <= kLastTimeValue ? TimeOf(static_cast<int32_t>(value)) : std::nullopt;
  if (!fields) return std::string(length, '#');
  const NationalSettings& settings = National();
  const bool twelve_hour = TwelveHourClock(picture);
  int hour = fields->hour;
  if (twelve_hour) hour = hour % 12 == 0 ? 12 : hour % 12;
  const std::string& suffix =
      fields->hour < 12 ? settings.morning_suffix : settings.afternoon_suffix;
  std::string text(length, ' ');
  for (size_t i = 0; i < length;) {
    PositionCode code = picture.positions[i].code;
    size_t end = i + 1;
    while (end < length && picture.positions[end].code == code)
      ++end;
    switch (code) {
      case PositionCode::kHourDigit:
        PlaceDigits(picture, i, end - i, hour, &text);
        break;
      case PositionCode::kMinuteDigit:
        PlaceDigits(picture, i, end - i, fields->minute, &text);
        break;
      case PositionCode::kSecondDigit:
        PlaceDigits(picture, i, end - i, fields->second, &text);
        break;
      case PositionCode::kAmPm:
        for (size_t k = i; k < end; ++k)
          text[k] = k - i < suffix.size() ? suffix[k - i] : ' ';
        break;
      default:
        for (size_t k = i; k < end; ++k)
          text[k] = picture.positions[k].fill;
        break;
    }
    i = end;
  }
  return text;
}

namespace {

// 1 for a word that starts the morning suffix, 2 for the afternoon one, 0 for neither.
int HalfOfDay(std::string_view word) {
  const NationalSettings& settings = National();
  auto starts = [&](const std::string& suffix) {
    return !suffix.empty() && word.size() <= suffix.size() &&
           StringsEqual(word, std::string_view(suffix).substr(0, word.size()), true);
  };
  bool morning = starts(settings.morning_suffix);
  bool afternoon = starts(settings.afternoon_suffix);
  if (morning == afternoon) return 0;
  return morning ? 1 : 2;
}

}  // namespace

std::optional<double> DeformatTime(const Picture&, std::string_view text) {
  std::vector<std::string> numbers;
  int half = 0;
  bool separated = false;
  for (size_t i = 0; i < text.size();) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    size_t end = i + 1;
    if (IsDigitChar(c)) {
      while (end < text.size() && IsDigitChar(static_cast<uint8_t>(text[end])))
        ++end;
      numbers.emplace_back(text.substr(i, end - i));
    } else if (IsLetter(c)) {
      while (end < text.size() && IsLetter(static_cast<uint8_t>(text[end])))
        ++end;
      if (half != 0) return std::nullopt;
      half = HalfOfDay(text.substr(i, end - i));
      if (half == 0) return std::nullopt;
    } else if (c != ' ' && c != '\t') {
      separated = true;
    }
    i = end;
  }
  if (numbers.empty()) {
    if (half == 0 && !separated) return 0.0;  // blank: no time
    return std::nullopt;
  }
  if (numbers.size() == 1 && numbers[0].size() > 2) {
    // One group: h, hmm/hhmm or hmmss/hhmmss.
    std::string digits = numbers[0];
    if (digits.size() > 6) return std::nullopt;
    numbers.clear();
    size_t hour_width = digits.size() % 2 == 1 ? 1 : 2;
    numbers.push_back(digits.substr(0, hour_width));
    for (size_t at = hour_width; at < digits.size(); at += 2)
      numbers.push_back(digits.substr(at, 2));
  }
  if (numbers.size() > 4) return std::nullopt;
  int field[4] = {0, 0, 0, 0};
  for (size_t f = 0; f < numbers.size(); ++f) {
    if (numbers[f].size() > 2) return std::nullopt;
    field[f] = atoi(numbers[f].c_str());
  }
  int hour = field[0];
  if (half != 0) {
    if (hour < 1 || hour > 12) return std::nullopt;
    hour = hour % 12 + (half == 2 ? 12 : 0);
  }
  if (hour > 23 || field[1] > 59 || field[2] > 59 || field[3] > 99) return std::nullopt;
  return 1.0 + hour * 360000 + field[1] * 6000 + field[2] * 100 + field[3];
}

}  // namespace kv::picture_detail
