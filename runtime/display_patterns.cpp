// The fixed rows of the display-pattern table are constants; the four rows that follow the
// national settings are built on demand and kept with the settings' generation number.
#include "runtime/display_patterns.h"

#include <mutex>
#include <vector>

#include "runtime/intl.h"

namespace kv {
namespace {

// ORDER: date picture numbers 1-16 (17 and 18 come from the national settings).
constexpr const char* kDateLayouts[16] = {
    "Mm/dd/yy", "Mm/dd/yyyy", "NNN Dd, yyyy", "NNNNNNNNN Dd, yyyy",
    "Dd/mm/yy", "Dd/mm/yyyy", "Dd NNN yy",    "Dd NNN yyyy",
    "yy/mm/dd", "yyyy/mm/dd", "yymmdd",       "yyyymmdd",
    "Mm/yy",    "Mm/yyyy",    "yy/mm",        "yyyy/mm"};
// ORDER: time picture numbers 1-6 (7 and 8 come from the national settings).
constexpr const char* kTimeLayouts[6] = {"hh:mm",    "hhmm",   "Hh:mmPP",
                                         "hh:mm:ss", "hhmmss", "Hh:mm:ssPP"};

// Codes of a fixed row: '/' and ':' are separators; in the name layouts 7 and 8 the blanks
// are; the blank and comma of layouts 3 and 4 are literal.
DisplayPattern FixedPattern(std::string_view text, bool blanks_separate) {
  DisplayPattern pattern{std::string(text), std::string(text)};
  for (char& c : pattern.codes) {
    if (c == '/' || c == ':' || (c == ' ' && blanks_separate))
      c = '/';
    else if (c == ' ' || c == ',')
      c = '.';
  }
  return pattern;
}

void Append(DisplayPattern* pattern, std::string_view text, char code) {
  pattern->text += text;
  pattern->codes.append(text.size(), code);
}

void AppendCodes(DisplayPattern* pattern, std::string_view letters) {
  pattern->text += letters;
  pattern->codes += letters;
}

DisplayPattern TimePatternFromSettings(const NationalSettings& settings, bool with_seconds) {
  DisplayPattern pattern;
  AppendCodes(&pattern, settings.hour_leading_zero ? "hh" : "Hh");
  Append(&pattern, settings.time_separator, '/');
  AppendCodes(&pattern, "mm");
  if (with_seconds) {
    Append(&pattern, settings.time_separator, '/');
    AppendCodes(&pattern, "ss");
  }
  if (!settings.clock_24_hour) {
    Append(&pattern, " ", '.');
    AppendCodes(&pattern, "PP");
  }
  return pattern;
}

struct SettingsRows {
  uint32_t generation = 0;
  DisplayPattern short_date, long_date, short_time, long_time;
};

SettingsRows RowsForCurrentSettings() {
  static std::mutex mutex;
  static SettingsRows rows;
  const NationalSettings& settings = National();
  std::lock_guard<std::mutex> lock(mutex);
  if (rows.generation != settings.generation) {
    rows.short_date = DatePatternFromWindowsFormat(settings.short_date_format);
    rows.long_date = DatePatternFromWindowsFormat(settings.long_date_format);
    rows.short_time = TimePatternFromSettings(settings, false);
    rows.long_time = TimePatternFromSettings(settings, true);
    rows.generation = settings.generation;
  }
  return rows;
}

// One element of a Windows date format: a run of one code letter, literal text, or a
// skipped run (weekday and other unknown letters).
struct FormatElement {
  enum Kind { kField, kLiteral, kSkipped } kind;
  DisplayPattern part;
};

std::vector<FormatElement> ParseWindowsFormat(std::string_view format) {
  std::vector<FormatElement> elements;
  auto literal = [&](std::string_view text, bool quoted) {
    DisplayPattern part;
    for (char c : text) {
      bool separator = !quoted && (c == '/' || c == '-' || c == '.');
      Append(&part, std::string_view(&c, 1), separator ? '/' : '.');
    }
    if (!elements.empty() && elements.back().kind == FormatElement::kLiteral) {
      elements.back().part.text += part.text;
      elements.back().part.codes += part.codes;
    } else {
      elements.push_back({FormatElement::kLiteral, part});
    }
  };
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c == '\'') {
      std::string text;
      ++i;
      while (i < format.size()) {
        if (format[i] == '\'') {
          if (i + 1 < format.size() && format[i + 1] == '\'') {
            text.push_back('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text.push_back(format[i++]);
      }
      if (text.empty() && i >= 2 && format[i - 2] == '\'' && format[i - 1] == '\'') {
        text.push_back('\'');
      }
      literal(text, true);
      continue;
    }
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      literal(std::string_view(&c, 1), false);
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c)
      ++run;
    i += run;
    DisplayPattern field;
    if (c == 'y')
      AppendCodes(&field, run >= 3 ? "yyyy" : "yy");
    else if (c == 'd' && run == 1)
      AppendCodes(&field, "Dd");
    else if (c == 'd' && run == 2)
      AppendCodes(&field, "dd");
    else if (c == 'M' && run == 1)
      AppendCodes(&field, "Mm");
    else if (c == 'M' && run == 2)
      AppendCodes(&field, "mm");
    else if (c == 'M' && run == 3)
      AppendCodes(&field, "NNN");
    else if (c == 'M')
      AppendCodes(&field, "NNNNNNNNN");
    else {
      elements.push_back({FormatElement::kSkipped, {}});
      continue;
    }
    elements.push_back({FormatElement::kField, field});
  }
  return elements;
}

}  // namespace

DisplayPattern DatePatternFromWindowsFormat(std::string_view format) {
  std::vector<FormatElement> elements = ParseWindowsFormat(format);
  // A skipped element takes with it the literal that joins it to the rest: the one after
  // it when it leads, else the one before it.
  std::vector<bool> keep(elements.size(), true);
  bool field_seen = false;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].kind == FormatElement::kField) field_seen = true;
    if (elements[i].kind != FormatElement::kSkipped) continue;
    keep[i] = false;
    if (!field_seen) {
      if (i + 1 < elements.size() && elements[i + 1].kind == FormatElement::kLiteral) {
        keep[i + 1] = false;
      }
    } else if (i > 0 && elements[i - 1].kind == FormatElement::kLiteral) {
      keep[i - 1] = false;
    }
  }
  DisplayPattern pattern;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!keep[i]) continue;
    pattern.text += elements[i].part.text;
    pattern.codes += elements[i].part.codes;
  }
  return pattern;
}

std::optional<DisplayPattern> DateDisplayPattern(int layout) {
  if (layout >= 1 && layout <= 16)
    return FixedPattern(kDateLayouts[layout - 1], layout == 7 || layout == 8);
  if (layout == 17) return RowsForCurrentSettings().short_date;
  if (layout == 18) return RowsForCurrentSettings().long_date;
  return std::nullopt;
}

std::optional<DisplayPattern> TimeDisplayPattern(int layout) {
  if (layout >= 1 && layout <= 6) return FixedPattern(kTimeLayouts[layout - 1], false);
  if (layout == 7) return RowsForCurrentSettings().short_time;
  if (layout == 8) return RowsForCurrentSettings().long_time;
  return std::nullopt;
}

}  // namespace kv
