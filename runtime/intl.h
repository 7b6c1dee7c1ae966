// National settings: one set per program, loaded once before the first picture is
// compiled (or explicitly by LoadNationalSettings). The order of loading is fixed:
// "intl" iTime, iTLzero, sTime, s1159, s2359, sShortDate, sLongDate from WIN.INI (in the
// configuration directory; a missing file, section or key keeps the default below), then
// the built-in character tables and message texts are restored, then the environment
// file is read (environment_file.h), which may change month names, suffixes, button
// captions, character tables and message overrides.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kv {

struct NationalSettings {
  bool clock_24_hour = false;                                 // iTime: 1 = 24-hour clock
  bool hour_leading_zero = true;                              // iTLzero
  std::string time_separator = ":";                           // sTime, at most 1 character
  std::string morning_suffix = "AM";                          // s1159, at most 2 characters
  std::string afternoon_suffix = "PM";                        // s2359, at most 2 characters
  std::string short_date_format = "MM/dd/yy";                 // sShortDate
  std::string long_date_format = "ddd', 'MMMM' 'dd', 'yyyy";  // sLongDate
  std::array<std::string, 12> month_names;                    // up to 12 characters each
  std::array<std::string, 12> short_month_names;              // up to 3 characters each
  std::array<std::string, 8> button_captions;                 // by button bit: 1 OK ... 128 Help
  // Counts loads, so that tables built from the settings know when to rebuild.
  uint32_t generation = 0;
};

constexpr size_t kMonthNameMax = 12;
constexpr size_t kShortMonthNameMax = 3;
constexpr size_t kSuffixMax = 2;

// The settings, loaded at first use from ConfigFilePath("WIN.INI") and
// DefaultEnvironmentPath().
const NationalSettings& National();
// Loads (or reloads) the settings from the given files; an empty path or a missing file
// keeps the defaults. Call before program threads start.
void LoadNationalSettings(const std::string& win_ini_path, const std::string& environment_path);

// The built-in defaults, before any file is read.
NationalSettings DefaultNationalSettings();

// The caption of a standard button given by its bit (1 OK, 2 Yes, 4 No, 8 Abort,
// 16 Retry, 32 Ignore, 64 Cancel, 128 Help); empty for anything else.
std::string ButtonCaption(int button_bit);

}  // namespace kv
