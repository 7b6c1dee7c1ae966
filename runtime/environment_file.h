// The environment file: the program's own path with its extension replaced by ".ENV".
// Text lines "KEY=value" (CR and/or LF end a line, Ctrl-Z ends the file). Keys have at most
// 31 characters and are matched without regard to case; values are cut to 255 characters,
// lose surrounding blanks and tabs, and may be written in double quotes. Unknown keys and
// lines without '=' are ignored. The value syntax of each key is in docs/environment-file.md.
#pragma once

#include <string>

namespace kv {

struct NationalSettings;

// The executable's path with its extension (if any) replaced by ".ENV"; empty when the
// executable's path cannot be read.
std::string DefaultEnvironmentPath();

// Reads the file at `path` into `settings`, the character tables and the message override
// table. False (and nothing changed) when the file cannot be opened.
bool ReadEnvironmentFile(const std::string& path, NationalSettings* settings);

}  // namespace kv
