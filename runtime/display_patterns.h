// The display-pattern table: the readable layout of every date picture number (1-18) and
// time picture number (1-8). Entry controls build their input mask from it, and the date
// and time pictures compile their templates from it.
//
//   date letters   M / D  month / day digit, blank when it is a leading zero
//                  m / d  month / day digit, always shown
//                  y      year digit (two or four in a row)
//                  N      month-name letter (three in a row: short name; more: full name)
//   time letters   H      hour digit, blank when it is a leading zero;  h  hour digit
//                  m, s   minute, second digit;  P  morning/afternoon suffix letter
//
// `codes` says, position by position, what `text` shows: a letter above, '/' for a
// separator (the character a picture's separator replaces) or '.' for a literal. Entries
// 17 and 18 (dates) and 7 and 8 (times) are built from the national settings at first use
// and rebuilt after the settings are reloaded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct DisplayPattern {
  std::string text;   // e.g. "Mm/dd/yy"
  std::string codes;  // e.g. "Mm/dd/yy" ('.' marks literal text that is no code)
};

std::optional<DisplayPattern> DateDisplayPattern(int layout);  // std::nullopt outside 1-18
std::optional<DisplayPattern> TimeDisplayPattern(int layout);  // std::nullopt outside 1-8

// A Windows date format ("MM/dd/yy", "ddd', 'MMMM' 'dd', 'yyyy") made a date pattern:
// yyyy four year digits, yy two; dd two day digits, d a blank-padded day; M a blank-padded
// month, MM two month digits, MMM three name letters, MMMM nine; quoted text ('' for a
// quote) and other characters literal, '/', '-' and '.' as separators; other letters
// (the weekday ddd, dddd) are skipped together with the literal text that joins them to
// the rest.
DisplayPattern DatePatternFromWindowsFormat(std::string_view format);

}  // namespace kv
