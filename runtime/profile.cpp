// Profile files are small, so every call reads the whole file into lines and a write
// rewrites it: the lines are classified (section header, key line, other), the change is
// made on the line list, and the list is written to a temporary file beside the original,
// flushed and renamed over it.
#include "runtime/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "runtime/errors.h"

namespace kv {
namespace {

// Returns an empty view when the text is only blanks and tabs. Otherwise it returns the span from
// the first to the last character that is neither, so "  a b\t" gives "a b".
std::string_view Trim(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// Both names are trimmed first, and only ASCII a to z are folded to upper case by subtracting 32,
// so " Win" matches "WIN". Every other byte, including non-ASCII letters, must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i];
    if (x != y) return false;
  }
  return true;
}

// Holds the file as it was read: its lines, the line end to write back and whether the last line
// had one. A missing or unreadable file gives no lines and these defaults.
struct ProfileText {
  std::vector<std::string> lines;  // without line ends
  std::string line_end = "\n";
  bool ends_with_line_end = true;
};

ProfileText ReadProfile(const std::string& path) {
  ProfileText text;
  std::ifstream in(path, std::ios::binary);
  if (!in) return text;
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string all = buffer.str();
  // A single CR LF anywhere in the file makes every line be written back with CR LF.
  if (all.find("\r\n") != std::string::npos) text.line_end = "\r\n";
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    // A last line without a newline is still kept, and the flag stops WriteProfile from adding
    // one.
    if (end == std::string::npos) {
      text.lines.push_back(all.substr(start));
      text.ends_with_line_end = false;
      break;
    }
    // A CR is removed only when it sits right before the LF, so a lone CR inside a line stays part
    // of the line.
    size_t stop = end > start && all[end - 1] == '\r' ? end - 1 : end;
    text.lines.push_back(all.substr(start, stop - start));
    start = end + 1;
  }
  return text;
}

// True when `line` is a "[name]" section header; its name goes to `name`.
bool SectionOf(std::string_view line, std::string_view* name) {
  // Trimming first lets an indented header count. The name is the untrimmed text between '[' and
  // the first ']', and anything after ']' is ignored, so " [Fonts] ;x" gives "Fonts".
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  *name = line.substr(1, close - 1);
  return true;
}

bool KeyOf(std::string_view line, std::string_view* key, std::string_view* value) {
  std::string_view trimmed = Trim(line);
  // After trimming, a line that starts with ';' or '[' is never a key line.
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return false;
  // Only the first '=' splits the line, so "a = b=c" gives key "a" and value "b=c". A line like
  // "=x" has an empty key and is refused.
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  *key = Trim(line.substr(0, equals));
  *value = Trim(line.substr(equals + 1));
  return !key->empty();
}

// The header line of a section and the end of its body; header = -1 when it is missing.
struct SectionRange {
  int header = -1;
  // One past the last body line: the index of the next header, or the line count when the section
  // runs to the end of the file.
  int end = 0;
};

// Only the first header whose name matches is used. A later header with the same name ends the
// range like any other header, so its keys are never read or changed. For example, lines [A], x=1,
// [B] with section "a" give header 0 and end 2.
SectionRange FindSection(const ProfileText& text, std::string_view section) {
  SectionRange range;
  int count = static_cast<int>(text.lines.size());
  for (int i = 0; i < count; ++i) {
    std::string_view name;
    if (!SectionOf(text.lines[i], &name)) continue;
    if (range.header >= 0) {
      range.end = i;
      return range;
    }
    if (SameName(name, section)) range.header = i;
  }
  range.end = count;
  return range;
}

// Scans from the line after the header, and the first matching key wins. A missing section gives
// -1.
int FindKey(const ProfileText& text, const SectionRange& range, std::string_view key) {
  if (range.header < 0) return -1;
  for (int i = range.header + 1; i < range.end; ++i) {
    std::string_view name, value;
    if (KeyOf(text.lines[i], &name, &value) && SameName(name, key)) return i;
  }
  return -1;
}

// Missing ancestors are created first, by recursing on the part before the last '/', and then the
// directory itself with mode 0700. An existing path succeeds only if it is a directory, and EEXIST
// from mkdir also counts as success.
bool MakeDirectories(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat info;
  if (stat(dir.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash))) {
    return false;
  }
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// A path without '/' lives in ".". A path such as "/x" gives an empty string, which
// MakeDirectories accepts.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Loops because write may store fewer bytes than asked. An interrupted write (EINTR) is retried,
// and any other error returns false with errno set.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

[[nodiscard]] bool WriteProfile(const std::string& path, const ProfileText& text) {
  std::string data;
  for (size_t i = 0; i < text.lines.size(); ++i) {
    data += text.lines[i];
    // Every line except the last gets the line end. The last one gets it only when
    // ends_with_line_end is set.
    if (i + 1 < text.lines.size() || text.ends_with_line_end) data += text.line_end;
  }
  std::string dir = DirectoryOf(path);
  if (!MakeDirectories(dir)) {
    Post(0);
    return false;
  }
  // mkstemp replaces the six X's in place with a unique suffix. It creates the file beside the
  // target, so the rename stays in one directory.
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    Post(0);
    return false;
  }
  struct stat old_info;
  // Copies the old file's permission bits to the temporary file so the replacement keeps them. A
  // new file keeps the mode mkstemp gave it.
  if (stat(path.c_str(), &old_info) == 0) fchmod(fd, old_info.st_mode & 07777);
  bool ok = WriteAll(fd, data) && fsync(fd) == 0;
  // errno is saved before close and unlink can overwrite it, so the error that gets posted is the
  // one that made the write fail.
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  // The rename happens only after the data has been synced and closed, so a reader of the path
  // sees either the old file or the complete new one.
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    errno = saved;
    Post(0);
    return false;
  }
  // Syncing the directory makes the rename itself durable. A failure here is ignored, because the
  // new file is already in place.
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  return true;
}

// Strips exactly one pair of enclosing double quotes. A quote on only one side, or quotes inside
// the value, are kept.
std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// Names and values that would break the line structure are refused: error 387
// ("Invalid Parameter"), nothing written.
bool ValidEntry(std::string_view section, std::string_view key, std::string_view value) {
  auto breaks_lines = [](std::string_view s) { return s.find_first_of("\r\n") != s.npos; };
  // The section must be non-blank and contain no ']'. The key must be non-blank, contain no '='
  // and not start with '[' or ';' after trimming. No part may contain CR or LF.
  bool ok = !Trim(section).empty() && section.find(']') == section.npos && !breaks_lines(section) &&
            !Trim(key).empty() && key.find('=') == key.npos && !breaks_lines(key) &&
            Trim(key).front() != '[' && Trim(key).front() != ';' && !breaks_lines(value);
  if (!ok) Post(387);
  return ok;
}

}  // namespace

// An empty variable counts as unset. With no HOME the result is relative to the working directory:
// "./.config/keyvora".
std::string ConfigDirectory() {
  if (const char* config = getenv("KEYVORA_CONFIG"); config && *config) return config;
  if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    return std::string(xdg) + "/keyvora";
  }
  const char* home = getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/keyvora";
}

std::string ConfigFilePath(std::string_view file_name) {
  std::string dir = ConfigDirectory();
  // Returns the first directory entry whose name matches without regard to ASCII case. If none
  // matches, or the directory cannot be opened, the name is appended exactly as given.
  if (DIR* listing = opendir(dir.c_str())) {
    while (dirent* entry = readdir(listing)) {
      if (SameName(entry->d_name, file_name) && std::string_view(entry->d_name) != "." &&
          std::string_view(entry->d_name) != "..") {
        std::string found = dir + "/" + entry->d_name;
        closedir(listing);
        return found;
      }
    }
    closedir(listing);
  }
  return dir + "/" + std::string(file_name);
}

std::string GetProfileString(const std::string& path, std::string_view section,
                             std::string_view key, std::string_view default_value) {
  // Each call reads the whole file again. The matched line is then parsed a second time to get its
  // value.
  ProfileText text = ReadProfile(path);
  int line = FindKey(text, FindSection(text, section), key);
  if (line < 0) return std::string(default_value);
  std::string_view name, value;
  KeyOf(text.lines[line], &name, &value);
  return Unquote(value);
}

int32_t GetProfileInt(const std::string& path, std::string_view section, std::string_view key,
                      int32_t default_value) {
  std::string value = GetProfileString(path, section, key, "");
  const char* start = value.c_str();
  char* end = nullptr;
  // strtoll skips leading blanks, accepts a sign and stops at the first non-digit. So "12abc"
  // gives 12, and "x" gives the default.
  long long number = strtoll(start, &end, 10);
  if (end == start) return default_value;
  return static_cast<int32_t>(number);
}

bool PutProfileString(const std::string& path, std::string_view section, std::string_view key,
                      std::string_view value) {
  if (!ValidEntry(section, key, value)) return false;
  ProfileText text = ReadProfile(path);
  SectionRange range = FindSection(text, section);
  // A value that reading would change (surrounding blanks, enclosing quotes) is quoted.
  bool quote =
      !value.empty() &&
      (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
       value.back() == '\t' || (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  // The key is written trimmed and in the caller's case, so it replaces the case of an existing
  // key's spelling.
  std::string line =
      std::string(Trim(key)) + "=" + (quote ? "\"" : "") + std::string(value) + (quote ? "\"" : "");
  int existing = FindKey(text, range, key);
  if (existing >= 0) {
    text.lines[existing] = line;
  } else if (range.header >= 0) {
    // After the section's last key line, so that trailing blank lines stay separators.
    int at = range.end;
    while (at > range.header + 1 && Trim(text.lines[at - 1]).empty())
      --at;
    text.lines.insert(text.lines.begin() + at, line);
  } else {
    // A blank line separates the new section from the previous text, unless the file is empty or
    // already ends with a blank line.
    if (!text.lines.empty() && !Trim(text.lines.back()).empty()) text.lines.push_back("");
    text.lines.push_back("[" + std::string(Trim(section)) + "]");
    text.lines.push_back(line);
  }
  // The rewritten file always ends with a line end, even when the old one did not.
  text.ends_with_line_end = true;
  return WriteProfile(path, text);
}

bool PutProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   int32_t value) {
  return PutProfileString(path, section, key, std::to_string(value));
}

// Only the first matching key line in the first matching section is removed. A missing key leaves
// the file untouched.
bool DeleteProfileKey(const std::string& path, std::string_view section, std::string_view key) {
  ProfileText text = ReadProfile(path);
  int line = FindKey(text, FindSection(text, section), key);
  if (line < 0) return true;
  text.lines.erase(text.lines.begin() + line);
  return WriteProfile(path, text);
}

bool DeleteProfileSection(const std::string& path, std::string_view section) {
  ProfileText text = ReadProfile(path);
  SectionRange range = FindSection(text, section);
  if (range.header < 0) return true;
  // Erases from the header up to the next header, including comments and blank lines inside the
  // section.
  text.lines.erase(text.lines.begin() + range.header, text.lines.begin() + range.end);
  return WriteProfile(path, text);
}

}  // namespace kv
