/*
 * Splits an expression text into tokens on demand. Next skips blanks and tabs and looks at the
 * first character. It then builds an identifier or a one-character symbol itself, or hands off to
 * Number, Real, String or Picture. All scanners share the offset at_, advance it past what they
 * take and stamp each token with its start. Malformed input gives a kBad token rather than an
 * error.
 */
#include "runtime/expr_tokens.h"

#include <cmath>
#include <cstring>

#include "runtime/character_tables.h"

namespace kv::expr {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetterChar(char c) {
  return IsLetter(static_cast<unsigned char>(c));
}
bool StartsIdentifier(char c) {
  // '?' may start an identifier but not continue one, and ':' may continue one but not start it,
  // so "a:b" is one identifier while a lone ':' is a symbol.
  return IsLetterChar(c) || c == '_' || c == '?';
}
bool ContinuesIdentifier(char c) {
  return IsLetterChar(c) || IsDigit(c) || c == '_' || c == ':';
}
bool IsAsciiAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Letters of either case count 10-35; 99 for anything else makes the digit >= radix test in Number
// fail for every radix.
int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

Token Bad(size_t start) {
  Token token;
  token.kind = TokenKind::kBad;
  token.start = start;
  return token;
}

}  // namespace

void Tokenizer::SkipBlanks() {
  while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
    ++at_;
}

char Tokenizer::PeekCharacter() const {
  size_t i = at_;
  while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t'))
    ++i;
  return i < text_.size() ? text_[i] : 0;
}

void Tokenizer::SkipCharacter() {
  SkipBlanks();
  if (at_ < text_.size()) ++at_;
}

Token Tokenizer::Next() {
  SkipBlanks();
  size_t start = at_;
  Token token;
  token.start = start;
  if (at_ >= text_.size()) return token;  // kEnd
  char c = text_[at_];
  if (StartsIdentifier(c)) {
    while (at_ < text_.size() && ContinuesIdentifier(text_[at_]))
      ++at_;
    // Only one trailing '#', '$' or '"' is taken, so "A$$" gives identifier "A$" and then a bad
    // token; the suffix counts toward the length limit.
    if (at_ < text_.size() && (text_[at_] == '#' || text_[at_] == '$' || text_[at_] == '"')) ++at_;
    if (at_ - start > kMaxIdentifier) return Bad(start);
    token.kind = TokenKind::kIdentifier;
    token.text = std::string(text_.substr(start, at_ - start));
    return token;
  }
  if (IsDigit(c)) return Number(start);
  // A point starts a number only when a digit follows: ".5" goes to Real with an empty whole part,
  // while a lone '.' ends as a bad token.
  if (c == '.' && at_ + 1 < text_.size() && IsDigit(text_[at_ + 1])) {
    ++at_;
    return Real(start, {}, at_);
  }
  if (c == '\'') return String(start);
  if (c == '@') return Picture(start);
  if (std::strchr("+-*/%^&=<>~,:()[]", c)) {
    ++at_;
    token.kind = TokenKind::kSymbol;
    token.symbol = c;
    return token;
  }
  ++at_;
  return Bad(start);
}

// number -> run of digits and letters [H|O|B]  |  digits '.' digits [E [sign] digits]
Token Tokenizer::Number(size_t start) {
  // Digits and letters are scanned together and checked afterwards; the caller saw a digit first,
  // so run is never empty and run.back() is valid.
  while (at_ < text_.size() && IsAsciiAlnum(text_[at_]))
    ++at_;
  std::string_view run = text_.substr(start, at_ - start);
  if (at_ < text_.size() && text_[at_] == '.') {
    for (char c : run)
      if (!IsDigit(c)) return Bad(start);
    ++at_;
    return Real(start, run, at_);
  }
  int radix = 10;
  switch (run.back()) {
    case 'H':
    case 'h':
      radix = 16;
      break;
    case 'O':
    case 'o':
      radix = 8;
      break;
    case 'B':
    case 'b':
      radix = 2;
      break;
  }
  if (radix != 10) run.remove_suffix(1);
  if (run.empty()) return Bad(start);
  uint32_t value = 0;
  for (char c : run) {
    int digit = DigitValue(c);
    // Traced: "1FH" is radix 16 with digits 1 and 15, giving 31; "19O" fails because 9 >= 8; in
    // decimal any letter is >= 10, so "12A" fails.
    if (digit >= radix) return Bad(start);
    // Unsigned arithmetic wraps modulo 2^32 without overflow, so "FFFFFFFFH" becomes 4294967295,
    // which the int32_t cast below stores as -1 under two's complement.
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
  }
  Token token;
  token.kind = TokenKind::kInteger;
  token.start = start;
  token.integer = static_cast<int32_t>(value);
  return token;
}

// The digits after the point (at `fraction_at`) and the exponent of a real whose whole
// part is `whole`.
Token Tokenizer::Real(size_t start, std::string_view whole, size_t fraction_at) {
  while (at_ < text_.size() && IsDigit(text_[at_]))
    ++at_;
  size_t fraction_digits = at_ - fraction_at;
  if (fraction_digits == 0) return Bad(start);
  // Whole and fraction digits form one integer held in a double: "12.345" gives 12345 with 3
  // fraction digits.
  double digits = 0;
  for (char c : whole)
    digits = digits * 10 + (c - '0');
  for (size_t i = fraction_at; i < at_; ++i)
    digits = digits * 10 + (text_[i] - '0');
  int64_t exponent = 0;
  if (at_ < text_.size() && (text_[at_] == 'E' || text_[at_] == 'e')) {
    ++at_;
    bool negative = false;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
      negative = text_[at_++] == '-';
    size_t exponent_at = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) {
      // The exponent stops growing at 100000 while its digits are still consumed, so it cannot
      // overflow; such an exponent yields infinity, rejected below, or 0.
      if (exponent < 100000) exponent = exponent * 10 + (text_[at_] - '0');
      ++at_;
    }
    if (at_ == exponent_at) return Bad(start);
    if (negative) exponent = -exponent;
  }
  // Example: "2.5E-3" has digits 25 and power 1 + 3 = 4, so the value is 25 / 10^4 = 0.0025.
  int64_t power = static_cast<int64_t>(fraction_digits) - exponent;
  Token token;
  token.kind = TokenKind::kReal;
  token.start = start;
  // Dividing by an exact power of ten keeps 1.5E2 exactly 150.
  token.real = power >= 0 ? digits / std::pow(10.0, static_cast<double>(power))
                          : digits * std::pow(10.0, static_cast<double>(-power));
  if (!std::isfinite(token.real)) return Bad(start);
  return token;
}

// string -> "'" { character | "''" } "'"
Token Tokenizer::String(size_t start) {
  Token token;
  token.kind = TokenKind::kString;
  token.start = start;
  ++at_;
  for (;;) {
    if (at_ >= text_.size()) return Bad(start);
    char c = text_[at_++];
    if (c == '\'') {
      // A doubled quote adds one quote and continues: 'it''s' gives it's.
      if (at_ < text_.size() && text_[at_] == '\'') {
        token.text += '\'';
        ++at_;
        continue;
      }
      return token;
    }
    token.text += c;
  }
}

Token Tokenizer::Picture(size_t start) {
  ++at_;  // '@'
  char first = at_ < text_.size() ? text_[at_] : 0;
  // The search is for the letter exactly as written, so "@p...P" is not closed by the capital;
  // with no closing letter the picture takes the rest of the text.
  if (first == 'P' || first == 'p') {
    size_t close = text_.find(first, at_ + 1);
    at_ = close == std::string_view::npos ? text_.size() : close + 1;
  } else {
    bool numeric = first == 'N' || first == 'n';
    int depth = 0;
    while (at_ < text_.size()) {
      char c = text_[at_];
      // Blank, comma and ')' end the picture only outside its own parentheses, so a ')' at depth 0
      // is left for the expression.
      if (depth == 0 && (c == ' ' || c == ',' || c == ')')) break;
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (numeric && c == '~') {
        size_t close = text_.find('~', at_ + 1);
        at_ = close == std::string_view::npos ? text_.size() : close + 1;
        continue;
      }
      ++at_;
    }
  }
  // Only P pictures reach here with a B still unread; the other scan already took any B as part of
  // its run.
  if (at_ < text_.size() && (text_[at_] == 'B' || text_[at_] == 'b')) ++at_;
  Token token;
  token.kind = TokenKind::kPicture;
  token.start = start;
  token.text = std::string(text_.substr(start, at_ - start));
  return token;
}

}  // namespace kv::expr
