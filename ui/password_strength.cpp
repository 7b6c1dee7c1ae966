// The password strength estimate; see password_strength.h.
#include "ui/password_strength.h"

#include <cmath>

namespace kv {
namespace {

// Checked in ascending order: the first threshold the bits fall below names the rating.
struct Rating {
  int below;  // bits
  const char* name;
};
constexpr Rating kRatings[] = {{28, "very weak"}, {36, "weak"}, {60, "fair"}, {80, "good"}};

}  // namespace

PasswordStrength EstimatePasswordStrength(std::string_view password) {
  // Strips trailing blanks; an all-blank password becomes empty and yields the default {0, ""}.
  size_t end = password.find_last_not_of(' ');
  password = password.substr(0, end == std::string_view::npos ? 0 : end + 1);
  if (password.empty()) return {};
  bool lower = false, upper = false, digit = false, symbol = false, high = false;
  for (char ch : password) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') {
      lower = true;
    } else if (c >= 'A' && c <= 'Z') {
      upper = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c < 128) {
      symbol = true;
    } else {
      high = true;
    }
  }
  const int pool =
      (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (symbol ? 33 : 0) + (high ? 96 : 0);
  PasswordStrength out;
  // For "abc123" the pool is 26 + 10 = 36, and 6 · log2 36 ≈ 31.02 rounds down to 31, rated
  // "weak". Every character falls in some class, so the pool is never 0 here.
  out.bits = static_cast<int>(std::floor(double(password.size()) * std::log2(double(pool))));
  out.rating = "strong";
  for (const Rating& r : kRatings) {
    if (out.bits < r.below) {
      out.rating = r.name;
      break;
    }
  }
  return out;
}

// Only the default result has an empty rating, so this test singles out an empty password.
std::string PasswordStrengthText(std::string_view password) {
  PasswordStrength s = EstimatePasswordStrength(password);
  if (s.bits == 0 && *s.rating == '\0') return {};
  return "Strength: " + std::to_string(s.bits) + " bits, " + s.rating;
}

}  // namespace kv
