// Record buffers and per-thread instances; see file_instance.h.
#include "storage/file_instance.h"

#include <array>
#include <cassert>
#include <cstring>
#include <map>
#include <mutex>

#include "storage/qdb_table.h"

namespace kv {
namespace {

using Instances = std::map<const FileDeclaration*, std::unique_ptr<FileInstance>>;

// Indexing the map inserts an empty slot on first use, which is then filled; std::map nodes never
// move, so the returned reference stays valid for the map's lifetime.
FileInstance& Lookup(Instances& instances, const FileDeclaration& declaration) {
  auto& slot = instances[&declaration];
  if (!slot) slot = std::make_unique<FileInstance>(declaration);
  return *slot;
}

}  // namespace

FileInstance::FileInstance(const FileDeclaration& decl) : declaration(decl) {
  memos.resize(decl.memos.size());
  memo_lengths.resize(decl.memos.size());
  memo_filled.resize(decl.memos.size());
  ClearRecord(*this);
}

FileInstance::~FileInstance() {
  if (table) (void)qdb::Close(*this);
}

// Per-thread declarations use a thread_local map that only its own thread touches, so no lock is
// taken; the shared map's mutex guards the lookup only, not later use of the instance.
FileInstance& Instance(const FileDeclaration& declaration) {
  if (declaration.attributes & kFilePerThread) {
    thread_local Instances per_thread;
    return Lookup(per_thread, declaration);
  }
  static std::mutex mutex;
  static Instances shared;
  std::lock_guard lock(mutex);
  return Lookup(shared, declaration);
}

void SetStringField(FileInstance& file, int field, std::string_view text) {
  // Fields are numbered from 1, so field 1 is `fields[0]`.
  const FieldDeclaration& f = file.declaration.fields[field - 1];
  assert(f.type == FieldType::kString);
  text = text.substr(0, f.size);
  // Both replace calls overwrite in place and keep the record's size: a 10-byte field given "abc"
  // gets "abc" plus 7 spaces, and a 12-byte text is cut to 10.
  file.record.replace(f.offset, text.size(), text);
  file.record.replace(f.offset + text.size(), f.size - text.size(), f.size - text.size(), ' ');
}

std::string_view FieldBytes(const FileInstance& file, int field) {
  const FieldDeclaration& f = file.declaration.fields[field - 1];
  return std::string_view(file.record).substr(f.offset, f.size);
}

void ClearRecord(FileInstance& file) {
  file.record.assign(file.declaration.record_size, '\0');
  for (const FieldDeclaration& f : file.declaration.fields) {
    // A STRING field reaching past the record is left out, so replace never runs beyond the
    // buffer.
    if (f.type == FieldType::kString && f.offset + f.size <= file.record.size())
      file.record.replace(f.offset, f.size, f.size, ' ');
  }
  for (size_t m = 0; m < file.memos.size(); ++m) {
    // Each memo buffer is refilled with its full maximum size of blanks, and its length and filled
    // marks drop to 0.
    file.memos[m].assign(file.declaration.memos[m].max_size, ' ');
    file.memo_lengths[m] = 0;
    file.memo_filled[m] = 0;
  }
}

void SetMemo(FileInstance& file, int memo, std::string_view text) {
  std::string& buffer = file.memos[memo - 1];
  text = text.substr(0, buffer.size());
  buffer.replace(0, text.size(), text);
  buffer.replace(text.size(), buffer.size() - text.size(), buffer.size() - text.size(), ' ');
  // Both marks take the length after cutting: a 15-byte text in a 10-byte memo records 10.
  file.memo_lengths[memo - 1] = uint32_t(text.size());
  file.memo_filled[memo - 1] = uint32_t(text.size());
}

std::string_view MemoText(const FileInstance& file, int memo) {
  std::string_view text = file.memos[memo - 1];
  // The scan covers the whole buffer rather than `memo_filled`, so text the program wrote straight
  // into the buffer is still found.
  return text.substr(0, LengthWithoutTrailingBlanks(text));
}

size_t LengthWithoutTrailingBlanks(std::string_view text) {
  // Memo buffers are mostly blank (a 10,000-byte note holding a line of text), and every
  // write and read measures them: 64 bytes are looked at a time from the end, as eight
  // machine words whose differences from blanks are or-ed together, then a word, then a
  // byte.
  constexpr uint64_t kBlankWord = 0x2020202020202020u;
  const char* data = text.data();
  size_t n = text.size();
  auto word = [data](size_t at) {
    uint64_t w;
    // Copying through memcpy reads a word from any alignment.
    std::memcpy(&w, data + at, sizeof w);
    return w ^ kBlankWord;
  };
  // For "ab" followed by 98 blanks (n=100), the block loop drops bytes 36..99 (n=36). The word
  // loop then steps 36→28→20→12→4, and the byte loop stops at n=2.
  while (n >= 64) {
    uint64_t differ = 0;
    for (size_t i = n - 64; i < n; i += 8)
      differ |= word(i);
    // A block holding a non-blank stops the loop with n at the block's end; the word and byte
    // loops find the exact end inside it.
    if (differ) break;
    n -= 64;
  }
  while (n >= 8 && word(n - 8) == 0)
    n -= 8;
  while (n > 0 && data[n - 1] == ' ')
    --n;
  return n;
}

}  // namespace kv
