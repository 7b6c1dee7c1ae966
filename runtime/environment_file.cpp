// Environment file reader. The file is split into (key, value) pairs first; ZPHCHARSET is
// applied before all other keys, since the case mapping and the dictionary order of the
// other keys depend on it; the rest are applied in file order, so a later line wins.
#include "runtime/environment_file.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/character_tables.h"
#include "runtime/errors.h"
#include "runtime/intl.h"

namespace kv {
namespace {

constexpr size_t kKeyMax = 31;
constexpr size_t kValueMax = 255;

std::string_view Trim(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

std::string AsciiUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return result;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Comma-separated items, each trimmed and unquoted.
std::vector<std::string> SplitList(std::string_view value) {
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    size_t comma = value.find(',', start);
    std::string_view item = value.substr(start, comma == value.npos ? value.npos : comma - start);
    items.emplace_back(Unquote(Trim(item)));
    if (comma == value.npos) break;
    start = comma + 1;
  }
  return items;
}

// Items of `value` overwrite `table` in order, each cut to `max`; empty items keep the
// entry they stand for.
template <size_t N>
void SetTable(std::string_view value, size_t max, std::array<std::string, N>* table) {
  std::vector<std::string> items = SplitList(value);
  for (size_t i = 0; i < items.size() && i < N; ++i) {
    if (!items[i].empty()) (*table)[i] = items[i].substr(0, max);
  }
}

// Pairs of characters "Uu": upper case then lower case; blanks and commas between pairs are
// skipped.
void SetCasePairs(std::string_view value) {
  std::string chars;
  for (char c : value) {
    if (c != ' ' && c != '\t' && c != ',') chars.push_back(c);
  }
  for (size_t i = 0; i + 1 < chars.size(); i += 2) {
    SetCasePair(static_cast<uint8_t>(chars[i]), static_cast<uint8_t>(chars[i + 1]));
  }
}

// Items "X=YZ" or "XYZ": character X compares as the two characters YZ.
void SetDigraphs(std::string_view value) {
  for (const std::string& item : SplitList(value)) {
    if (item.size() == 4 && item[1] == '=') {
      SetDigraph(static_cast<uint8_t>(item[0]), std::string_view(item).substr(2));
    } else if (item.size() == 3) {
      SetDigraph(static_cast<uint8_t>(item[0]), std::string_view(item).substr(1));
    }
  }
}

// "<number>,<text>" or "<number> <text>": the text replaces the message of that number.
void SetMessage(std::string_view value) {
  size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9')
    ++digits;
  if (digits == 0 || digits > 9) return;
  int code = std::atoi(std::string(value.substr(0, digits)).c_str());
  std::string_view rest = Trim(value.substr(digits));
  if (!rest.empty() && rest.front() == ',')
    rest = Trim(rest.substr(1));
  else if (digits < value.size() && value[digits] != ' ' && value[digits] != '\t')
    return;
  SetMessageOverride(code, Unquote(rest));
}

void Apply(const std::string& key, std::string_view value, NationalSettings* settings) {
  if (key == "ZPHCOLSEQ") {
    if (AsciiUpper(value) == "WINDOWS") {
      UseDictionaryCollation();
    } else {
      UseCollationSequence(value);
    }
  } else if (key == "ZPHCASE") {
    SetCasePairs(value);
  } else if (key == "ZPHMONTH") {
    SetTable(value, kMonthNameMax, &settings->month_names);
  } else if (key == "ZPHMON") {
    SetTable(value, kShortMonthNameMax, &settings->short_month_names);
  } else if (key == "ZPHAMPM") {
    std::array<std::string, 2> suffixes = {settings->morning_suffix, settings->afternoon_suffix};
    SetTable(value, kSuffixMax, &suffixes);
    settings->morning_suffix = suffixes[0];
    settings->afternoon_suffix = suffixes[1];
  } else if (key == "ZPHDIGRAPH") {
    SetDigraphs(value);
  } else if (key == "ZPHBUTTON") {
    SetTable(value, kValueMax, &settings->button_captions);
  } else if (key == "ZPHMSG") {
    SetMessage(value);
  }
}

}  // namespace

std::string DefaultEnvironmentPath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
    path.resize(dot);
  }
  return path + ".ENV";
}

bool ReadEnvironmentFile(const std::string& path, NationalSettings* settings) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (size_t end = text.find('\x1A'); end != std::string::npos) text.resize(end);

  std::vector<std::pair<std::string, std::string>> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, equals));
    if (key.empty() || key.size() > kKeyMax) continue;
    std::string_view value = line.substr(equals + 1);
    if (value.size() > kValueMax) value = value.substr(0, kValueMax);
    entries.emplace_back(AsciiUpper(key), std::string(Unquote(Trim(value))));
  }

  for (const auto& [key, value] : entries) {
    if (key != "ZPHCHARSET") continue;
    std::string set = AsciiUpper(value);
    if (set == "WINDOWS") UseCharacterSet(CharacterSet::kWindows);
    if (set == "OEM") UseCharacterSet(CharacterSet::kOem);
  }
  for (const auto& [key, value] : entries)
    Apply(key, value, settings);
  return true;
}

}  // namespace kv
