// String pictures (@Sn) and key-in pictures (@K template K).
//
// A key-in template is a row of input positions and literals: '#' takes a digit, '@' a
// letter, '^' a letter shown in upper case, '?' any character; every other character is
// shown as it is. The value of a key-in picture is the typed characters alone, one per
// input position, in order; Format lays them into the input positions, and Deformat takes
// them back out (trailing blanks removed), refusing text whose characters do not fit.
#include <cctype>

#include "runtime/character_tables.h"
#include "runtime/picture_internal.h"

namespace kv::picture_detail {

bool CompileString(std::string_view body, Picture* picture) {
  size_t pos = 0;
  int size = ReadCount(body, &pos);
  if (size < 1 || size > 255) return false;
  for (; pos < body.size(); ++pos) {
    if (body[pos] != ' ' && body[pos] != '\t') return false;
  }
  picture->kind = PictureKind::kString;
  picture->length = size;
  return true;
}

std::string FormatString(const Picture& picture, std::string_view value) {
  std::string text(value.substr(0, static_cast<size_t>(picture.length)));
  text.resize(static_cast<size_t>(picture.length), ' ');
  return text;
}

bool CompileKeyIn(char kind_letter, std::string_view body, Picture* picture) {
  if (body.size() < 2 || body.back() != kind_letter) return false;
  body.remove_suffix(1);
  picture->kind = PictureKind::kKeyIn;
  picture->length = static_cast<int>(body.size());
  bool any_input = false;
  for (char c : body) {
    PicturePosition position;
    if (c == '#' || c == '@' || c == '^' || c == '?') {
      position.code = PositionCode::kInput;
      position.accepts = c;
      any_input = true;
    } else {
      position.code = PositionCode::kLiteral;
      position.fill = c;
    }
    picture->positions.push_back(position);
  }
  return any_input;
}

namespace {

bool Fits(char accepts, char c) {
  uint8_t u = static_cast<uint8_t>(c);
  switch (accepts) {
    case '#':
      return IsDigitChar(u);
    case '@':
    case '^':
      return IsLetter(u);
    default:
      return true;
  }
}

}  // namespace

std::string FormatKeyIn(const Picture& picture, std::string_view value) {
  std::string text;
  size_t next = 0;
  for (const PicturePosition& position : picture.positions) {
    if (position.code != PositionCode::kInput) {
      text.push_back(position.fill);
      continue;
    }
    char c = next < value.size() ? value[next++] : ' ';
    if (!Fits(position.accepts, c)) c = ' ';
    if (position.accepts == '^') c = static_cast<char>(ToUpper(static_cast<uint8_t>(c)));
    text.push_back(c);
  }
  return text;
}

std::optional<std::string> DeformatKeyIn(const Picture& picture, std::string_view text) {
  std::string typed;
  if (text.size() == picture.positions.size()) {
    // Text in the layout: read the input positions.
    for (size_t i = 0; i < text.size(); ++i) {
      const PicturePosition& position = picture.positions[i];
      if (position.code == PositionCode::kInput) typed.push_back(text[i]);
    }
  } else {
    // Other text: its characters in order, literals of the template skipped where they
    // stand.
    size_t i = 0;
    for (const PicturePosition& position : picture.positions) {
      if (i >= text.size()) break;
      if (position.code == PositionCode::kInput)
        typed.push_back(text[i++]);
      else if (text[i] == position.fill)
        ++i;
    }
    if (i < text.size()) return std::nullopt;
  }
  size_t input = 0;
  for (const PicturePosition& position : picture.positions) {
    if (position.code != PositionCode::kInput) continue;
    if (input < typed.size() && typed[input] != ' ' && !Fits(position.accepts, typed[input])) {
      return std::nullopt;
    }
    if (input < typed.size() && position.accepts == '^') {
      typed[input] = static_cast<char>(ToUpper(static_cast<uint8_t>(typed[input])));
    }
    ++input;
  }
  size_t end = typed.find_last_not_of(' ');
  typed.resize(end == std::string::npos ? 0 : end + 1);
  return typed;
}

}  // namespace kv::picture_detail
