// Per-kind compile, format and deformat functions behind picture.h. picture.cpp splits off
// the general syntax ('@', kind letter, trailing 'B') and dispatches to these; `body` is
// the text after the kind letter without the blank-when-zero 'B'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/picture.h"

namespace kv::picture_detail {

bool CompileString(std::string_view body, Picture* picture);
std::string FormatString(const Picture& picture, std::string_view value);

bool CompileNumeric(std::string_view body, Picture* picture);
std::string FormatNumeric(const Picture& picture, double value);
std::optional<double> DeformatNumeric(const Picture& picture, std::string_view text);

bool CompileScientific(std::string_view body, Picture* picture);
std::string FormatScientific(const Picture& picture, double value);
std::optional<double> DeformatScientific(const Picture& picture, std::string_view text);

bool CompileDate(std::string_view body, Picture* picture);
std::string FormatDate(const Picture& picture, double value);
std::optional<double> DeformatDate(const Picture& picture, std::string_view text);

bool CompileTime(std::string_view body, Picture* picture);
std::string FormatTime(const Picture& picture, double value);
std::optional<double> DeformatTime(const Picture& picture, std::string_view text);

// kind_letter is the opening letter as written ('P' or 'p', 'K' or 'k').
bool CompilePattern(char kind_letter, std::string_view body, Picture* picture);
std::string FormatPattern(const Picture& picture, double value);
std::optional<double> DeformatPattern(const Picture& picture, std::string_view text);

bool CompileKeyIn(char kind_letter, std::string_view body, Picture* picture);
std::string FormatKeyIn(const Picture& picture, std::string_view value);
std::optional<std::string> DeformatKeyIn(const Picture& picture, std::string_view text);

// Shared helpers.
// A run of decimal digits at `*pos` read as a number (at most 9 digits); -1 when none.
int ReadCount(std::string_view text, size_t* pos);
// The value rounded half away from zero to `places` decimals, as its 14 significant digits
// allow: the integer digits (no leading zeros, empty for 0) and exactly `places` decimal
// digits. False when the value is not finite.
bool DecimalDigits(double value, int places, std::string* integer, std::string* decimals);
// Shows `number` in the digit run [start, start + width) of `text`: zero-padded, with the
// leading zeros of suppressing positions shown as their fill.
void PlaceDigits(const Picture& picture, size_t start, size_t width, long number,
                 std::string* text);
// The separator character a picture letter stands for: '.', '-', '_' (blank), '`' (comma).
char SeparatorChar(char written);

}  // namespace kv::picture_detail
