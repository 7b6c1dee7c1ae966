// The scroll thumb's 100 stops: values of a list's sort field spread from the first
// record's value (stop 1) to the last record's (stop 100), so that dragging the thumb to
// position p positions the list at stop p.
//
// Text fields: the alphabet is every character 1..255 the character tables class as an
// upper-case letter, in code order (n characters). Low and high are cut to the field's
// width; a high shorter than the width (trailing blanks not counted) is padded with the
// alphabet's last character. The prefix both share stays as it is; the next four
// characters of each, upper-cased, are read as a number in base n + 1 (a character's
// digit is its 1-based place in the alphabet; 0 outside it or past the text's end):
//   stop 1 = prefix & L, stop 100 = prefix & H,
//   stop k = prefix & the four base-(n + 1) digits of value(L) + (k - 1) * step,
//   step = (value(H) - value(L)) / 99 in integers; digit d is written as the alphabet's
//   d-th character, 0 as a blank (so that the stops rise from 1 to 100).
// Numeric fields: stop k = first + (k - 1) * (last - first) / 99.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

constexpr int kThumbStops = 100;

std::vector<std::string> TextThumbStops(std::string_view low, std::string_view high, size_t width);
std::vector<double> NumericThumbStops(double first, double last);

// The thumb position for a value: the number of the first stop not below it (0 when that
// is stop 1, 100 when no stop is), text compared as the runtime compares strings without
// regard to case.
int ThumbForText(const std::vector<std::string>& stops, std::string_view value);
int ThumbForNumber(const std::vector<double>& stops, double value);

}  // namespace kv
