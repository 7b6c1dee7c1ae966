// The character tables live in one program-wide record of four 256-byte arrays and a
// digraph table. Reads are plain array lookups; the setters run only at start-up (the
// environment file), before any program thread compares strings.
#include "runtime/character_tables.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "runtime/character_set_data.h"

namespace kv {
namespace {

struct Tables {
  std::array<uint8_t, 256> upper;
  std::array<uint8_t, 256> lower;
  std::array<uint8_t, 256> classes;
  std::array<uint8_t, 256> weight;
  std::array<std::array<char, 2>, 256> digraph;  // {0, 0} = none
  bool has_digraphs = false;
  CharacterSet set = CharacterSet::kWindows;
};

// The full case mapping and letter classes of Windows-1252 (the set of every text in the
// program and its files), in code order, without digraphs.
Tables BuiltInTables() {
  using namespace charset_data;
  Tables t{};
  for (int c = 0; c < 256; ++c) {
    t.upper[c] = kWindowsUpper[c];
    t.lower[c] = kWindowsLower[c];
    t.classes[c] = kWindowsClasses[c];
    t.weight[c] = static_cast<uint8_t>(c);
    t.digraph[c] = {0, 0};
  }
  return t;
}

Tables& Current() {
  static Tables tables = BuiltInTables();
  return tables;
}

// Reassigns weights 0..255 in the order of `order` (a permutation of all characters).
void AssignWeights(const std::array<uint8_t, 256>& order) {
  for (int i = 0; i < 256; ++i)
    Current().weight[order[i]] = static_cast<uint8_t>(i);
}

std::array<uint8_t, 256> CurrentOrder() {
  std::array<uint8_t, 256> order;
  for (int c = 0; c < 256; ++c)
    order[Current().weight[c]] = static_cast<uint8_t>(c);
  return order;
}

}  // namespace

uint8_t ToUpper(uint8_t c) {
  return Current().upper[c];
}
uint8_t ToLower(uint8_t c) {
  return Current().lower[c];
}
bool IsLetter(uint8_t c) {
  return Current().classes[c] & kLetterClass;
}
bool IsUpperLetter(uint8_t c) {
  return Current().classes[c] & kUpperClass;
}
bool IsLowerLetter(uint8_t c) {
  return Current().classes[c] & kLowerClass;
}
bool IsDigitChar(uint8_t c) {
  return c >= '0' && c <= '9';
}
uint8_t CollationWeight(uint8_t c) {
  return Current().weight[c];
}

std::string_view DigraphOf(uint8_t c) {
  const auto& pair = Current().digraph[c];
  return pair[0] ? std::string_view(pair.data(), 2) : std::string_view();
}

const uint8_t* UpperTable() {
  return Current().upper.data();
}
const uint8_t* WeightTable() {
  return Current().weight.data();
}

bool HasDigraphs() {
  return Current().has_digraphs;
}

void ResetCharacterTables() {
  Current() = BuiltInTables();
}

void UseCharacterSet(CharacterSet set) {
  using namespace charset_data;
  bool oem = set == CharacterSet::kOem;
  Tables& t = Current();
  for (int c = 0; c < 256; ++c) {
    t.upper[c] = oem ? kOemUpper[c] : kWindowsUpper[c];
    t.lower[c] = oem ? kOemLower[c] : kWindowsLower[c];
    t.classes[c] = oem ? kOemClasses[c] : kWindowsClasses[c];
  }
  t.set = set;
}

CharacterSet CurrentCharacterSet() {
  return Current().set;
}

void UseDictionaryCollation() {
  using namespace charset_data;
  // The dictionary weights are those of Windows-1252; OEM characters take the weight of
  // their Windows form (ties, such as the characters Windows-1252 lacks, in code order).
  std::array<uint8_t, 256> order;
  for (int c = 0; c < 256; ++c)
    order[c] = static_cast<uint8_t>(c);
  auto key = [](uint8_t c) {
    uint8_t as_windows = CurrentCharacterSet() == CharacterSet::kOem ? kOemToWindows[c] : c;
    return kWindowsCollation[as_windows] * 256 + c;
  };
  std::sort(order.begin(), order.end(), [&](uint8_t a, uint8_t b) { return key(a) < key(b); });
  AssignWeights(order);
}

void UseCollationSequence(std::string_view sequence) {
  std::array<bool, 256> listed{};
  std::string block;
  for (char ch : sequence) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (!listed[c]) block.push_back(ch);
    listed[c] = true;
  }
  if (block.empty()) return;
  std::array<uint8_t, 256> old_order = CurrentOrder();
  uint8_t first_weight = CollationWeight(static_cast<uint8_t>(block[0]));
  std::array<uint8_t, 256> order;
  int n = 0;
  for (int w = 0; w < 256; ++w) {
    if (w == first_weight) {
      for (char ch : block)
        order[n++] = static_cast<uint8_t>(ch);
    }
    if (!listed[old_order[w]]) order[n++] = old_order[w];
  }
  assert(n == 256);
  AssignWeights(order);
}

void SetCasePair(uint8_t upper, uint8_t lower) {
  Tables& t = Current();
  t.upper[lower] = upper;
  t.lower[upper] = lower;
  t.classes[upper] = (t.classes[upper] & ~kLowerClass) | kLetterClass | kUpperClass;
  t.classes[lower] = (t.classes[lower] & ~kUpperClass) | kLetterClass | kLowerClass;
}

void SetDigraph(uint8_t c, std::string_view expansion) {
  if (expansion.size() != 2 || expansion[0] == 0) return;
  Current().digraph[c] = {expansion[0], expansion[1]};
  Current().has_digraphs = true;
}

uint8_t OemToWindows(uint8_t c) {
  return charset_data::kOemToWindows[c];
}
uint8_t WindowsToOem(uint8_t c) {
  return charset_data::kWindowsToOem[c];
}

}  // namespace kv
