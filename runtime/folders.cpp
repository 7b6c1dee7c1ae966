// The data folder, the shipped data folder and the executable's folder (see folders.h).
#include "runtime/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kv {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b/c" -> "/a/b"; "/a" -> "/".
std::string Parent(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the missing parents of `path` as `mkdir -p` would (mode 0777 less the umask): only
// the data folder itself is private.
int MakeParents(const std::string& path) {
  std::string parent = Parent(path);
  if (parent == path || parent == "." || IsDirectory(parent)) return 0;
  if (int e = MakeParents(parent)) return e;
  if (::mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  return IsDirectory(parent) ? 0 : ENOTDIR;
}

constexpr char kShipped[] = "share/keyvora";

}  // namespace

std::string DataDirectory() {
  if (const char* data = std::getenv("KEYVORA_DATA"); data && *data) return data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/keyvora";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/keyvora";
}

int MakeDataDirectory(const std::string& path) {
  if (path.empty()) return ENOENT;
  if (IsDirectory(path)) return 0;
  if (int e = MakeParents(path)) return e;
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  if (!IsDirectory(path)) return ENOTDIR;
  // mkdir's mode passes through the umask; chmod states it whatever the umask is.
  return ::chmod(path.c_str(), 0700) == 0 ? 0 : errno;
}

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  return Parent(std::string(buffer, size_t(n)));
}

std::string ShippedDataDirectory() {
  std::string exe = ExecutableDirectory();
  std::string dir = exe;
  for (int level = 0; level < 4; ++level) {
    std::string candidate = (dir == "/" ? "" : dir) + "/" + kShipped;
    if (IsDirectory(candidate)) return candidate;
    if (dir == "/" || dir == ".") break;
    dir = Parent(dir);
  }
  return Parent(exe) + (Parent(exe) == "/" ? "" : "/") + kShipped;
}

std::string ShippedDataPath(std::string_view file_name) {
  return ShippedDataDirectory() + "/" + std::string(file_name);
}

}  // namespace kv
