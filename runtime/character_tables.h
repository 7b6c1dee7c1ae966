// The runtime's character tables: case mapping, letter classes and collation weights for the
// 256 single-byte characters, and the optional digraph expansions. Every string comparison
// of the runtime (the evaluator, queue sorting, binding names, QDB string keys) goes through
// these tables (string_compare.h).
//
// Built in: the full case mapping and letter classes of Windows-1252 (the set of every
// text in the program and its files) and the identity collation order. These are also
// the tables of case-insensitive QDB keys, so that a key and a comparison always agree on
// which letters are one. The environment file can switch to the tables of the OEM code
// page 850 (or back to Windows-1252), load the dictionary order of Windows-1252, an
// explicit order, extra case pairs and digraphs. The tables change only at start-up,
// before any data file is opened and before program threads run: a key written under one
// table and read under another is found in the wrong place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

enum class CharacterSet { kWindows, kOem };

// Letter classes, bits of one byte per character.
constexpr uint8_t kLetterClass = 1;
constexpr uint8_t kUpperClass = 2;
constexpr uint8_t kLowerClass = 4;
constexpr uint8_t kDigitClass = 8;

uint8_t ToUpper(uint8_t c);
uint8_t ToLower(uint8_t c);
bool IsLetter(uint8_t c);
bool IsUpperLetter(uint8_t c);
bool IsLowerLetter(uint8_t c);
bool IsDigitChar(uint8_t c);  // 0-9
// The collation weight of `c`: weights are a permutation of 0..255.
uint8_t CollationWeight(uint8_t c);
// The two characters `c` expands to in comparisons, or an empty view when it has none.
std::string_view DigraphOf(uint8_t c);
// The whole upper-case and weight tables, for loops that map many characters.
const uint8_t* UpperTable();
const uint8_t* WeightTable();
bool HasDigraphs();

// Back to the built-in tables (Windows-1252, identity order, no digraphs).
void ResetCharacterTables();
// Case mapping and letter classes of the whole character set.
void UseCharacterSet(CharacterSet set);
CharacterSet CurrentCharacterSet();
// The dictionary order of the current character set: controls, blank and punctuation,
// digits, then letters, each accented letter right after its base letter.
void UseDictionaryCollation();
// An explicit order: `sequence` lists characters in ascending order; they move, as one
// block, to the place of the first of them in the current order. Unlisted characters keep
// their order; a character listed twice counts once.
void UseCollationSequence(std::string_view sequence);
// Makes `upper` and `lower` one letter in two cases.
void SetCasePair(uint8_t upper, uint8_t lower);
// `c` compares as the two characters of `expansion`.
void SetDigraph(uint8_t c, std::string_view expansion);

// Conversions between Windows-1252 and the OEM code page 850; a character the other set
// lacks becomes '?'.
uint8_t OemToWindows(uint8_t c);
uint8_t WindowsToOem(uint8_t c);

}  // namespace kv
