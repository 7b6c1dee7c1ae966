// Loading of the national settings: "intl" keys through the profile layer, then the
// environment file. The loaded set is one program-wide record guarded by a mutex for the
// first load; readers get a reference that stays valid until the next explicit reload.
#include "runtime/intl.h"

#include <mutex>

#include "runtime/character_tables.h"
#include "runtime/environment_file.h"
#include "runtime/errors.h"
#include "runtime/profile.h"

namespace kv {
namespace {

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
// ORDER: button bits 1, 2, 4, ... 128.
constexpr const char* kButtonCaptions[8] = {"&OK",    "&Yes",    "&No",    "&Abort",
                                            "&Retry", "&Ignore", "Cancel", "&Help"};

// The mutex covers loaded, load_count and every write to the shared record; National takes it on
// each call, not only the first.
std::mutex load_mutex;
bool loaded = false;
// Generations start at 1 with the first load, so the defaults' generation 0 never matches a loaded
// set.
uint32_t load_count = 0;

NationalSettings& Settings() {
  static NationalSettings settings = DefaultNationalSettings();
  return settings;
}

// Cuts by bytes: an sTime of "::" keeps ":", and an empty value stays empty.
std::string Cut(std::string text, size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

void LoadLocked(const std::string& win_ini_path, const std::string& environment_path) {
  NationalSettings settings = DefaultNationalSettings();
  if (!win_ini_path.empty()) {
    const std::string& ini = win_ini_path;
    settings.clock_24_hour = GetProfileInt(ini, "intl", "iTime", 0) != 0;
    settings.hour_leading_zero = GetProfileInt(ini, "intl", "iTLzero", 1) != 0;
    settings.time_separator = Cut(GetProfileString(ini, "intl", "sTime", ":"), 1);
    settings.morning_suffix = Cut(GetProfileString(ini, "intl", "s1159", "AM"), kSuffixMax);
    settings.afternoon_suffix = Cut(GetProfileString(ini, "intl", "s2359", "PM"), kSuffixMax);
    settings.short_date_format = GetProfileString(ini, "intl", "sShortDate", "MM/dd/yy");
    settings.long_date_format =
        GetProfileString(ini, "intl", "sLongDate", "ddd', 'MMMM' 'dd', 'yyyy");
  }
  // Tables and message overrides are reset after the profile keys and before the environment file,
  // so a reload starts from the built-ins instead of stacking on earlier overrides.
  ResetCharacterTables();
  ClearMessageOverrides();
  if (!environment_path.empty()) ReadEnvironmentFile(environment_path, &settings);
  settings.generation = ++load_count;
  // The record is overwritten in place, so references returned earlier see the reloaded values.
  Settings() = settings;
  loaded = true;
}

}  // namespace

NationalSettings DefaultNationalSettings() {
  NationalSettings settings;
  for (int i = 0; i < 12; ++i) {
    settings.month_names[i] = kMonthNames[i];
    // Short names are the first three letters, e.g. "Jan".
    settings.short_month_names[i] = std::string(kMonthNames[i]).substr(0, kShortMonthNameMax);
  }
  for (int i = 0; i < 8; ++i)
    settings.button_captions[i] = kButtonCaptions[i];
  return settings;
}

const NationalSettings& National() {
  std::lock_guard<std::mutex> lock(load_mutex);
  // The first call loads from the default paths under the lock; later calls find loaded set and
  // only return the record.
  if (!loaded) LoadLocked(ConfigFilePath("WIN.INI"), DefaultEnvironmentPath());
  return Settings();
}

void LoadNationalSettings(const std::string& win_ini_path, const std::string& environment_path) {
  std::lock_guard<std::mutex> lock(load_mutex);
  LoadLocked(win_ini_path, environment_path);
}

std::string ButtonCaption(int button_bit) {
  for (int i = 0; i < 8; ++i) {
    // Only a single bit matches; a combination such as 3 gives an empty caption.
    if (button_bit == 1 << i) return National().button_captions[i];
  }
  return {};
}

}  // namespace kv
