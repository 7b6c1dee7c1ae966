// The strength line under a password entry: an estimate of the password's entropy from
// its length and the classes of characters it uses, as a person reads it.
//
// Each class the password draws on adds its size to the pool a guesser must try:
// lower-case letters 26, upper-case letters 26, digits 10, the other printable ASCII
// characters (the blank among them) 33, any character above 127 the 96 printable ones of
// Windows-1252's upper half. The estimate is length x log2(pool), rounded down; trailing
// blanks do not count (fields are blank-padded). A word from a list or a pattern scores
// as high as random characters of the same classes, so the line is a rough guide only.
#pragma once

#include <string>
#include <string_view>

namespace kv {

struct PasswordStrength {
  int bits = 0;
  const char* rating = "";  // "very weak" below 28 bits, "weak" below 36, "fair" below
                            // 60, "good" below 80, then "strong"; "" for no password
};

PasswordStrength EstimatePasswordStrength(std::string_view password);
// "Strength: 52 bits, fair"; "" for no password.
std::string PasswordStrengthText(std::string_view password);

}  // namespace kv
