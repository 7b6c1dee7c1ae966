// Windows-1252, the character set of the data files, and UTF-8, the character set of
// kvtool's CSV. Every byte of Windows-1252 has a character (the five bytes the set leaves
// unassigned stand for the control characters of the same number), so text read from a
// file always converts; text coming in may hold characters the set cannot hold.
#pragma once

#include <string>
#include <string_view>

namespace kv::tool {

std::string Windows1252ToUtf8(std::string_view text);
// The same, appended to `out` (which keeps its memory from record to record).
void AppendWindows1252AsUtf8(std::string_view text, std::string* out);
// False when `utf8` is not valid UTF-8 or holds a character Windows-1252 cannot hold;
// `*problem` then describes the first such character ("U+4E2D", "invalid UTF-8").
bool Utf8ToWindows1252(std::string_view utf8, std::string* out, std::string* problem);

}  // namespace kv::tool
