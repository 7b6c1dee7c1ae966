// The damage soak: N damaged copies of real data files, each run through kvtool's check,
// info, export (record order, every key's order, a filter) and import, every command in
// a forked child of its own under a time limit and a memory limit. Each run ends one
// way: done (exit 0), a reported error (exit 1), an internal-error stop (exit 2, the
// engine's "Internal error : qdbbt line N"), a hang (the time limit), runaway memory (the
// memory limit) or a crash (any signal). An import after a check that found damage must
// leave the file byte for byte as it was; one that does not counts as "wrote over damage".
//
// The real files are made first by kvtool import (Passwords with memos of up to four
// chunks, Users, tips). Mutant i is made from them by a generator seeded with i alone,
// so any mutant can be made again: the damage is done to the deciphered bytes (so that
// it reaches the fields behind the cipher) and the file enciphered again, or now and
// then to the enciphered bytes themselves. Mutants that hang or crash are kept in
// DIR/found/ for a closer look.
//
//   damage_soak [N] [--first I] [--dir DIR] [--seconds S] [--megabytes M]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "storage/cipher.h"
#include "storage/declarations.h"
#include "tools/application_files.h"
#include "tools/kvtool.h"

namespace {

namespace fs = std::filesystem;
using kv::tool::Options;

constexpr int kMemoryExit = 99;

// splitmix64: a small generator whose whole state is its seed.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
};

struct Base {
  std::string label, file, owner, filter;
  std::vector<std::string> orders;  // key names
  std::string bytes;
  std::string csv;  // what the import adds
};

enum Outcome { kDone, kError, kStop, kHang, kMemory, kCrash, kOutcomes };
const char* const kOutcomeNames[kOutcomes] = {"done", "error",          "internal-error stop",
                                              "hang", "runaway memory", "crash"};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), std::streamsize(bytes.size()));
}

[[noreturn]] void OutOfMemory() {
  _exit(kMemoryExit);
}

// Runs one command in a child; the way it ended.
Outcome RunCommand(const Options& options, int seconds, long megabytes) {
  pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::exit(3);
  }
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    rlimit memory{rlim_t(megabytes) << 20, rlim_t(megabytes) << 20};
    setrlimit(RLIMIT_AS, &memory);
    std::set_new_handler(OutOfMemory);
    alarm(unsigned(seconds));
    kv::tool::StartUp();
    int code = kv::tool::Run(options);
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGALRM ? kHang : kCrash;
  switch (WEXITSTATUS(status)) {
    case 0:
      return kDone;
    case 1:
      return kError;
    case 2:
      return kStop;
    case kMemoryExit:
      return kMemory;
    default:
      return kCrash;
  }
}

std::string Rows(const std::string& header, const std::string& row, int count, int first) {
  std::string csv = header + "\r\n";
  for (int i = first; i < first + count; ++i) {
    std::string r = row;
    for (size_t at; (at = r.find('#')) != std::string::npos;)
      r.replace(at, 1, std::to_string(i));
    for (size_t at; (at = r.find('~')) != std::string::npos;)
      r.replace(at, 1, std::string(size_t(i * 37 % 900), char('a' + i % 26)));
    csv += r + "\r\n";
  }
  return csv;
}

// The real files, made by kvtool import in `dir`.
std::vector<Base> MakeBases(const std::string& dir) {
  std::vector<Base> bases = {
      {"Passwords",
       "Kvora_P.QDB",
       "",
       "UPPER(P_:User) = 'USER1'",
       {},
       {},
       Rows("P_:USER,P_:SERVICE,P_:URL,P_:NAME,P_:PASSWORD,P_:NOTES,P_:MORENOTES",
            "user#,service #,https://s#.example,login#,pw#,note ~,more ~", 1, 900)},
      {"Users",
       "Kvora_U.QDB",
       "",
       "U_:Name <> ''",
       {},
       {},
       Rows("U_:NAME,U_:PASSWORD", "person #,secret#", 1, 900)},
      {"TipOfTheDay",
       "KVORA_T.QDB",
       "",
       "TIP:TipID > 3",
       {},
       {},
       Rows("TIP:TIPID,TIP:TIPDESC", "#,tip number # ~", 1, 900)},
  };
  struct Made {
    const char* label;
    std::string csv;
  } made[] = {
      {"Passwords", Rows("P_:USER,P_:SERVICE,P_:URL,P_:NAME,P_:PASSWORD,P_:NOTES,P_:MORENOTES",
                         "user#,service #,https://s#.example,login#,pw#,note ~,more ~", 60, 0)},
      {"Users", Rows("U_:NAME,U_:PASSWORD", "person #,secret#", 12, 0)},
      {"TipOfTheDay", Rows("TIP:TIPID,TIP:TIPDESC", "#,tip number # ~", 25, 0)},
  };
  for (size_t i = 0; i < bases.size(); ++i) {
    Base& base = bases[i];
    std::string csv = dir + "/" + base.label + ".csv";
    WriteAll(csv, made[i].csv);
    Options options{"import", "", base.label, csv, "", "", dir, ""};
    if (RunCommand(options, 60, 1024) != kDone) {
      std::fprintf(stderr, "damage_soak: the %s file could not be made\n", base.label.c_str());
      std::exit(3);
    }
    const kv::FileDeclaration* d = kv::tool::ApplicationFile(base.label, dir);
    base.owner = std::string(d->owner);
    for (const kv::KeyDeclaration& key : d->keys)
      base.orders.emplace_back(key.name);
    base.bytes = ReadAll(dir + "/" + base.file);
    WriteAll(dir + "/" + base.label + "-more.csv", base.csv);
  }
  return bases;
}

// One kind of damage, done to `plain` (deciphered) or `raw` (as stored).
void Damage(Random& r, std::string& plain, bool* raw_flip) {
  auto at = [&](size_t from = 0) {
    return from + r.Below(plain.size() > from ? plain.size() - from : 1);
  };
  static const uint32_t kValues[] = {0,          1,          2,          3,         0x40,
                                     0xFF,       0x100,      0x200,      0xFFFF,    0x10000,
                                     0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
  auto put32 = [&](size_t offset, uint32_t v) {
    for (int i = 0; i < 4 && offset + i < plain.size(); ++i)
      plain[offset + i] = char(v >> (8 * i));
  };
  auto get32 = [&](size_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && offset + i < plain.size(); ++i)
      v |= uint32_t(uint8_t(plain[offset + i])) << (8 * i);
    return v;
  };
  if (plain.empty()) return;
  switch (r.Below(11)) {
    case 0:  // a few bits
      for (size_t n = 1 + r.Below(3); n > 0; --n)
        plain[at()] ^= char(1 << r.Below(8));
      break;
    case 1:  // a byte
      plain[at()] = char(r.Next());
      break;
    case 2: {  // a header field
      size_t offset = 2 * r.Below(256);
      uint32_t old = get32(offset);
      uint32_t choices[] = {
          kValues[r.Below(std::size(kValues))], old + 1,           old - 1, old * 2,
          uint32_t(plain.size() / 256),         uint32_t(r.Next())};
      put32(offset, choices[r.Below(std::size(choices))]);
      break;
    }
    case 3:  // cut short
      plain.resize(r.Below(2) ? r.Below(plain.size()) / 64 * 64 : r.Below(plain.size()));
      break;
    case 4: {  // a block of zeros
      size_t size = r.Below(2) ? 256 : 64;
      size_t offset = r.Below(plain.size() / size + 1) * size;
      for (size_t i = offset; i < offset + size && i < plain.size(); ++i)
        plain[i] = 0;
      break;
    }
    case 5: {  // one page block copied over another
      if (plain.size() < 1024) break;
      size_t blocks = (plain.size() - 512) / 256;
      size_t from = 512 + 256 * r.Below(blocks), to = 512 + 256 * r.Below(blocks);
      plain.replace(to, 256, plain.substr(from, 256));
      break;
    }
    case 6:  // a byte as stored, behind the cipher
      *raw_flip = true;
      break;
    case 7:  // more bytes at the end
      for (size_t n = 1 + r.Below(600); n > 0; --n)
        plain.push_back(char(r.Next()));
      break;
    case 8: {  // a page header field
      if (plain.size() < 1024) break;
      size_t page = 512 + 256 * r.Below((plain.size() - 512) / 256);
      size_t field = r.Below(7);
      size_t offsets[] = {0, 4, 6, 8, 10, 12, 13};
      size_t offset = page + offsets[field];
      if (field == 5) {
        plain[offset] = char(r.Below(2) ? r.Below(4) : r.Next());
      } else {
        uint32_t old = field == 0 || field == 6 ? get32(offset) : uint8_t(plain[offset]);
        uint32_t v = r.Below(2) ? old + uint32_t(r.Below(5)) - 2 : uint32_t(r.Next());
        if (field == 0 || field == 6)
          put32(offset, v);
        else
          plain[offset] = char(v), plain[offset + 1] = char(v >> 8);
      }
      break;
    }
    case 9: {  // two bytes of one block swapped (keys out of order)
      size_t block = r.Below(plain.size() / 256 + 1) * 256;
      size_t a = block + r.Below(256), b = block + r.Below(256);
      if (a < plain.size() && b < plain.size()) std::swap(plain[a], plain[b]);
      break;
    }
    default:  // several of the above
      for (size_t n = 2 + r.Below(3); n > 0; --n)
        Damage(r, plain, raw_flip);
  }
}

std::string Mutant(uint64_t index, const Base& base) {
  Random r{index * 0x2545F4914F6CDD1Dull + 1};
  std::string plain = base.bytes;
  std::optional<kv::CipherKey> key;
  if (!base.owner.empty()) key = kv::DeriveCipherKey(base.owner);
  if (key)
    kv::DecipherBlocks(reinterpret_cast<uint8_t*>(plain.data()), plain.size() / 64 * 64, *key);
  bool raw_flip = false;
  Damage(r, plain, &raw_flip);
  if (key)
    kv::EncipherBlocks(reinterpret_cast<uint8_t*>(plain.data()), plain.size() / 64 * 64, *key);
  if (raw_flip && !plain.empty()) plain[r.Below(plain.size())] ^= char(1 + r.Below(255));
  return plain;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t count = 1000, first = 0;
  std::string dir;
  int seconds = 10;
  long megabytes = 512;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--first")
      first = std::stoull(value());
    else if (arg == "--dir")
      dir = value();
    else if (arg == "--seconds")
      seconds = std::stoi(value());
    else if (arg == "--megabytes")
      megabytes = std::stol(value());
    else
      count = std::stoull(arg);
  }
  if (dir.empty()) {
    char pattern[] = "/tmp/damage_soak_XXXXXX";
    dir = mkdtemp(pattern);
  }
  fs::create_directories(dir + "/base");
  fs::create_directories(dir + "/work");
  fs::create_directories(dir + "/found");
  std::vector<Base> bases = MakeBases(dir + "/base");
  const std::string work = dir + "/work";

  // Outcomes per command kind.
  std::map<std::string, std::array<uint64_t, kOutcomes>> table;
  uint64_t runs = 0, wrote_over_damage = 0, damaged_by_check = 0, kept = 0;
  auto start = std::chrono::steady_clock::now();
  // The figures so far: printed every 1,000 mutants, so a run stopped early has them.
  auto Summary = [&](uint64_t done) {
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu mutants (from %llu), %llu runs in %.0f s; limits %d s, %ld MB per run\n",
                (unsigned long long)done, (unsigned long long)first, (unsigned long long)runs,
                elapsed, seconds, megabytes);
    std::printf("%-16s", "command");
    for (const char* name : kOutcomeNames)
      std::printf(" %20s", name);
    std::printf("\n");
    std::array<uint64_t, kOutcomes> total{};
    for (const auto& [name, counts] : table) {
      std::printf("%-16s", name.c_str());
      for (int o = 0; o < kOutcomes; ++o) {
        std::printf(" %20llu", (unsigned long long)counts[o]);
        total[o] += counts[o];
      }
      std::printf("\n");
    }
    std::printf("%-16s", "all");
    for (uint64_t n : total)
      std::printf(" %20llu", (unsigned long long)n);
    std::printf("\n%llu mutants found damaged by check; imports that wrote over damage: %llu\n",
                (unsigned long long)damaged_by_check, (unsigned long long)wrote_over_damage);
    std::printf("hangs %llu, runaway memory %llu, crashes %llu; %llu mutants kept in %s/found\n",
                (unsigned long long)total[kHang], (unsigned long long)total[kMemory],
                (unsigned long long)total[kCrash], (unsigned long long)kept, dir.c_str());
    std::fflush(stdout);
    return total;
  };
  for (uint64_t m = first; m < first + count; ++m) {
    const Base& base = bases[m % bases.size()];
    const std::string mutant = Mutant(m, base);
    const std::string path = work + "/" + base.file;
    std::vector<std::pair<std::string, Options>> commands;
    commands.push_back({"check", {"check", path, "", "", base.owner, "", "", ""}});
    commands.push_back({"info", {"info", path, "", "", base.owner, "", "", ""}});
    commands.push_back({"export", {"export", "", base.label, "", "", "", work, ""}});
    for (const std::string& order : base.orders)
      commands.push_back({"export --order", {"export", "", base.label, "", "", order, work, ""}});
    commands.push_back(
        {"export --filter", {"export", "", base.label, "", "", "", work, base.filter}});
    commands.push_back(
        {"import",
         {"import", "", base.label, dir + "/base/" + base.label + "-more.csv", "", "", work, ""}});
    bool damaged = false, keep = false;
    for (auto& [name, options] : commands) {
      WriteAll(path, mutant);
      Outcome outcome = RunCommand(options, seconds, megabytes);
      ++table[name][outcome];
      ++runs;
      if (name == "check" && outcome == kError) damaged = true;
      if (name == "import" && damaged && ReadAll(path) != mutant) ++wrote_over_damage, keep = true;
      if (outcome == kHang || outcome == kCrash || outcome == kMemory) keep = true;
    }
    damaged_by_check += damaged;
    if (keep) {
      ++kept;
      WriteAll(dir + "/found/" + std::to_string(m) + "-" + base.file, mutant);
    }
    if ((m - first + 1) % 1000 == 0 && m - first + 1 < count) Summary(m - first + 1);
  }
  std::array<uint64_t, kOutcomes> total = Summary(count);
  return total[kHang] + total[kMemory] + total[kCrash] + wrote_over_damage ? 1 : 0;
}
