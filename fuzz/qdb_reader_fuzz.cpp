// libFuzzer target over the data file reader: the input is a whole data file (not
// enciphered). It is opened as the engine opens files, its header checked, its tree
// walked as kvtool check walks it, and its table read through the file statements in
// record order and in every key's order, with memos. A damaged input may end in error
// 36 or in the engine's internal-error stop (which the halt handler turns into an
// exception here, since a fuzz target must not end the process); it must never crash,
// hang or read outside its buffers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/errors.h"
#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "storage/memory_os.h"
#include "storage/qdb_file.h"
#include "storage/qdb_table.h"
#include "storage/qdb_tree.h"
#include "storage/qdb_verify.h"

namespace {

struct Stopped {};
[[noreturn]] void Unwind() {
  throw Stopped{};
}
void Quiet(std::string_view, std::string_view) {}

constexpr int kMaxReads = 20000;

// The layouts the seed files are written in (fuzz/make_seeds.cpp).
const kv::FileDeclaration& Plain(const kv::FileDeclaration& d, std::string* name) {
  static kv::FileDeclaration copy;
  copy = d;
  copy.owner = "";
  copy.name = *name;
  return copy;
}

void ReadTable(const kv::FileDeclaration& declaration) {
  kv::FileInstance f(declaration);
  if (kv::qdb::Open(f, 0x42) != 0) return;
  uint32_t count = 0;
  (void)kv::qdb::Records(f, &count);
  for (int key = -1; key < int(declaration.keys.size()); ++key) {
    if (kv::qdb::Set(f, key) != 0) break;
    for (int reads = 0; reads < kMaxReads && kv::qdb::Next(f) == 0; ++reads) {
    }
    for (int reads = 0; reads < 50 && kv::qdb::Previous(f) == 0; ++reads) {
    }
  }
  for (uint32_t n = 0; n < 8; ++n)
    (void)kv::qdb::Get(f, n);
  (void)kv::qdb::Close(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MemoryOs os;
  static uint64_t serial = 0;
  static bool ready = [] {
    kv::SetOs(&os);
    kv::SetHaltHandler(Unwind);
    kv::SetFatalBoxHandler(Quiet);
    return true;
  }();
  (void)ready;
  // A path of its own per input: an input that stops the engine leaves its file object
  // behind, and the next input must not find it.
  std::string name = "/in" + std::to_string(++serial);
  os.Contents(name + ".QDB").assign(reinterpret_cast<const char*>(data), size);
  try {
    kv::qdb::ResolvedName resolved;
    kv::qdb::FileObject* file = nullptr;
    if (kv::qdb::ResolveName(name, &resolved) == 0 &&
        kv::qdb::FileObject::Acquire(resolved, kv::qdb::FileObject::Access::kRead, "", &file) ==
            0) {
      if (file->BeginOperation(false) == 0) {
        kv::qdb::TreeFacts facts;
        (void)kv::qdb::VerifyFile(*file, &facts);
        std::string key;
        for (int steps = 0; steps < kMaxReads &&
                            kv::qdb::TreeSeek(*file, key, kv::qdb::Seek::kAfter, &key, nullptr);
             ++steps) {
        }
        (void)file->EndOperation();
      }
      file->Release();
    }
    ReadTable(Plain(kv::Passwords, &name));
    ReadTable(Plain(kv::TipOfTheDay, &name));
  } catch (const Stopped&) {
  }
  (void)os.Remove(name + ".QDB");
  return 0;
}
