// The full check of a data file; see file_check.h.
#include "tools/file_check.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "runtime/errors.h"
#include "storage/cipher.h"
#include "storage/qdb_definition.h"
#include "storage/qdb_keys.h"
#include "storage/qdb_names.h"
#include "storage/qdb_table.h"
#include "storage/qdb_tree.h"
#include "tools/application_files.h"
#include "tools/kvtool.h"
#include "tools/stored_tables.h"

namespace kv::tool {
namespace {

constexpr size_t kMemoChunk = 256;
constexpr size_t kDefinitionChunk = 512;

void (*g_on_undecodable)(const std::string&) = nullptr;

void Undecodable(std::string_view, std::string_view text) {
  g_on_undecodable(std::string(text) + " (a page cannot be read back)");
  std::_Exit(1);
}

struct Checker {
  qdb::FileObject& file;
  std::vector<std::string> faults;
  size_t records = 0;
  // The application's declarations of this disk file (empty for another file).
  std::vector<const FileDeclaration*> declared;

  void Fault(const StoredTable& table, const std::string& what) {
    faults.push_back("table " + table.name + ": " + what);
  }

  static bool Starts(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
  }

  // The definition chunks are numbered from 0 without a gap and hold 512 bytes each but
  // the last; the stream reads back and writes again byte for byte; in an application
  // file it is the application's layout.
  void CheckDefinition(const StoredTable& table) {
    std::string prefix = qdb::TablePrefix(table.number, qdb::kKindDefinition), key = prefix;
    std::string data, stream;
    uint32_t chunk = 0;
    size_t last_size = kDefinitionChunk;
    while (qdb::TreeSeek(file, key, qdb::Seek::kAfter, &key, &data) && Starts(key, prefix)) {
      if (key != qdb::DefinitionChunkKey(table.number, uint16_t(chunk)) ||
          last_size != kDefinitionChunk || data.empty())
        return Fault(table, "its definition chunks are not numbered from 0 without a gap");
      ++chunk;
      last_size = data.size();
      stream += data;
    }
    if (!table.readable) return Fault(table, "its definition cannot be read");
    if (qdb::WriteDefinition(table.definition) != stream)
      return Fault(table, "its definition does not read back as it was written");
    if (declared.empty()) return;
    for (const FileDeclaration* d : declared)
      if (qdb::SameLayout(table.definition, qdb::DefinitionOf(*d))) return;
    Fault(table, "its stored definition differs from the declaration of " +
                     std::string(declared.front()->label));
  }

  std::string KeyName(const FileDeclaration& d, size_t k) {
    return d.keys[k].name.empty() ? "key " + std::to_string(k + 1) : std::string(d.keys[k].name);
  }

  void CheckTable(const StoredTable& table) {
    CheckDefinition(table);
    if (!table.readable) return;
    DeclarationFromDefinition stored(table.definition);
    const FileDeclaration& d = stored.declaration();
    if (int e = qdb::CheckDeclaration(d))
      return Fault(table, ErrorLine("its definition is not usable", e));
    uint32_t t = table.number;
    std::vector<uint32_t> expected(d.keys.size());
    std::map<uint32_t, bool> numbers;

    // Data records and the entries they call for.
    std::string prefix = qdb::TablePrefix(t, qdb::kKindData), key = prefix, data, found;
    while (qdb::TreeSeek(file, key, qdb::Seek::kAfter, &key, &data) && Starts(key, prefix)) {
      if (key.size() != prefix.size() + 4) {
        Fault(table, "a data record with a key of the wrong length");
        continue;
      }
      uint32_t number = qdb::GetBe32(key, prefix.size());
      std::string where = "record " + std::to_string(number);
      numbers[number] = true;
      if (number > file.header().last_record)
        Fault(table, where + " is numbered above the file's last record number");
      if (data.size() != d.record_size)
        Fault(table, where + " holds " + std::to_string(data.size()) +
                         " bytes, the record size is " + std::to_string(d.record_size));
      data.resize(d.record_size, '\0');
      for (size_t k = 0; k < d.keys.size(); ++k) {
        if (qdb::SkipsRecord(d, int(k), data)) continue;
        ++expected[k];
        std::string entry = qdb::KeyEntryKey(d, t, int(k), data, number);
        bool duplicates = d.keys[k].attributes & kKeyDuplicates;
        if (!qdb::TreeGet(file, entry, &found))
          Fault(table, where + " has no entry in " + KeyName(d, k));
        else if (!duplicates && (found.size() != 4 || qdb::GetBe32(found) != number))
          Fault(table, where + ": its entry in " + KeyName(d, k) + " names another record");
      }
    }
    records += numbers.size();
    uint32_t count = 0;
    if (!StoredCount(file, t, qdb::kKindData, &count))
      Fault(table, "the record count is missing");
    else if (count != numbers.size())
      Fault(table, "the record count says " + std::to_string(count) + ", there are " +
                       std::to_string(numbers.size()));

    // Key entries and the records they belong to.
    for (size_t k = 0; k < d.keys.size(); ++k) {
      bool duplicates = d.keys[k].attributes & kKeyDuplicates;
      std::string run = qdb::TablePrefix(t, uint8_t(k)), entry = run, record;
      uint32_t entries = 0;
      while (qdb::TreeSeek(file, entry, qdb::Seek::kAfter, &entry, &data) && Starts(entry, run)) {
        ++entries;
        if (duplicates && !data.empty())
          Fault(table, KeyName(d, k) + " has an entry with data, which its entries never hold");
        uint32_t number =
            duplicates
                ? (entry.size() >= run.size() + 4 ? qdb::GetBe32(entry, entry.size() - 4) : 0)
                : (data.size() == 4 ? qdb::GetBe32(data) : 0);
        if (!qdb::TreeGet(file, qdb::DataRecordKey(t, number), &record)) {
          Fault(table, KeyName(d, k) + " has an entry for record " + std::to_string(number) +
                           ", which does not exist");
          continue;
        }
        record.resize(d.record_size, '\0');
        if (qdb::SkipsRecord(d, int(k), record) ||
            qdb::KeyEntryKey(d, t, int(k), record, number) != entry)
          Fault(table, KeyName(d, k) + " has an entry that does not match record " +
                           std::to_string(number));
      }
      if (entries != expected[k])
        Fault(table, KeyName(d, k) + " has " + std::to_string(entries) +
                         " entries, the records call for " + std::to_string(expected[k]));
      if (!StoredCount(file, t, uint8_t(k), &count))
        Fault(table, "the entry count of " + KeyName(d, k) + " is missing");
      else if (count != entries)
        Fault(table, "the entry count of " + KeyName(d, k) + " says " + std::to_string(count) +
                         ", there are " + std::to_string(entries));
    }

    // Count records: one for the data records and one per key, each 0 then the count.
    prefix = qdb::TablePrefix(t, qdb::kKindCount);
    key = prefix;
    while (qdb::TreeSeek(file, key, qdb::Seek::kAfter, &key, &data) && Starts(key, prefix)) {
      uint8_t which = key.size() == prefix.size() + 1 ? uint8_t(key.back()) : 0xFF;
      if ((which != qdb::kKindData && which >= d.keys.size()) || data.size() != 8 ||
          qdb::GetBe32(data) != 0)
        Fault(table, "a count record that is not one of its counts");
    }

    // Memo chunks: per record and memo, numbered from 0 without a gap, 256 bytes each
    // but the last, no more than the memo holds (with its length prefix).
    prefix = qdb::TablePrefix(t, qdb::kKindMemo);
    key = prefix;
    std::string chain;  // record number and memo of the chunks seen last
    uint32_t next_chunk = 0, chain_bytes = 0, last_size = 0;
    while (qdb::TreeSeek(file, key, qdb::Seek::kAfter, &key, &data) && Starts(key, prefix)) {
      if (key.size() != prefix.size() + 7) {
        Fault(table, "a memo chunk with a key of the wrong length");
        continue;
      }
      uint32_t number = qdb::GetBe32(key, prefix.size());
      uint8_t memo = uint8_t(key[prefix.size() + 4]);
      uint32_t chunk =
          uint32_t(uint8_t(key[prefix.size() + 5])) << 8 | uint8_t(key[prefix.size() + 6]);
      std::string where =
          "memo " + std::to_string(memo + 1) + " of record " + std::to_string(number);
      if (!numbers.count(number)) {
        Fault(table, "a memo chunk of record " + std::to_string(number) + ", which does not exist");
        continue;
      }
      if (memo >= d.memos.size()) {
        Fault(table, "a memo chunk of record " + std::to_string(number) + " names no memo");
        continue;
      }
      std::string id = key.substr(prefix.size(), 5);
      if (id != chain) {
        chain = id;
        next_chunk = chain_bytes = 0;
      } else if (last_size != kMemoChunk) {
        Fault(table, where + ": a chunk before the last holds " + std::to_string(last_size) +
                         " bytes, not " + std::to_string(kMemoChunk));
      }
      if (chunk != next_chunk)
        Fault(table, where + ": chunk " + std::to_string(chunk) + " where chunk " +
                         std::to_string(next_chunk) + " belongs (a gap in the text)");
      next_chunk = chunk + 1;
      last_size = uint32_t(data.size());
      chain_bytes += last_size;
      if (last_size == 0 || chain_bytes > d.memos[memo].max_size + 4 ||
          (chain_bytes > d.memos[memo].max_size && !(d.memos[memo].flags & kMemoLengthPrefix)))
        Fault(table, where + " holds more than the memo's " +
                         std::to_string(d.memos[memo].max_size) + " bytes");
    }
  }
};

// The application files kept in the checked disk file (same file name and table).
std::vector<const FileDeclaration*> Declared(const qdb::ResolvedName& checked) {
  std::vector<const FileDeclaration*> out;
  std::string theirs = checked.identity.substr(checked.identity.rfind('/') + 1);
  for (const FileDeclaration* d : ApplicationFiles()) {
    qdb::ResolvedName name;
    if (qdb::ResolveName(d->name, &name) != 0 || name.table != checked.table) continue;
    if (name.identity.substr(name.identity.rfind('/') + 1) == theirs) out.push_back(d);
  }
  return out;
}

// Tree records outside every named table: a table number no table-name record gives,
// a table-name record whose data is not a table number, or two names for one number.
void CheckOwners(Checker& checker, const std::vector<StoredTable>& tables) {
  std::set<uint32_t> numbers;
  for (const StoredTable& table : tables) {
    if (table.number == 0 || !numbers.insert(table.number).second)
      checker.faults.push_back("table " + table.name + ": its table number " +
                               std::to_string(table.number) + " is not its own");
  }
  std::string key, data;
  while (qdb::TreeSeek(checker.file, key, qdb::Seek::kAfter, &key, &data)) {
    uint8_t kind = uint8_t(key[0]);
    if (kind == qdb::kKindTableName || kind == qdb::kKindTransaction) break;
    if (key.size() < 5) {
      checker.faults.push_back("a tree record with a key of " + std::to_string(key.size()) +
                               " bytes");
      continue;
    }
    uint32_t table = qdb::GetBe32(key);
    if (numbers.count(table)) {
      // Jump past the table's run.
      key = qdb::TablePrefix(table, 0xFF) + std::string(1, char(0xFF));
      continue;
    }
    checker.faults.push_back("tree records of table number " + std::to_string(table) +
                             ", which no table name gives");
    key = qdb::TablePrefix(table, 0xFF) + std::string(1, char(0xFF));
  }
  // Table names are upper case; a transaction marker is a number and a zero-terminated
  // control file name, with no data.
  key.assign(1, char(qdb::kKindTableName));
  while (qdb::TreeSeek(checker.file, key, qdb::Seek::kAfter, &key, &data)) {
    if (uint8_t(key[0]) == qdb::kKindTableName && key.substr(1) != qdb::UpperCase(key.substr(1)))
      checker.faults.push_back("the table name " + key.substr(1) + " is not in upper case");
    if (uint8_t(key[0]) == qdb::kKindTransaction &&
        (key.size() < 7 || key.back() != '\0' || !data.empty()))
      checker.faults.push_back("a transaction marker that is not a number and a file name");
  }
}

// The length and the header as they are on disk, before the engine reads through them.
void CheckRaw(const std::string& path, const std::string& owner, Examination* out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return;
  uint64_t size = uint64_t(in.tellg());
  if (size % 64 != 0)
    out->faults.push_back("the file's length " + std::to_string(size) + " is not a multiple of 64");
  if (size < qdb::kHeaderSize) {
    if (size != 0) out->faults.push_back("the file is shorter than its header");
    return;
  }
  uint8_t header[qdb::kHeaderSize];
  in.seekg(0);
  in.read(reinterpret_cast<char*>(header), qdb::kHeaderSize);
  auto zeros = [](const uint8_t* p, size_t n) {
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
  };
  if (zeros(header, qdb::kHeaderSize)) {
    // Sound only as a new file whose first commit never reached its header, and that
    // commit wrote nothing in the block after it either.
    uint8_t block[qdb::kBlockSize] = {};
    in.read(reinterpret_cast<char*>(block), qdb::kBlockSize);
    if (!zeros(block, qdb::kBlockSize))
      out->faults.push_back("the header is zeros, but pages follow it");
    return;
  }
  if (!owner.empty()) DecipherBlocks(header, qdb::kHeaderSize, DeriveCipherKey(owner));
  // No magic at all is a wrong owner text or no data file: the open says so.
  std::string fault = qdb::HeaderFault(header, size);
  if (!fault.empty() && fault != "the header has no magic") out->faults.push_back(fault);
}

}  // namespace

Examination Examine(const std::string& path, const std::string& owner,
                    void (*on_undecodable)(const std::string& fault)) {
  Examination out;
  qdb::ResolvedName name;
  if (int e = qdb::ResolveName(path, &name)) {
    out.open_error = e;
    return out;
  }
  out.path = name.path;
  CheckRaw(name.path, owner, &out);
  qdb::FileObject* file = nullptr;
  if (int e = OpenDiskFile(path, owner, &file)) {
    out.open_error = e;
    return out;
  }
  out.path = file->path();
  // A file that another program has only just made holds nothing yet: it is sound, and
  // reading its tree would start one in a file held for reading.
  if (file->header().Empty()) {
    CloseDiskFile(file);
    return out;
  }
  if (file->CommitAreaPending())
    out.notes.push_back("a commit is pending; the next writer finishes it");
  g_on_undecodable = on_undecodable;
  SetFatalBoxHandler(Undecodable);
  std::string fault = qdb::VerifyFile(*file, &out.facts);
  Checker checker{*file, {}, 0, Declared(name)};
  if (!fault.empty()) {
    checker.faults.push_back(fault);
  } else {
    std::vector<StoredTable> tables = Tables(*file);
    CheckOwners(checker, tables);
    for (const StoredTable& table : tables)
      checker.CheckTable(table);
  }
  if (file->damaged()) checker.faults.push_back("a step through the tree does not move on");
  SetFatalBoxHandler(nullptr);
  CloseDiskFile(file);
  out.faults.insert(out.faults.end(), checker.faults.begin(), checker.faults.end());
  out.records = checker.records;
  return out;
}

}  // namespace kv::tool
