// Page files on disk and the list of those still alive (layout in page_file.h).
#include "ui/page_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "runtime/errors.h"
#include "ui/window_errors.h"

namespace kv {
namespace {

// Holds the name of every page file made here and not yet removed; `mu` guards `paths` and also
// the crash slots, since RememberForCrash and ForgetForCrash run only under it.
struct LivePages {
  std::mutex mu;
  std::set<std::string> paths;
};

// The same names once more, where a crash signal's handler can read them without a lock
// or an allocation: fixed slots in static memory, each marked in use only after its name
// is complete. A name too long for a slot, or a page beyond the last slot, is removed by
// the normal paths only.
struct CrashSlot {
  // Stored with release after `path` is filled, so a handler that loads it with acquire and sees
  // true also sees the whole name.
  std::atomic<bool> used{false};
  char path[128];
};
constexpr size_t kCrashSlots = 4096;
CrashSlot g_crash_slots[kCrashSlots];

// Takes the first free slot and copies `size() + 1` bytes to bring the terminator along, so a name
// of at most 127 characters fits. The relaxed load is enough because every writer holds
// LivePages::mu; with all 4096 slots taken, the name is simply not recorded.
void RememberForCrash(const std::string& path) {  // under LivePages::mu
  if (path.size() >= sizeof(CrashSlot::path)) return;
  for (CrashSlot& slot : g_crash_slots) {
    if (slot.used.load(std::memory_order_relaxed)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true, std::memory_order_release);
    return;
  }
}

// Frees the first used slot whose C string equals `path`; a name that was never recorded matches
// no slot and nothing changes.
void ForgetForCrash(const std::string& path) {  // under LivePages::mu
  for (CrashSlot& slot : g_crash_slots) {
    if (slot.used.load(std::memory_order_relaxed) && path == slot.path) {
      slot.used.store(false, std::memory_order_release);
      return;
    }
  }
}

// Async-signal-safe: unlink only, then the signal again, now with its default action
// (SA_RESETHAND put it back).
void RemovePagesAndDie(int signal) {
  // SA_NODEFER lets the signal raised here be delivered while the handler still runs.
  for (CrashSlot& slot : g_crash_slots)
    if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
  ::raise(signal);
}

// The halt cleanup is registered inside the one-time initializer, so it is added once, before any
// page file is listed. The object is never deleted, so it still exists when that cleanup runs.
LivePages& Live() {
  static LivePages* live = [] {
    // A halt ends the process with _Exit: the page files go first.
    AddHaltCleanup(RemoveAllPageFiles);
    return new LivePages;  // used until _Exit
  }();
  return *live;
}

void PutLe16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}

uint16_t GetLe16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// Retries on EINTR and on short writes until every byte is out; a write that returns 0 counts as
// failure, so the loop cannot spin.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads at most `limit` bytes and returns true for a shorter file too, so the decoders must check
// the length. ReadPageHeader passes 22 and gets at most the header.
bool ReadFile(const std::string& path, size_t limit, std::string* out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string bytes;
  char buffer[8192];
  for (;;) {
    size_t want = std::min(sizeof buffer, limit - bytes.size());
    if (want == 0) break;
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  *out = std::move(bytes);
  return true;
}

}  // namespace

// For Letter600 the sheet is (4800 + 2·150) · 600 / 600 = 5100 wide and 6600 high at 600 units per
// inch, well inside 16 bits.
bool HeaderFor(const PageGeometry& geometry, PageHeader* out) {
  if (!geometry.Valid()) return false;
  int width = geometry.SheetWidth();
  int height = geometry.SheetHeight();
  int units = geometry.UnitsPerInch();
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || units > 0xFFFF)
    return false;
  PageHeader h;
  h.right = static_cast<uint16_t>(width);
  h.bottom = static_cast<uint16_t>(height);
  h.units_per_inch = static_cast<uint16_t>(units);
  h.checksum = HeaderChecksum(h);
  *out = h;
  return true;
}

// XOR of the first ten little-endian words of the encoded header; the checksum word sits at bytes
// 20–21, outside the sum, so the value already in `header.checksum` does not change the result.
uint16_t HeaderChecksum(const PageHeader& header) {
  std::string bytes = EncodeHeader(header);
  uint16_t sum = 0;
  for (size_t at = 0; at < 20; at += 2)
    sum ^= GetLe16(bytes, at);
  return sum;
}

// Eleven words, 22 bytes, in the order of the layout in page_file.h; the key is split into its low
// word, then its high word.
std::string EncodeHeader(const PageHeader& header) {
  std::string out;
  PutLe16(&out, static_cast<uint16_t>(kPageFileKey & 0xFFFF));
  PutLe16(&out, static_cast<uint16_t>(kPageFileKey >> 16));
  PutLe16(&out, 0);  // handle
  PutLe16(&out, 0);  // left
  PutLe16(&out, 0);  // top
  PutLe16(&out, header.right);
  PutLe16(&out, header.bottom);
  PutLe16(&out, header.units_per_inch);
  PutLe16(&out, 0);  // reserved
  PutLe16(&out, 0);
  PutLe16(&out, header.checksum);
  return out;
}

// The final check refuses zero units per inch, which PagePictureUnits divides by. On that refusal
// `out` has already been written.
bool DecodeHeader(std::string_view bytes, PageHeader* out) {
  if (bytes.size() < kPageHeaderSize) return false;
  uint32_t key = GetLe16(bytes, 0) | static_cast<uint32_t>(GetLe16(bytes, 2)) << 16;
  if (key != kPageFileKey) return false;
  uint16_t sum = 0;
  for (size_t at = 0; at < 20; at += 2)
    sum ^= GetLe16(bytes, at);
  if (sum != GetLe16(bytes, 20)) return false;
  out->right = GetLe16(bytes, 10);
  out->bottom = GetLe16(bytes, 12);
  out->units_per_inch = GetLe16(bytes, 14);
  out->checksum = sum;
  return out->units_per_inch != 0;
}

// An empty TMPDIR counts as unset, so the result is never empty.
std::string PageFileDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// The whole file is encoded in memory first, so a picture that is too large fails before any file
// exists.
std::string WritePageFile(const PageHeader& header, const PagePicture& page) {
  std::string bytes = EncodeHeader(header);
  if (!EncodePicture(page, &bytes)) {
    Post(window_error::kPageRecordTooLarge);
    return {};
  }
  std::string name = PageFileDirectory();
  // Safe to read `back()`, because PageFileDirectory never returns an empty string.
  if (name.back() != '/') name += '/';
  name += "ZPHXXXXXX";
  // mkostemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> path(name.begin(), name.end());
  path.push_back('\0');
  LivePages& live = Live();
  // The name is listed before the file can exist, so that a halt in between removes it.
  std::lock_guard lock(live.mu);
  int fd = ::mkostemp(path.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    Post(0);
    return {};
  }
  std::string made(path.data());
  live.paths.insert(made);
  RememberForCrash(made);
  bool written = WriteAll(fd, bytes);
  // The write's errno is saved because close may change it. A failing close after a good write
  // reports close's errno instead, restored just before Post(0).
  int saved = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    saved = errno;
  }
  // A file that was not fully written is unlinked and dropped from both lists.
  if (!written) {
    ::unlink(made.c_str());
    live.paths.erase(made);
    ForgetForCrash(made);
    errno = saved;
    Post(0);
    return {};
  }
  return made;
}

bool ReadPageHeader(const std::string& path, PageHeader* header) {
  std::string bytes;
  return ReadFile(path, kPageHeaderSize, &bytes) && DecodeHeader(bytes, header);
}

bool ReadPageFile(const std::string& path, PageHeader* header, PagePicture* page) {
  std::string bytes;
  // Reads the whole file, checks the header, then decodes the picture from byte 22 on.
  if (!ReadFile(path, SIZE_MAX, &bytes) || !DecodeHeader(bytes, header)) return false;
  return DecodePicture(std::string_view(bytes).substr(kPageHeaderSize), page);
}

// Integer division truncates: a 5100 × 6600 sheet at 600 units per inch gives 5100·64/600 = 544
// across and 6600·56/600 = 616 down.
bool PagePictureUnits(const std::string& path, int* width, int* height) {
  PageHeader header;
  if (path.empty() || !ReadPageHeader(path, &header)) return false;
  *width = header.right * kPageUnitsPerInchX / header.units_per_inch;
  *height = header.bottom * kPageUnitsPerInchY / header.units_per_inch;
  return true;
}

// Only a listed name is unlinked; a path this program did not make stays on disk.
void RemovePageFile(const std::string& path) {
  LivePages& live = Live();
  std::lock_guard lock(live.mu);
  if (live.paths.erase(path)) {
    ::unlink(path.c_str());
    ForgetForCrash(path);
  }
}

// Holding `mu` keeps a concurrent WritePageFile from adding a name halfway through.
void RemoveAllPageFiles() {
  LivePages& live = Live();
  std::lock_guard lock(live.mu);
  for (const std::string& path : live.paths) {
    ::unlink(path.c_str());
    ForgetForCrash(path);
  }
  live.paths.clear();
}

// SA_RESETHAND restores the default action after the first delivery, which the handler's raise
// then relies on.
void RemovePageFilesOnCrash() {
  struct sigaction action = {};
  action.sa_handler = RemovePagesAndDie;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGINT, SIGQUIT})
    sigaction(signal, &action, nullptr);
}

}  // namespace kv
