// File name resolution; see qdb_names.h.
#include "storage/qdb_names.h"

#include <vector>

#include "runtime/character_set_data.h"
#include "storage/os_file.h"

namespace kv::qdb {

// Names (files, tables) take the fixed Windows-1252 table, not the runtime's settable
// one: the stored name of a table must not depend on a program's national settings.
unsigned char UpperChar(unsigned char c) {
  return charset_data::kWindowsUpper[c];
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = char(UpperChar(static_cast<unsigned char>(c)));
  return out;
}

int ResolveName(std::string_view declared, ResolvedName* out) {
  std::string_view file = declared;
  std::string_view table;
  // Only the first "\!" splits the name; for "data/Orders \!cust" the file part is "data/Orders "
  // and the table is "CUST", and without the mark the table is "UNNAMED".
  if (size_t mark = declared.find("\\!"); mark != std::string_view::npos) {
    file = declared.substr(0, mark);
    table = declared.substr(mark + 2);
  }
  // Trailing spaces are trimmed from the file part only, so a name of only spaces counts as empty.
  while (!file.empty() && file.back() == ' ')
    file.remove_suffix(1);
  if (file.empty()) return kErrorInvalidFilename;
  out->table = table.empty() ? "UNNAMED" : UpperCase(table);

  std::string name(file);
  size_t slash = name.rfind('/');
  std::string_view last = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  // A name ending in '/' has an empty last component and is refused.
  if (last.empty()) return kErrorInvalidFilename;
  // Only the last component is checked for a dot, so "a.b/c" still becomes "a.b/c.QDB".
  if (last.find('.') == std::string_view::npos) name += ".QDB";

  std::string full = Os().Canonical(name);
  if (full.size() > kMaxPathLength) return kErrorInvalidFilename;
  size_t cut = full.rfind('/');
  std::string directory = cut == 0 ? "/" : full.substr(0, cut);
  std::string base = full.substr(cut + 1);
  std::string upper_base = UpperCase(base);

  std::vector<std::string> names;
  std::string found;
  if (Os().List(directory, &names) == 0) {
    for (const std::string& candidate : names) {
      // An exact match wins at once; otherwise the first case-insensitive match is kept, and a
      // failed listing leaves the declared spelling.
      if (candidate == base) {
        found = candidate;
        break;
      }
      if (found.empty() && UpperCase(candidate) == upper_base) found = candidate;
    }
  }
  out->path = full.substr(0, cut + 1) + (found.empty() ? base : found);
  out->identity = UpperCase(out->path);
  return 0;
}

}  // namespace kv::qdb
