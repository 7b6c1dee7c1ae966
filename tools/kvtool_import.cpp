// kvtool import: adds the rows of a CSV file (UTF-8, RFC 4180) to an application file,
// creating the file when it is missing. The header row names the columns (field and
// memo names, with or without their prefix). The whole CSV is read before anything is
// added, so a malformed file changes nothing. A row that cannot be added (a character
// Windows-1252 cannot hold, a value longer than its field, a value beyond the last
// column, a duplicate key) is reported with its line number and left out; the others go
// on. Exit code 1 when any row was left out.
//
// kvtool never writes into a damaged file: the full check (file_check.h) runs first and
// reading only; when it finds a fault, or the engine finds damage while rows are added,
// the import stops, the batch under way is rolled back and the file stays as it was.
//
// Rows are added in transactions of kBatch rows, so the file is flushed once per batch
// instead of three times per row; a batch whose commit fails is reported and left out
// as a whole (nothing of it is in the file).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "runtime/errors.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "tools/application_files.h"
#include "tools/csv.h"
#include "tools/file_check.h"
#include "tools/kvtool.h"
#include "tools/record_text.h"
#include "tools/windows1252.h"

namespace kv::tool {
namespace {

struct Column {
  int field = -1;  // index into the fields, or
  int memo = -1;   // into the memos
};

struct Row {
  size_t line;
  std::vector<std::string> values;
};

constexpr size_t kBatch = 1000;
constexpr int kLockSeconds = 10;

// Fills the record buffer from one row; an empty text when it worked, else what failed.
std::string FillRecord(FileInstance& f, const std::vector<Column>& columns,
                       const std::vector<std::string>& header, const Row& row) {
  if (row.values.size() > columns.size())
    return "a value beyond the last column (the header names " + std::to_string(columns.size()) +
           ")";
  if (row.values.size() < columns.size())
    return "the row has " + std::to_string(row.values.size()) + " values, the header names " +
           std::to_string(columns.size()) + " columns";
  ClearRecord(f);
  const FileDeclaration& d = f.declaration;
  for (size_t c = 0; c < columns.size(); ++c) {
    std::string text, problem;
    if (!Utf8ToWindows1252(row.values[c], &text, &problem)) {
      if (problem == "invalid UTF-8") return header[c] + ": invalid UTF-8";
      return header[c] + ": character " + problem + " cannot be stored (Windows-1252)";
    }
    if (columns[c].field >= 0) {
      if (!SetFieldText(d.fields[columns[c].field], text, &f.record, &problem))
        return header[c] + ": " + problem;
    } else {
      const MemoDeclaration& memo = d.memos[columns[c].memo];
      if (text.size() > memo.max_size)
        return header[c] + ": longer than its memo (" + std::to_string(memo.max_size) + " bytes)";
      SetMemo(f, columns[c].memo + 1, text);
    }
  }
  return {};
}

// The key that a record collides on, for the message of error 40.
std::string CollidingKey(const FileDeclaration& file) {
  for (const KeyDeclaration& key : file.keys)
    if (Duplicate(file, key)) return " (" + std::string(key.name) + ")";
  return {};
}

[[noreturn]] void DamagedStop(const std::string& fault) {
  Fail(fault + ": the file is damaged; kvtool check tells more");
  std::fflush(nullptr);
  std::_Exit(1);
}

// 0 when the file is missing or sound; else the message said and exit code 1.
int RefuseDamaged(const FileDeclaration& file) {
  Examination e = Examine(std::string(file.name), std::string(file.owner),
                          [](const std::string&) { DamagedStop(std::string("a page")); });
  if (e.faults.empty()) return 0;
  return Fail((e.path.empty() ? std::string(file.name) : e.path) +
              ": the file is damaged; kvtool check tells more");
}

}  // namespace

int Import(const Options& options) {
  const FileDeclaration* file = ApplicationFile(options.label, options.dir);
  if (!file)
    return Fail("unknown file label " + options.label + " (labels: " + ApplicationLabels() + ")");
  std::ifstream in(options.csv, std::ios::binary);
  if (!in) return Fail(options.csv + ": cannot be read");
  CsvReader reader(in);
  std::vector<std::string> header;
  std::string error;
  if (!reader.Next(&header, &error))
    return Fail(options.csv + (error.empty() ? ": no header row" : " line 1: " + error));
  std::vector<Row> rows;
  for (Row row; reader.Next(&row.values, &error);) {
    row.line = reader.line();
    rows.push_back(row);
  }
  if (!error.empty())
    return Fail(options.csv + " line " + std::to_string(reader.line()) + ": " + error);
  if (in.bad()) return Fail(options.csv + ": cannot be read");

  std::vector<Column> columns(header.size());
  for (size_t c = 0; c < header.size(); ++c) {
    for (size_t i = 0; i < file->fields.size(); ++i)
      if (NameMatches(file->fields[i].name, header[c])) columns[c].field = int(i);
    for (size_t i = 0; i < file->memos.size(); ++i)
      if (NameMatches(file->memos[i].name, header[c])) columns[c].memo = int(i);
    if (columns[c].field < 0 && columns[c].memo < 0)
      return Fail(options.csv + " line 1: unknown column " + header[c] + " for " + options.label);
    for (size_t before = 0; before < c; ++before)
      if (columns[before].field == columns[c].field && columns[before].memo == columns[c].memo)
        return Fail(options.csv + " line 1: column " + header[c] + " named twice");
  }

  if (int refused = RefuseDamaged(*file)) return refused;
  Open(*file, kOpenReadWriteDenyNone);
  // Missing: made on the spot, but only when still missing under the file's lock, since
  // another import started at the same moment may have made it and added its rows.
  if (ErrorCode() == 2) OpenCreating(*file, kOpenReadWriteDenyNone);
  if (ErrorCode()) return Fail(ErrorLine(ErrorFile(), ErrorCode()));

  FileInstance& f = Instance(*file);
  size_t added = 0, left_out = 0;
  for (size_t first = 0; first < rows.size(); first += kBatch) {
    size_t end = std::min(rows.size(), first + kBatch), batch_added = 0;
    Logout(kLockSeconds, {file});
    bool batched = ErrorCode() == 0;  // otherwise every row commits on its own
    for (size_t r = first; r < end; ++r) {
      const Row& row = rows[r];
      std::string problem = FillRecord(f, columns, header, row);
      if (problem.empty()) {
        Add(*file);
        if (ErrorCode() == 0) {
          ++batch_added;
          continue;
        }
        int code = ErrorCode();
        if (code == kErrorInvalidDataFile) {
          if (batched) Rollback();
          std::string name = Name(*file);
          Close(*file);
          return Fail(name + ": the file is damaged; kvtool check tells more");
        }
        problem = ErrorText();
        if (code == kErrorDuplicateKey) problem += CollidingKey(*file);
      }
      ++left_out;
      Fail(options.csv + " line " + std::to_string(row.line) + ": " + problem);
    }
    if (batched) Commit();
    if (batched && ErrorCode() != 0) {
      left_out += batch_added;
      Fail(ErrorLine(ErrorFile(), ErrorCode()) + ": the rows of lines " +
           std::to_string(rows[first].line) + " to " + std::to_string(rows[end - 1].line) +
           " were not written");
      batch_added = 0;
    }
    added += batch_added;
  }
  std::string name = Name(*file);
  Close(*file);
  std::printf("%zu record%s added to %s\n", added, added == 1 ? "" : "s", name.c_str());
  if (left_out)
    return Fail(std::to_string(left_out) + " row" + (left_out == 1 ? "" : "s") + " of " +
                options.csv + " left out");
  return 0;
}

}  // namespace kv::tool
