// The thumb's step generators; see browse_steps.h.
#include "app/browse_steps.h"

#include <algorithm>
#include <cstdint>

#include "runtime/character_tables.h"
#include "runtime/string_compare.h"

namespace kv {
namespace {

constexpr size_t kDigits = 4;

std::string UpperAlphabet() {
  std::string alphabet;
  for (int c = 1; c <= 255; ++c)
    if (IsUpperLetter(uint8_t(c))) alphabet += char(c);
  return alphabet;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// The four characters read as a number in base n + 1.
int64_t ValueOf(std::string_view text, const std::string& alphabet) {
  std::string_view counted = WithoutTrailingBlanks(text);
  int64_t value = 0;
  for (size_t i = 0; i < kDigits; ++i) {
    int64_t digit = 0;
    if (i < counted.size()) {
      size_t at = alphabet.find(counted[i]);
      if (at != std::string::npos) digit = int64_t(at) + 1;
    }
    value = value * int64_t(alphabet.size() + 1) + digit;
  }
  return value;
}

std::string DigitsOf(int64_t value, const std::string& alphabet) {
  const int64_t base = int64_t(alphabet.size()) + 1;
  // A digit 0 is written as a blank, which sorts before every letter: written as the
  // first letter (like a 1) it would make a later stop sort before an earlier one
  // ("AN.." above "AA.."), and the thumb would jump backwards.
  std::string text(kDigits, ' ');
  for (size_t i = kDigits; i-- > 0; value /= base) {
    int64_t digit = value % base;
    if (digit > 0) text[i] = alphabet[size_t(digit) - 1];
  }
  return text;
}

}  // namespace

std::vector<std::string> TextThumbStops(std::string_view low_value, std::string_view high_value,
                                        size_t width) {
  const std::string alphabet = UpperAlphabet();
  std::string low(low_value.substr(0, std::min(width, low_value.size())));
  std::string high(high_value.substr(0, std::min(width, high_value.size())));
  if (alphabet.empty()) return std::vector<std::string>(kThumbStops, low);
  std::string_view high_counted = WithoutTrailingBlanks(high);
  if (high_counted.size() < width) {
    high.resize(high_counted.size());
    high.resize(width, alphabet.back());
  }
  size_t shared = 0;
  while (shared < low.size() && shared < high.size() && low[shared] == high[shared])
    ++shared;
  const std::string prefix = low.substr(0, shared);
  const std::string l = Upper(std::string_view(low).substr(shared, kDigits));
  const std::string h = Upper(std::string_view(high).substr(shared, kDigits));
  const int64_t from = ValueOf(l, alphabet);
  // A high that reads lower than low (characters the alphabet orders differently from
  // the key) gives a flat table instead of stops that run backwards.
  const int64_t step = std::max<int64_t>(0, (ValueOf(h, alphabet) - from) / (kThumbStops - 1));
  std::vector<std::string> stops;
  stops.reserve(kThumbStops);
  stops.push_back(prefix + l);
  for (int k = 2; k < kThumbStops; ++k)
    stops.push_back(prefix + DigitsOf(from + step * (k - 1), alphabet));
  stops.push_back(prefix + h);
  return stops;
}

std::vector<double> NumericThumbStops(double first, double last) {
  std::vector<double> stops;
  stops.reserve(kThumbStops);
  for (int k = 1; k <= kThumbStops; ++k)
    stops.push_back(first + (k - 1) * (last - first) / (kThumbStops - 1));
  return stops;
}

namespace {

int ThumbForStop(int stop) {
  if (stop <= 1) return 0;
  return stop;
}

}  // namespace

int ThumbForText(const std::vector<std::string>& stops, std::string_view value) {
  for (size_t k = 0; k < stops.size(); ++k)
    if (CompareStrings(stops[k], value, true) >= 0) return ThumbForStop(int(k) + 1);
  return kThumbStops;
}

int ThumbForNumber(const std::vector<double>& stops, double value) {
  for (size_t k = 0; k < stops.size(); ++k)
    if (stops[k] >= value) return ThumbForStop(int(k) + 1);
  return kThumbStops;
}

}  // namespace kv
