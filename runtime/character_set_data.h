// Character data of Windows-1252 and code page 850 (character_set_data.cpp).
#pragma once

#include <cstdint>

namespace kv::charset_data {

extern const uint8_t kWindowsUpper[256];
extern const uint8_t kWindowsLower[256];
extern const uint8_t kWindowsClasses[256];
extern const uint8_t kWindowsCollation[256];
extern const uint8_t kOemUpper[256];
extern const uint8_t kOemLower[256];
extern const uint8_t kOemClasses[256];
extern const uint8_t kOemToWindows[256];
extern const uint8_t kWindowsToOem[256];

}  // namespace kv::charset_data
