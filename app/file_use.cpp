// The per-file use counters.
#include "app/file_use.h"

#include <map>

#include "app/open_check.h"
#include "storage/file_access.h"

namespace kv {
namespace {

using Counters = std::map<const FileDeclaration*, int>;

// A declaration with kFilePerThread is counted in the calling thread's map; any other declaration
// shares one program-wide map. That map is allocated once and never deleted, so it stays valid
// until the process ends.
Counters& CountersOf(const FileDeclaration& file) {
  thread_local Counters per_thread;
  static Counters* program = new Counters;  // used until the process ends
  return (file.attributes & kFilePerThread) ? per_thread : *program;
}

}  // namespace

bool AcquireFile(const FileDeclaration& file, uint8_t open_mode) {
  // operator[] adds an entry at 0 for a file seen for the first time. When the open fails, the
  // entry stays at 0, and FileUseCount reports 0 for it.
  int& count = CountersOf(file)[&file];
  if (count == 0 && !OpenFileChecked(file, {.open_mode = open_mode})) return false;
  ++count;
  return true;
}

void ReleaseFile(const FileDeclaration& file) {
  Counters& counters = CountersOf(file);
  auto it = counters.find(&file);
  // A release with no matching use is ignored, so a counter never goes below 0.
  if (it == counters.end() || it->second == 0) return;  // nothing taken
  if (--it->second == 0) {
    counters.erase(it);
    Close(file);
  }
}

int FileUseCount(const FileDeclaration& file) {
  const Counters& counters = CountersOf(file);
  auto it = counters.find(&file);
  return it == counters.end() ? 0 : it->second;
}

FileUse CountedFileUse(const FileDeclaration& file, uint8_t open_mode) {
  // The lambdas hold `file` by reference, so the declaration must outlive the FileUse; `open_mode`
  // is copied.
  return FileUse{std::string(file.label),
                 [&file, open_mode] { return AcquireFile(file, open_mode); },
                 [&file] { ReleaseFile(file); }};
}

}  // namespace kv
