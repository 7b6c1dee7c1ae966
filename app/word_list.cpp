// Finding the shipped word list.
#include "app/word_list.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "runtime/folders.h"

namespace kv {
namespace {

struct WordLists {
  std::mutex mu;
  std::string path_override;
  // std::map nodes stay in place on insert, so references that WordsFile hands out stay valid as
  // other paths are added.
  std::map<std::string, FileDeclaration> declarations;  // by path; nodes never move
};

WordLists& Lists() {
  // Never deleted, so no destructor runs at exit while declarations may still be in use.
  static WordLists* lists = new WordLists;  // used until the process ends
  return *lists;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string WordListPath() {
  {
    std::lock_guard lock(Lists().mu);
    if (!Lists().path_override.empty()) return Lists().path_override;
  }
  std::string shipped = ShippedDataPath(kWordListName);
  return IsFile(shipped) ? shipped : kWordListName;
}

void SetWordListPath(std::string path) {
  std::lock_guard lock(Lists().mu);
  Lists().path_override = std::move(path);
}

const FileDeclaration& WordsFile() {
  // Read before locking, because WordListPath locks the same non-recursive mutex.
  std::string path = WordListPath();
  std::lock_guard lock(Lists().mu);
  auto [it, added] = Lists().declarations.try_emplace(path, Words);
  // Only a newly added entry is given its name: the path held as the map's key.
  if (added) it->second.name = it->first;
  return it->second;
}

}  // namespace kv
