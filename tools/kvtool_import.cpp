// kvtool import: adds the rows of a CSV file (UTF-8, RFC 4180) to an application file,
// creating the file when it is missing. The header row names the columns (field and
// memo names, with or without their prefix). The CSV is read twice, one record at a
// time, so that memory stays the same whatever its size: the first reading only checks
// its form, so a malformed file changes nothing; the second adds the rows. (Input that
// cannot be read twice, a pipe, is copied to a temporary file first.) A row that cannot
// be added (a character Windows-1252 cannot hold, a value longer than its field, a value
// beyond the last column, a duplicate key) is reported with its line number and left
// out; the others go on. Exit code 1 when any row was left out.
//
// kvtool never writes into a damaged file: the full check (file_check.h) runs first and
// reading only; when it finds a fault, or the engine finds damage while rows are added,
// the import stops, the batch under way is rolled back and the file stays as it was.
//
// Rows are added in transactions (batches), so the file is flushed twice per batch
// instead of per row, and each changed page is coded and written once per batch instead
// of once per row. Entries of keys whose order is not the file's (names, passwords) land
// on pages all over their key, so a batch changes many pages whatever its size: the
// larger the batch, the more rows share each page's coding and writing. A batch's changed
// pages stay in memory until it commits, so a batch ends once the file's page cache holds
// kBatchMemory (which bounds the import's memory whatever the file's size), or once it has
// held the file's lock for kBatchTime (other programs wait for that lock), or after
// kBatchRows rows. A batch whose commit fails is reported and left out as a whole
// (nothing of it is in the file).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "runtime/errors.h"
#include "storage/file_access.h"
#include "storage/file_errors.h"
#include "storage/qdb_table.h"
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

constexpr size_t kBatchRows = 50000;
constexpr std::chrono::milliseconds kBatchTime{500};
constexpr size_t kBatchMemory = 32u << 20;
constexpr int kLockSeconds = 10;

bool IsAscii(std::string_view text) {
  uint8_t any = 0;
  for (char c : text)
    any |= uint8_t(c);
  return any < 0x80;
}

// Fills the record buffer from one row; an empty text when it worked, else what failed.
std::string FillRecord(FileInstance& f, const std::vector<Column>& columns,
                       const std::vector<std::string>& header,
                       const std::vector<std::string>& values) {
  if (values.size() > columns.size())
    return "a value beyond the last column (the header names " + std::to_string(columns.size()) +
           ")";
  if (values.size() < columns.size())
    return "the row has " + std::to_string(values.size()) + " values, the header names " +
           std::to_string(columns.size()) + " columns";
  ClearRecord(f);
  const FileDeclaration& d = f.declaration;
  std::string converted, problem;
  for (size_t c = 0; c < columns.size(); ++c) {
    // ASCII, most text, reads the same in Windows-1252.
    std::string_view text = values[c];
    if (!IsAscii(text)) {
      if (!Utf8ToWindows1252(text, &converted, &problem)) {
        if (problem == "invalid UTF-8") return header[c] + ": invalid UTF-8";
        return header[c] + ": character " + problem + " cannot be stored (Windows-1252)";
      }
      text = converted;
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

// Opens the CSV so that it can be read from its start a second time: a regular file as
// it is, anything else (a pipe) copied first to a temporary file that is gone once closed.
bool OpenRereadable(const std::string& path, std::ifstream* in) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    in->open(path, std::ios::binary);
    return bool(*in);
  }
  std::ifstream source(path, std::ios::binary);
  if (!source) return false;
  const char* tmp = std::getenv("TMPDIR");
  std::string copy = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvtool-import-XXXXXX";
  int fd = ::mkstemp(copy.data());
  if (fd < 0) return false;
  ::close(fd);
  {
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out << source.rdbuf();
    if (!out.flush() || source.bad()) {
      ::unlink(copy.c_str());
      return false;
    }
  }
  in->open(copy, std::ios::binary);
  ::unlink(copy.c_str());
  return bool(*in);
}

bool Rewind(std::ifstream& in) {
  in.clear();
  return bool(in.seekg(0));
}

}  // namespace

int Import(const Options& options) {
  const FileDeclaration* file = ApplicationFile(options.label, options.dir);
  if (!file)
    return Fail("unknown file label " + options.label + " (labels: " + ApplicationLabels() + ")");
  std::ifstream in;
  if (!OpenRereadable(options.csv, &in)) return Fail(options.csv + ": cannot be read");
  std::vector<std::string> header, values;
  std::string error;
  {
    // The first reading: the form of every record, before anything is added.
    CsvReader reader(in);
    if (!reader.Next(&header, &error))
      return Fail(options.csv + (error.empty() ? ": no header row" : " line 1: " + error));
    while (reader.Next(&values, &error)) {
    }
    if (!error.empty())
      return Fail(options.csv + " line " + std::to_string(reader.line()) + ": " + error);
    if (in.bad()) return Fail(options.csv + ": cannot be read");
  }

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
  if (!Rewind(in)) return Fail(options.csv + ": cannot be read");

  if (int refused = RefuseDamaged(*file)) return refused;
  Open(*file, kOpenReadWriteDenyNone);
  // Missing: made on the spot, but only when still missing under the file's lock, since
  // another import started at the same moment may have made it and added its rows.
  if (ErrorCode() == 2) OpenCreating(*file, kOpenReadWriteDenyNone);
  if (ErrorCode()) return Fail(ErrorLine(ErrorFile(), ErrorCode()));

  // The second reading adds the rows.
  CsvReader reader(in);
  bool more = reader.Next(&values, &error);  // the header again
  FileInstance& f = Instance(*file);
  size_t added = 0, left_out = 0;
  while (more && (more = reader.Next(&values, &error))) {
    size_t first_line = reader.line(), last_line = first_line, batch_added = 0;
    Logout(kLockSeconds, {file});
    bool batched = ErrorCode() == 0;  // otherwise every row commits on its own
    auto started = std::chrono::steady_clock::now();  // the lock is held from here
    for (size_t rows = 1;; ++rows) {
      last_line = reader.line();
      std::string problem = FillRecord(f, columns, header, values);
      if (problem.empty()) {
        Add(*file);
        if (ErrorCode() == 0) {
          ++batch_added;
        } else {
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
      }
      if (!problem.empty()) {
        ++left_out;
        Fail(options.csv + " line " + std::to_string(last_line) + ": " + problem);
      }
      if (rows == kBatchRows || qdb::CachedBytes(f) >= kBatchMemory ||
          std::chrono::steady_clock::now() - started >= kBatchTime)
        break;
      if (!(more = reader.Next(&values, &error))) break;
    }
    if (!error.empty()) {
      // The file changed since its first reading: what it holds now is not what was checked.
      if (batched) Rollback();
      Close(*file);
      return Fail(options.csv + " line " + std::to_string(reader.line()) + ": " + error +
                  " (the file changed while it was imported)");
    }
    if (batched) Commit();
    if (batched && ErrorCode() != 0) {
      left_out += batch_added;
      Fail(ErrorLine(ErrorFile(), ErrorCode()) + ": the rows of lines " +
           std::to_string(first_line) + " to " + std::to_string(last_line) + " were not written");
      batch_added = 0;
    }
    added += batch_added;
  }
  if (!error.empty()) {
    Close(*file);
    return Fail(options.csv + " line " + std::to_string(reader.line()) + ": " + error +
                " (the file changed while it was imported)");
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
