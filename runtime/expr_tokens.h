// The evaluator's tokenizer: reads one token at a time from an expression text. Blanks
// and tabs between tokens are skipped; no other white space is.
//
//   identifier  letter, '_' or '?', then letters, digits, '_' and ':', then at most one of
//               '#', '$', '"' (letters are those of the character set); at most 100 long
//   number      a run of digits and letters; a last letter H, O or B (any case) selects
//               radix 16, 8 or 2, otherwise every character is a decimal digit; 32-bit
//               integers wrap. Followed by '.', a real: one digit at least after the
//               point, then an optional exponent E[sign]digits. A real may start with the
//               point (".5"). The real's value is its digits read as one whole number,
//               divided by 10^(fraction digits - exponent).
//   string      between single quotes, '' standing for one quote
//   picture     '@' and its text, up to a blank, ',' or ')' outside parentheses; '~'
//               marks in N pictures enclose text skipped whole; a P (p) picture ends
//               after the next P (p); a B or b right after the end belongs to it
//   operator    + - * / % ^ & = < > ~ , : ( ) [ ]
// Anything else is a bad token, which fails the parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::expr {

enum class TokenKind : uint8_t {
  kEnd,
  kIdentifier,
  kInteger,
  kReal,
  kString,
  kPicture,
  kSymbol,
  kBad
};

constexpr size_t kMaxIdentifier = 100;

struct Token {
  TokenKind kind = TokenKind::kEnd;
  size_t start = 0;  // offset of the token's first character
  char symbol = 0;   // kSymbol
  std::string text;  // identifier, string or picture text (the picture with its '@')
  int32_t integer = 0;
  double real = 0;
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}
  Token Next();
  // The character that starts the next token (after blanks and tabs), 0 at the end.
  char PeekCharacter() const;
  // Consumes that one character (the second half of a two-character operator).
  void SkipCharacter();

 private:
  void SkipBlanks();
  Token Number(size_t start);
  Token Real(size_t start, std::string_view whole, size_t fraction_at);
  Token Picture(size_t start);
  Token String(size_t start);

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace kv::expr
