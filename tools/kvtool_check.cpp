// kvtool check: the structural walk of the tree (pages, sizes, order, separators,
// levels, regions), then every table against its definition: every data record has
// exactly the key entries its key values call for, every key entry belongs to a data
// record whose values give exactly that entry, the count records hold the true counts,
// and every memo chunk belongs to a record and a memo.
#include <cstdio>
#include <map>
#include <vector>

#include "runtime/errors.h"
#include "storage/qdb_keys.h"
#include "storage/qdb_table.h"
#include "storage/qdb_tree.h"
#include "storage/qdb_verify.h"
#include "tools/kvtool.h"
#include "tools/stored_tables.h"

namespace kv::tool {
namespace {

struct Checker {
  qdb::FileObject& file;
  std::vector<std::string> faults;
  size_t records = 0;

  void Fault(const StoredTable& table, const std::string& what) {
    faults.push_back("table " + table.name + ": " + what);
  }

  static bool Starts(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
  }

  std::string KeyName(const FileDeclaration& d, size_t k) {
    return d.keys[k].name.empty() ? "key " + std::to_string(k + 1) : std::string(d.keys[k].name);
  }

  void CheckTable(const StoredTable& table) {
    if (!table.readable) return Fault(table, "its definition cannot be read");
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
      if (data.size() > d.record_size) Fault(table, where + " is longer than the record size");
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

    // Memo chunks.
    prefix = qdb::TablePrefix(t, qdb::kKindMemo);
    key = prefix;
    while (qdb::TreeSeek(file, key, qdb::Seek::kAfter, &key, nullptr) && Starts(key, prefix)) {
      if (key.size() != prefix.size() + 7) {
        Fault(table, "a memo chunk with a key of the wrong length");
        continue;
      }
      uint32_t number = qdb::GetBe32(key, prefix.size());
      if (!numbers.count(number))
        Fault(table, "a memo chunk of record " + std::to_string(number) + ", which does not exist");
      else if (uint8_t(key[prefix.size() + 4]) >= d.memos.size())
        Fault(table, "a memo chunk of record " + std::to_string(number) + " names no memo");
    }
  }
};

[[noreturn]] void DamagedFile(std::string_view, std::string_view text) {
  std::fprintf(stdout, "fault: %.*s (a page cannot be read back)\n", int(text.size()), text.data());
  std::fprintf(stderr, "kvtool: check: the file is damaged\n");
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

int Check(const Options& options) {
  qdb::FileObject* file = nullptr;
  if (int e = OpenDiskFile(options.path, options.owner, &file))
    return Fail(ErrorLine(options.path, e));
  // A page that cannot even be decoded stops the walk: report it as a fault.
  SetFatalBoxHandler(DamagedFile);
  qdb::TreeFacts facts;
  std::string fault = qdb::VerifyFile(*file, &facts);
  Checker checker{*file, {}, 0};
  if (!fault.empty()) {
    checker.faults.push_back(fault);
  } else {
    for (const StoredTable& table : Tables(*file))
      checker.CheckTable(table);
  }
  std::string path = file->path();
  CloseDiskFile(file);
  for (const std::string& f : checker.faults)
    std::printf("fault: %s\n", f.c_str());
  if (!checker.faults.empty()) {
    std::fflush(stdout);
    return Fail("check: " + path + ": " + std::to_string(checker.faults.size()) + " fault" +
                (checker.faults.size() == 1 ? "" : "s") + " found");
  }
  std::printf("%s: sound: %zu records, %zu tree records in %zu page%s, %d level%s\n", path.c_str(),
              checker.records, facts.records, facts.pages, facts.pages == 1 ? "" : "s",
              facts.levels, facts.levels == 1 ? "" : "s");
  return 0;
}

}  // namespace kv::tool
