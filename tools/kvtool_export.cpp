// kvtool export: the records of an application file as CSV (UTF-8) on standard output,
// a header row of field and memo names first, in record order or in the order of a key.
// With --filter the records are read through a view whose filter is the expression, with
// the file's fields bound under their names (so a filter on the key's first field reads
// only that field's range).
#include <cstdio>
#include <memory>

#include "runtime/bindings.h"
#include "runtime/errors.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "storage/qdb_table.h"
#include "tools/application_files.h"
#include "tools/csv.h"
#include "tools/kvtool.h"
#include "tools/record_text.h"
#include "tools/windows1252.h"
#include "views/field_bindings.h"
#include "views/view.h"

namespace kv::tool {
namespace {

std::string_view MemoValue(const FileInstance& f, size_t m) {
  std::string_view buffer = f.memos[m];
  if (f.declaration.memos[m].flags & kMemoLengthPrefix)
    return buffer.substr(0, f.memo_lengths[m]);
  // The text without trailing blanks, as MemoText measures it, but only within what the
  // read filled: a note of a line would otherwise cost a look at 10,000 blanks.
  std::string_view filled = buffer.substr(0, f.memo_filled[m]);
  return filled.substr(0, LengthWithoutTrailingBlanks(filled));
}

// The record in the buffers as a CSV row appended to `out`; `row` and `text` keep their
// memory from one record to the next.
void AppendRow(const FileInstance& f, std::vector<std::string>* row, std::string* text,
               std::string* out) {
  const FileDeclaration& d = f.declaration;
  row->resize(d.fields.size() + d.memos.size());
  for (size_t i = 0; i < d.fields.size(); ++i) {
    text->clear();
    AppendFieldText(d.fields[i], f.record, text);
    (*row)[i].clear();
    AppendWindows1252AsUtf8(*text, &(*row)[i]);
  }
  for (size_t m = 0; m < d.memos.size(); ++m) {
    std::string& cell = (*row)[d.fields.size() + m];
    cell.clear();
    AppendWindows1252AsUtf8(MemoValue(f, m), &cell);
  }
  AppendCsvRecord(*row, out);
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
  // What the records are read through: the file, or a view over it.
  const FileDeclaration* source = file;
  std::unique_ptr<View> view;
  if (!options.filter.empty()) {
    BindFields(*file);
    view = std::make_unique<View>("EXPORT", *file, order);
    SetViewFilter(*view, options.filter);
    if (int e = ErrorCode()) {
      Close(*file);
      return Fail(ErrorLine("--filter", e));
    }
    Open(view->Declaration());
    if (int e = ErrorCode()) {
      Close(*file);
      return Fail(ErrorLine(ErrorFile(), e));
    }
    source = &view->Declaration();
  }

  std::vector<std::string> row;
  for (const FieldDeclaration& field : file->fields)
    row.push_back(Windows1252ToUtf8(field.name));
  for (const MemoDeclaration& memo : file->memos)
    row.push_back(Windows1252ToUtf8(memo.name));
  std::string out = CsvRecord(row), text;
  FileInstance& f = Instance(*file);
  // The file is read straight through: its steps keep the reader lock from one to the
  // next, and let it go before the output is written (a pipe may keep us waiting).
  qdb::ScanTable(f, true);
  size_t records = 0;
  for (Next(*source); ErrorCode() == 0; Next(*source)) {
    AppendRow(f, &row, &text, &out);
    ++records;
    if (out.size() > (1 << 16)) {
      qdb::PauseScan(f);
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  int end = ErrorCode();
  std::string name = ErrorFile();
  if (view) Close(view->Declaration());
  uint32_t stored = Records(*file);
  Close(*file);
  if (end != kErrorNotAvailable)
    return Fail(ErrorLine(name, end) + " after " + std::to_string(records) + " records");
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (std::fflush(stdout) != 0) return Fail("cannot write the CSV to standard output");
  // An optional key leaves out the records whose key fields are all blank.
  if (order && !view && stored > records) {
    size_t missing = stored - records;
    std::fprintf(stderr, "kvtool: note: %zu record%s with blank %s not in this order\n", missing,
                 missing == 1 ? "" : "s", std::string(order->name).c_str());
  }
  return 0;
}

}  // namespace kv::tool
