// Writes the fuzz target's first inputs: small data files made by the engine as the
// tests make them (a new file, a table of tips, password records with memos of several
// chunks, a file after deletes), not enciphered, into the folder given.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "storage/declarations.h"
#include "storage/file_instance.h"
#include "storage/memory_os.h"
#include "storage/qdb_table.h"

namespace {

kv::MemoryOs os;

// `name` must outlive the declaration, which points into it.
kv::FileDeclaration Plain(const kv::FileDeclaration& d, const std::string& name) {
  kv::FileDeclaration copy = d;
  copy.owner = "";
  copy.name = name;
  copy.attributes |= kv::kFileCreate;
  return copy;
}

void Put(kv::FileInstance& f, size_t offset, const std::string& text) {
  std::memcpy(f.record.data() + offset, text.data(),
              std::min(text.size(), f.record.size() - offset));
}

void Save(const std::string& folder, const char* name) {
  std::string bytes = os.Contents(std::string("/") + name + ".QDB");
  std::ofstream(folder + "/" + name + ".qdb", std::ios::binary)
      .write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  kv::SetOs(&os);
  std::string folder = argv[1];
  struct Seed {
    const char* name;
    const kv::FileDeclaration* declaration;
    int records, deleted;
  } seeds[] = {{"empty", &kv::Passwords, 0, 0},
               {"tips", &kv::TipOfTheDay, 12, 0},
               {"few", &kv::Passwords, 3, 0},
               {"many", &kv::Passwords, 60, 0},
               {"deleted", &kv::Passwords, 40, 25}};
  for (const Seed& seed : seeds) {
    std::string path = std::string("/") + seed.name;
    kv::FileDeclaration d = Plain(*seed.declaration, path);
    kv::FileInstance f(d);
    if (kv::qdb::Create(f) != 0 || kv::qdb::Open(f, 0x42) != 0) return 1;
    for (int i = 0; i < seed.records; ++i) {
      kv::ClearRecord(f);
      if (seed.declaration == &kv::TipOfTheDay) {
        f.record[0] = 0;
        f.record[5] = char(i % 10 << 4);
        f.record[4] = char(i / 10);
      } else {
        Put(f, 0, "user" + std::to_string(i % 3));
        Put(f, 30, "service " + std::to_string(i));
        Put(f, 60, "https://s" + std::to_string(i) + ".example");
      }
      kv::SetMemo(f, 1, std::string(size_t(i * 53 % 700), char('a' + i % 26)));
      if (kv::qdb::Add(f) != 0) return 1;
    }
    for (int i = 1; i <= seed.deleted; ++i)
      if (kv::qdb::Get(f, uint32_t(i * 3 % seed.records + 1)) == 0) (void)kv::qdb::Delete(f);
    (void)kv::qdb::Close(f);
    Save(folder, seed.name);
  }
  return 0;
}
