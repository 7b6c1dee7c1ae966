// Pictures: the display format notation of entries, list columns, report fields and the
// FORMAT and DEFORMAT functions. A picture text is compiled once; the compiled picture then
// formats values into text of exactly its display length and reads typed text back.
//
//   @S30       string, 30 characters            @N-$10.2B   numeric
//   @D1 @D017  date layouts 1-18                @T3         time layouts 1-8
//   @P(###)###-####P  pattern                   @E12.4      scientific
//   @K##-@@K   key-in
//
// The syntax of each kind, the scientific layout and the rules for reading text back are
// in docs/pictures.md. A text that does not compile gives no picture, and the language
// functions then give an empty result.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class PictureKind { kString, kNumeric, kDate, kTime, kPattern, kKeyIn, kScientific };

// What a display position of a template shows.
enum class PositionCode : uint8_t {
  kMonthDigit,
  kDayDigit,
  kYearDigit,
  kMonthName,
  kHourDigit,
  kMinuteDigit,
  kSecondDigit,
  kAmPm,
  kLiteral,
  kIntegerDigit,  // pattern digit position
  kInput,         // key-in input position
};

// One display position of a date, time, pattern or key-in template: what it shows and the
// character shown in its place when it has nothing to show (a suppressed leading zero, a
// literal, a separator). Numeric and scientific pictures keep a NumberLayout instead.
struct PicturePosition {
  char fill = ' ';
  PositionCode code = PositionCode::kLiteral;
  bool suppress_zero = false;  // a leading zero shows `fill` (M, D, H, pattern '<')
  char accepts = 0;            // key-in: '#' digit, '@' letter, '^' upper-case letter, '?' any
};

// Numeric and scientific layout, left to right:
//   [leading currency][leading sign][integer positions][point][decimals][trailing sign]
//   [trailing currency]
struct NumberLayout {
  std::string currency;  // "$" or the text between '~' marks; empty for none
  bool currency_leads = true;
  char sign = 0;  // 0 none, '-' minus, '(' parentheses
  bool sign_leads = true;
  char fill = 0;              // 0 or '_' blank, '0' zeros, '*' stars
  char grouping = 0;          // shown between groups of three digits; 0 none
  char indicator = 0;         // as written: '.', '`', 'v' or 0
  char point = 0;             // shown decimal point ('.', ','), 0 none or implied
  int places = 0;             // decimal places
  int integer_positions = 0;  // positions left for integer digits and grouping
};

struct Picture {
  PictureKind kind = PictureKind::kString;
  bool blank_when_zero = false;
  int length = 0;       // display length, 1-255
  int layout = 0;       // date 1-18, time 1-8
  int year_pivot = 80;  // two-digit-year pivot of date pictures
  char separator = 0;   // date/time separator chosen by the picture; 0 = the layout's own
  std::vector<PicturePosition> positions;  // date, time, pattern and key-in templates
  NumberLayout number;                     // numeric and scientific pictures
};

// Compiles a picture text; a leading '@' is optional. std::nullopt when it is invalid.
std::optional<Picture> CompilePicture(std::string_view text);

// Format: text of exactly picture.length characters. Numbers for numeric, scientific,
// pattern, date (day number) and time (time value) pictures; a string value is read as a
// number for those (as the evaluator reads numbers), a number is shown as its text by
// string and key-in pictures.
std::string FormatValue(const Picture& picture, double value);
std::string FormatValue(const Picture& picture, std::string_view value);

// Deformat: the number typed text stands for (a day number for dates, a time value for
// times), std::nullopt when the text is no value of the picture. Blank text is 0.
std::optional<double> DeformatNumber(const Picture& picture, std::string_view text);
// Deformat as text: the number in decimal for number kinds (0 when the text is no value),
// the typed characters for string and key-in pictures (std::nullopt when a key-in text
// does not fit its template).
std::optional<std::string> DeformatText(const Picture& picture, std::string_view text);

// The language functions: FORMAT(value, picture) and DEFORMAT(text, picture), with the
// picture as text; an invalid picture gives an empty result.
std::string FormatFunction(double value, std::string_view picture_text);
std::string FormatFunction(std::string_view value, std::string_view picture_text);
std::string DeformatFunction(std::string_view text, std::string_view picture_text);

// The runtime's conversions between numbers and text: a number as text with up to 14
// significant digits ("12", "-0.5", "1.5e+20"); text read as a number from its start in
// the manner of atof after clipping trailing blanks and cutting to 40 characters (no
// number gives 0).
std::string NumberToText(double value);
double TextToNumber(std::string_view text);
// The length of the decimal number that starts `text`, leading blanks included: blanks,
// an optional sign, digits with an optional point and fraction (one digit at least), and
// an exponent (E or e, optional sign, digits) when digits follow it; 0 when no number
// starts the text. Hexadecimal, "inf" and "nan" are no numbers here.
size_t DecimalNumberLength(std::string_view text);

}  // namespace kv
