// Profile (INI) files: the one reader and writer of KVR32.INI and WIN.INI.
//
// A file is lines of text: "[section]" starts a section, "key=value" sets a key in it,
// anything else (comments, blank lines) is kept as it is. Section and key names are
// matched without regard to case and without surrounding blanks; a value is returned
// without surrounding blanks and, when it is written in double quotes, without them. A
// write changes only the line of its key (or adds the key at the end of its section, or
// the section at the end of the file) and keeps every other line and the file's line ends
// (CR LF or LF) as they were. The new file replaces the old one by rename, so a reader
// sees either the old or the new file, never half of one.
//
// Files live in the configuration directory ${KEYVORA_CONFIG:-$XDG_CONFIG_HOME/keyvora}
// (default ~/.config/keyvora).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

std::string ConfigDirectory();
// The path of `file_name` in the configuration directory; an existing file whose name
// differs only in case is found too.
std::string ConfigFilePath(std::string_view file_name);

// The value of `key` in `section`, or `default_value` when the file, section or key is
// missing.
std::string GetProfileString(const std::string& path, std::string_view section,
                             std::string_view key, std::string_view default_value = {});
// The leading decimal integer of the value (blanks and a sign allowed), or
// `default_value` when the key is missing or its value has no number.
int32_t GetProfileInt(const std::string& path, std::string_view section, std::string_view key,
                      int32_t default_value);

// Writes a key, creating the file (and the configuration directory) and the section when
// missing. A value with surrounding blanks or enclosing quotes is written in quotes, so
// that it reads back as it was given. On failure the operating-system error is posted and false
// returned.
[[nodiscard]] bool PutProfileString(const std::string& path, std::string_view section,
                                    std::string_view key, std::string_view value);
[[nodiscard]] bool PutProfileInt(const std::string& path, std::string_view section,
                                 std::string_view key, int32_t value);
// Removes one key, or a whole section with its keys; removing what is missing succeeds.
[[nodiscard]] bool DeleteProfileKey(const std::string& path, std::string_view section,
                                    std::string_view key);
[[nodiscard]] bool DeleteProfileSection(const std::string& path, std::string_view section);

}  // namespace kv
