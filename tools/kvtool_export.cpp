// kvtool export: the records of an application file as CSV (UTF-8) on standard output,
// a header row of field and memo names first, in record order or in the order of a key.
#include <cstdio>

#include "runtime/errors.h"
#include "storage/file_access.h"
#include "tools/application_files.h"
#include "tools/csv.h"
#include "tools/kvtool.h"
#include "tools/record_text.h"
#include "tools/windows1252.h"

namespace kv::tool {
namespace {

std::string MemoValue(const FileInstance& f, size_t m) {
  if (f.declaration.memos[m].flags & kMemoLengthPrefix)
    return f.memos[m].substr(0, f.memo_lengths[m]);
  return std::string(MemoText(f, int(m) + 1));
}

}  // namespace

int Export(const Options& options) {
  const FileDeclaration* file = ApplicationFile(options.label, options.dir);
  if (!file)
    return Fail("unknown file label " + options.label + " (labels: " + ApplicationLabels() + ")");
  const KeyDeclaration* order = nullptr;
  if (!options.order.empty()) {
    for (const KeyDeclaration& key : file->keys)
      if (NameMatches(key.name, options.order)) order = &key;
    if (!order) {
      std::string keys;
      for (const KeyDeclaration& key : file->keys)
        keys += (keys.empty() ? "" : ", ") + std::string(key.name);
      return Fail("--order: " + options.label + " has no key " + options.order + " (keys: " + keys +
                  ")");
    }
  }
  Open(*file, 0x40);  // read only, deny none
  if (ErrorCode()) return Fail(ErrorLine(ErrorFile(), ErrorCode()));
  order ? Set(*file, *order) : Set(*file);

  std::vector<std::string> row;
  for (const FieldDeclaration& field : file->fields)
    row.push_back(Windows1252ToUtf8(field.name));
  for (const MemoDeclaration& memo : file->memos)
    row.push_back(Windows1252ToUtf8(memo.name));
  std::string out = CsvRecord(row);
  FileInstance& f = Instance(*file);
  size_t records = 0;
  for (Next(*file); ErrorCode() == 0; Next(*file)) {
    row.clear();
    for (const FieldDeclaration& field : file->fields)
      row.push_back(Windows1252ToUtf8(FieldText(field, f.record)));
    for (size_t m = 0; m < file->memos.size(); ++m)
      row.push_back(Windows1252ToUtf8(MemoValue(f, m)));
    out += CsvRecord(row);
    ++records;
    if (out.size() > (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  int end = ErrorCode();
  std::string name = ErrorFile();
  uint32_t stored = Records(*file);
  Close(*file);
  if (end != 33)
    return Fail(ErrorLine(name, end) + " after " + std::to_string(records) + " records");
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (std::fflush(stdout) != 0) return Fail("cannot write the CSV to standard output");
  // An optional key leaves out the records whose key fields are all blank.
  if (order && stored > records) {
    size_t missing = stored - records;
    std::fprintf(stderr, "kvtool: note: %zu record%s with blank %s not in this order\n", missing,
                 missing == 1 ? "" : "s", std::string(order->name).c_str());
  }
  return 0;
}

}  // namespace kv::tool
