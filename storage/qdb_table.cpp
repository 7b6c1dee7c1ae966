// Tables: create, open, records, keys, memos and sequential processing.
//
// A table lives in its file's one tree: a table-name record maps its name to its number;
// its definition, count records, data records, key entries and memo chunks carry the
// number in front (qdb_keys.h). Sequential processing keeps the tree key of the current
// entry and seeks from it for every NEXT and PREVIOUS, so changes in between are seen.
#include "storage/qdb_table.h"

#include <cassert>
#include <set>

#include "storage/qdb_counts.h"
#include "storage/qdb_definition.h"
#include "storage/qdb_file.h"
#include "storage/qdb_keys.h"
#include "storage/qdb_transaction.h"
#include "storage/qdb_tree.h"
#include "storage/qdb_verify.h"

namespace kv::qdb {

class Table {
 public:
  FileObject* file = nullptr;
  uint32_t number = 0;
  bool writable = false;
  std::string name;  // upper case
  // Sequential processing.
  int order = kRecordOrder;
  bool sequence_set = false;
  enum class From { kEnds, kAt, kAfter } from = From::kEnds;
  std::string at;  // tree key the sequence continues from
  // The record last read.
  bool have_current = false;
  uint32_t current = 0;
  bool read_any = false;
  // The current record as stored when this table last read or wrote it (data and memo
  // chunks): PUT writes only over that same image.
  std::string image;
  bool full_build = false;
  bool scan = false;  // ScanTable

  // The current record as before this table's uncommitted changes: a rollback or a
  // failed commit brings it back, so that the record can be written again.
  struct Current {
    bool have = false;
    uint32_t number = 0;
    std::string image;
  };
  Current Remember() const { return {have_current, current, image}; }
  void Restore(const Current& before) {
    have_current = before.have;
    current = before.number;
    image = before.image;
  }

  ~Table() {
    if (!file) return;
    file->ReleaseKeptLock();
    file->DropOnForget(this);
    file->Release();
  }
};

void TableDeleter::operator()(Table* table) const {
  delete table;
}

namespace {

constexpr uint32_t kMaxRecordSize = 15104;
constexpr size_t kMaxKeys = 240;
constexpr size_t kDefinitionChunk = 512;
constexpr size_t kMemoChunk = 256;

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// One operation on a file object: the reader or writer lock is taken and the header
// read again; End commits (unless deferred) and releases the lock. The destructor ends
// an operation that returned early.
class Operation {
 public:
  Operation(FileObject& file, bool write) : file_(file) {
    error_ = file.BeginOperation(write);
    // The header of an open file no longer reads as one.
    if (error_ == kErrorInvalidDataFile) InternalError(kLineHeaderUnreadable);
    started_ = error_ == 0;
    file.ClearDamage();
  }
  ~Operation() { (void)End(0); }
  int error() const { return error_; }
  // `result` when it is an error, else the commit's result. Damage found in the tree
  // answers 36, and the operation's changes (with those of its transaction) are forgotten.
  int End(int result) {
    if (!started_) return result;
    started_ = false;
    if (file_.damaged()) {
      if (file_.Dirty()) file_.Rollback();
      result = kErrorInvalidDataFile;
    }
    int e = file_.EndOperation();
    return result ? result : e;
  }

 private:
  FileObject& file_;
  int error_ = 0;
  bool started_ = false;
};

int CheckOpen(const FileInstance& f) {
  if (!f.table) return kErrorFileNotOpen;
  assert(f.table->file->CheckInvariants());
  return 0;
}

// Runs `body` as one operation on the open table of `f`.
template <typename Body>
int Run(FileInstance& f, bool write, Body body) {
  if (int e = CheckOpen(f)) return e;
  Table& t = *f.table;
  if (write && !t.writable) return kErrorAccessDenied;
  Operation op(*t.file, write);
  if (op.error()) return op.error();
  if (!write) return op.End(body());
  Table::Current before = t.Remember();
  int result = body();
  if (result == 0 && !t.file->damaged()) t.file->OnForget(&t, [&t, before] { t.Restore(before); });
  return op.End(result);
}

std::string Stream(FileObject& file, uint32_t table) {
  std::string prefix = TablePrefix(table, kKindDefinition);
  std::string key = prefix, data, stream;
  while (TreeSeek(file, key, Seek::kAfter, &key, &data) && StartsWith(key, prefix))
    stream += data;
  return stream;
}

bool FindTable(FileObject& file, std::string_view name, uint32_t* number) {
  std::string data;
  if (!TreeGet(file, TableNameKey(name), &data) || data.size() != 4) return false;
  *number = GetBe32(data);
  return true;
}

void EraseRun(FileObject& file, std::string_view prefix) {
  std::string key(prefix);
  while (TreeSeek(file, key, Seek::kAtOrAfter, &key, nullptr) && StartsWith(key, prefix))
    TreeErase(file, key);
}

// Writes the memo chunks of record `record`, appending them to `image` as StoredImage
// lays them out. `fresh`: the record has no chunks yet (ADD has seen that none is stored
// under its new number), so there are no old ones to look for beyond the new length.
void WriteMemos(FileInstance& f, FileObject& file, uint32_t table, uint32_t record,
                std::string* image, bool fresh) {
  const FileDeclaration& d = f.declaration;
  for (size_t m = 0; m < d.memos.size(); ++m) {
    std::string text;
    if (d.memos[m].flags & kMemoLengthPrefix) {
      uint32_t length = std::min<uint32_t>(f.memo_lengths[m], uint32_t(f.memos[m].size()));
      AppendBe32(text, length);
      text.append(f.memos[m], 0, length);
    } else {
      text = MemoText(f, int(m) + 1);
    }
    uint16_t chunk = 0;
    for (size_t at = 0; at < text.size(); at += kMemoChunk, ++chunk) {
      std::string key = MemoChunkKey(table, record, uint8_t(m), chunk);
      std::string_view piece = std::string_view(text).substr(at, kMemoChunk);
      TreeUpdate(file, key, piece);
      image->append(key, MemoPrefix(table, record).size()).append(piece);
    }
    if (fresh) continue;
    // A shorter memo loses its old chunks beyond the new length.
    std::string prefix = MemoPrefix(table, record) + char(m);
    std::string key = MemoChunkKey(table, record, uint8_t(m), chunk);
    while (TreeSeek(file, key, Seek::kAtOrAfter, &key, nullptr) && StartsWith(key, prefix))
      TreeErase(file, key);
  }
}

// Fills the memo buffers of record `record`; its chunks (key after the memo prefix, and
// data) are appended to `image` as StoredImage lays them out.
void ReadMemos(FileInstance& f, FileObject& file, uint32_t table, uint32_t record,
               std::string* image) {
  const FileDeclaration& d = f.declaration;
  const std::string base = MemoPrefix(table, record);
  for (size_t m = 0; m < d.memos.size(); ++m) {
    std::string& buffer = f.memos[m];
    buffer.assign(d.memos[m].max_size, ' ');
    std::string prefix = base + char(m);
    std::string key = prefix, data, text;
    // The chunks are numbered from 0 without a gap and hold no more than the memo's
    // declared size (and its length prefix): anything else is damage, never read on.
    size_t limit = d.memos[m].max_size + 4;
    uint16_t chunk = 0;
    while (TreeSeek(file, key, Seek::kAfter, &key, &data) && StartsWith(key, prefix)) {
      if (key != MemoChunkKey(table, record, uint8_t(m), chunk++) ||
          data.size() > limit - std::min(limit, text.size())) {
        file.NoteDamage();
        break;
      }
      text += data;
      image->append(key, base.size()).append(data);
    }
    if (d.memos[m].flags & kMemoLengthPrefix) {
      uint32_t length = text.size() >= 4 ? GetBe32(text) : 0;
      text = text.substr(std::min<size_t>(4, text.size()));
      text.resize(std::min<size_t>(length, text.size()));
      f.memo_lengths[m] = uint32_t(std::min(text.size(), buffer.size()));
    }
    buffer.replace(0, std::min(text.size(), buffer.size()), text, 0, buffer.size());
    f.memo_filled[m] = uint32_t(std::min(text.size(), buffer.size()));
  }
}

// A record's data and memo chunks as stored, one after the other.
std::string StoredImage(FileObject& file, uint32_t table, uint32_t record) {
  std::string image;
  TreeGet(file, DataRecordKey(table, record), &image);
  std::string prefix = MemoPrefix(table, record);
  std::string key = prefix, data;
  while (TreeSeek(file, key, Seek::kAfter, &key, &data) && StartsWith(key, prefix))
    image += key.substr(prefix.size()) + data;
  return image;
}

// Reads record `record` into the buffers; false when it does not exist. `stored`: its
// data record, when the caller has just found it.
bool ReadRecord(FileInstance& f, uint32_t record, std::string* stored = nullptr) {
  Table& t = *f.table;
  std::string own;
  std::string& data = stored ? *stored : own;
  if (!stored && !TreeGet(*t.file, DataRecordKey(t.number, record), &data)) return false;
  t.image = data;
  data.resize(f.declaration.record_size, '\0');
  f.record = data;
  ReadMemos(f, *t.file, t.number, record, &t.image);
  t.have_current = true;
  t.current = record;
  t.read_any = true;
  return true;
}

std::string RunPrefix(const Table& t) {
  return TablePrefix(t.number, t.order == kRecordOrder ? kKindData : uint8_t(t.order));
}

uint32_t RecordNumberOf(const FileDeclaration& d, const Table& t, std::string_view key,
                        std::string_view data) {
  if (t.order == kRecordOrder || (d.keys[t.order].attributes & kKeyDuplicates))
    return GetBe32(key, key.size() - 4);
  return GetBe32(data);
}

int StepIn(FileInstance& f, bool forward);

int Step(FileInstance& f, bool forward) {
  if (int e = CheckOpen(f)) return e;
  Operation op(*f.table->file, false);
  if (op.error()) return op.error();
  int result = StepIn(f, forward);
  // A scan keeps the reader lock for its next step; its end lets it go.
  if (result == 0 && f.table->scan && !f.table->file->damaged()) f.table->file->KeepReaderLock();
  return op.End(result);
}

int StepIn(FileInstance& f, bool forward) {
  Table& t = *f.table;
  if (!t.sequence_set) return kErrorNotAvailable;
  std::string prefix = RunPrefix(t);
  std::string key, data;
  bool found;
  switch (t.from) {
    case Table::From::kEnds:
      found = forward ? TreeSeek(*t.file, prefix, Seek::kAfter, &key, &data)
                      : TreeSeek(*t.file, TablePrefix(t.number, uint8_t(prefix[4] + 1)),
                                 Seek::kBefore, &key, &data);
      break;
    case Table::From::kAt:
      found = TreeSeek(*t.file, t.at, forward ? Seek::kAtOrAfter : Seek::kAtOrBefore, &key, &data);
      break;
    default:
      found = TreeSeek(*t.file, t.at, forward ? Seek::kAfter : Seek::kBefore, &key, &data);
      break;
  }
  if (!found || !StartsWith(key, prefix)) return kErrorNotAvailable;
  uint32_t record = RecordNumberOf(f.declaration, t, key, data);
  // In record order the entry found is the data record itself.
  if (!ReadRecord(f, record, t.order == kRecordOrder ? &data : nullptr))
    return kErrorRecordNotFound;
  t.from = Table::From::kAfter;
  t.at = key;
  return 0;
}

struct Entry {
  bool present = false;
  std::string key;
  bool operator==(const Entry&) const = default;
};

Entry EntryOf(const FileDeclaration& d, uint32_t table, int key, std::string_view record,
              uint32_t number) {
  if (SkipsRecord(d, key, record)) return {};
  return {true, KeyEntryKey(d, table, key, record, number)};
}

// True when the unique key entry `entry` exists for a record other than `number`.
bool TakenByOther(FileObject& file, const Entry& entry, uint32_t number) {
  std::string data;
  return entry.present && TreeGet(file, entry.key, &data) && data.size() == 4 &&
         GetBe32(data) != number;
}

std::string NumberData(uint32_t number) {
  std::string data;
  AppendBe32(data, number);
  return data;
}

// Entry changes; `count` false when an entry only moves (its count stays as it is).
void InsertEntry(FileObject& file, const FileDeclaration& d, uint32_t table, int key,
                 const Entry& entry, uint32_t number, bool count = true) {
  bool dups = d.keys[key].attributes & kKeyDuplicates;
  TreePut(file, entry.key, dups ? std::string() : NumberData(number));
  if (count) AdjustCount(file, table, uint8_t(key), +1);
}

void RemoveEntry(FileObject& file, uint32_t table, int key, const Entry& entry, bool count = true) {
  if (TreeErase(file, entry.key) && count) AdjustCount(file, table, uint8_t(key), -1);
}

int OpenFileObject(FileInstance& f, FileObject::Access access, uint8_t sharing, FileObject** file,
                   std::string* table_name) {
  if (int e = CheckDeclaration(f.declaration)) return e;
  ResolvedName name;
  if (int e = ResolveName(f.declaration.name, &name)) return e;
  *table_name = name.table;
  return FileObject::Acquire(name, access, f.declaration.owner, file, sharing);
}

// Creates table `name` in `file` (an operation holding the writer lock): an existing
// table of that name loses its records and takes the new definition.
void CreateTable(FileInstance& f, FileObject& file, const std::string& name) {
  uint32_t number = 0;
  if (FindTable(file, name, &number)) {
    // The table's counts go with it, changes still waiting included.
    file.FlushCounts();
    std::string prefix;
    AppendBe32(prefix, number);
    EraseRun(file, prefix);
  } else {
    // A new table number: one above the highest in the file.
    std::string key(1, char(kKindTableName)), data;
    while (TreeSeek(file, key, Seek::kAfter, &key, &data) && uint8_t(key[0]) == kKindTableName)
      number = std::max(number, data.size() == 4 ? GetBe32(data) : 0);
    ++number;
    TreePut(file, TableNameKey(name), NumberData(number));
  }
  std::string stream = WriteDefinition(DefinitionOf(f.declaration));
  uint16_t chunk = 0;
  for (size_t at = 0; at < stream.size(); at += kDefinitionChunk, ++chunk)
    TreePut(file, DefinitionChunkKey(number, chunk),
            std::string_view(stream).substr(at, kDefinitionChunk));
  ResetCount(file, number, kKindData);
  for (size_t k = 0; k < f.declaration.keys.size(); ++k)
    ResetCount(file, number, uint8_t(k));
}

}  // namespace

// Operation bodies, run under the lock by the public functions.
int AddIn(FileInstance& f);
int PutIn(FileInstance& f);
int DeleteIn(FileInstance& f);
int DuplicateIn(FileInstance& f, int key, bool* duplicate);
int BuildIn(FileInstance& f);

int CheckDeclaration(const FileDeclaration& d) {
  if (d.record_size > kMaxRecordSize || d.keys.size() > kMaxKeys) return kErrorInvalidDeclaration;
  for (const FieldDeclaration& field : d.fields) {
    switch (field.type) {
      case FieldType::kByte:
      case FieldType::kShort:
      case FieldType::kUShort:
      case FieldType::kDate:
      case FieldType::kTime:
      case FieldType::kLong:
      case FieldType::kULong:
      case FieldType::kSReal:
      case FieldType::kReal:
      case FieldType::kDecimal:
      case FieldType::kPDecimal:
      case FieldType::kString:
      case FieldType::kCString:
      case FieldType::kPString:
      case FieldType::kGroup:
        break;
      default:
        return kErrorUnsupportedType;
    }
    if (field.size > d.record_size || field.offset > d.record_size - field.size)
      return kErrorInvalidDeclaration;
  }
  for (const KeyDeclaration& key : d.keys) {
    for (int32_t c : key.components) {
      if (c == 0 || size_t(std::abs(c)) > d.fields.size()) return kErrorInvalidFieldType;
      if (d.fields[std::abs(c) - 1].elements > 1) return kErrorInvalidFieldType;
    }
  }
  return 0;
}

bool IsOpen(const FileInstance& f) {
  return f.table != nullptr;
}

int Create(FileInstance& f) {
  if (!(f.declaration.attributes & kFileCreate)) return kErrorNoCreateAttribute;
  FileObject* file = nullptr;
  std::string name;
  if (int e = OpenFileObject(f, FileObject::Access::kCreate, kShareDenyNone, &file, &name))
    return e;
  int error;
  {
    Operation op(*file, true);
    if (op.error() == 0) CreateTable(f, *file, name);
    error = op.error() ? op.error() : op.End(0);
  }
  file->Release();
  return error;
}

namespace {

// Opens the table of `file` for `f`: finds it, compares the definition.
int OpenTable(FileInstance& f, FileObject* file, const std::string& name, bool writable,
              bool create) {
  uint32_t number = 0;
  int error = 0;
  {
    Operation op(*file, create);
    error = op.error();
    if (error == 0 && !FindTable(*file, name, &number)) {
      if (create) {
        CreateTable(f, *file, name);
        FindTable(*file, name, &number);
      } else {
        // No table of that name: 2, unless the tree is damaged and the name may be lost.
        error = file->header().Empty() || VerifyFile(*file, nullptr).empty()
                    ? kErrorFileNotFound
                    : kErrorInvalidDataFile;
      }
    }
    Definition stored;
    if (error == 0 && (!ReadDefinition(Stream(*file, number), &stored) ||
                       !SameLayout(stored, DefinitionOf(f.declaration))))
      error = kErrorInvalidDeclaration;
    error = op.End(error);
  }
  if (error) {
    file->Release();
    return error;
  }
  f.table.reset(new Table());
  f.table->file = file;
  f.table->number = number;
  f.table->writable = writable;
  f.table->name = name;
  return 0;
}

}  // namespace

int Open(FileInstance& f, uint8_t mode) {
  if (f.table) return kErrorAlreadyOpen;
  bool writable = (mode & 3) != 0;
  FileObject* file = nullptr;
  std::string name;
  if (int e = OpenFileObject(f, writable ? FileObject::Access::kWrite : FileObject::Access::kRead,
                             mode & 0x70, &file, &name))
    return e;
  return OpenTable(f, file, name, writable, false);
}

int OpenCreating(FileInstance& f, uint8_t mode) {
  if (f.table) return kErrorAlreadyOpen;
  if (!(f.declaration.attributes & kFileCreate)) return kErrorNoCreateAttribute;
  FileObject* file = nullptr;
  std::string name;
  if (int e = OpenFileObject(f, FileObject::Access::kCreate, mode & 0x70, &file, &name)) return e;
  return OpenTable(f, file, name, true, true);
}

int Close(FileInstance& f) {
  if (!f.table) return kErrorFileNotOpen;
  f.table.reset();
  return 0;
}

int Add(FileInstance& f) {
  return Run(f, true, [&] { return AddIn(f); });
}

int AddIn(FileInstance& f) {
  Table& t = *f.table;
  const FileDeclaration& d = f.declaration;
  FileObject& file = *t.file;
  uint32_t number = file.header().last_record + 1;
  // The header's last number is below a record's: the header is damaged, and the new
  // record would overwrite that one.
  std::string memo = MemoPrefix(t.number, number), found;
  if (TreeGet(file, DataRecordKey(t.number, number), nullptr) ||
      (TreeSeek(file, memo, Seek::kAtOrAfter, &found, nullptr) && StartsWith(found, memo))) {
    file.NoteDamage();
    return kErrorInvalidDataFile;
  }
  std::vector<Entry> entries;
  for (size_t k = 0; k < d.keys.size(); ++k) {
    entries.push_back(EntryOf(d, t.number, int(k), f.record, number));
    if (!(d.keys[k].attributes & kKeyDuplicates) && entries.back().present &&
        TreeGet(file, entries.back().key, nullptr)) {
      // The buffer holds a record that was not stored: no record is current any more, so
      // DUPLICATE compares it with every record and a PUT cannot overwrite another one.
      t.have_current = false;
      return kErrorDuplicateKey;
    }
  }
  file.header().last_record = number;
  file.MarkHeaderDirty();
  TreePut(file, DataRecordKey(t.number, number), f.record);
  AdjustCount(file, t.number, kKindData, +1);
  for (size_t k = 0; k < d.keys.size(); ++k) {
    if (entries[k].present) InsertEntry(file, d, t.number, int(k), entries[k], number);
  }
  t.image = f.record;
  WriteMemos(f, file, t.number, number, &t.image, true);
  t.have_current = true;
  t.current = number;
  return 0;
}

namespace {

// Starts PUT or DELETE: the table must be writable and a record read; `old` gets the
// record as stored.
int BeginChange(FileInstance& f, std::string* old) {
  Table& t = *f.table;
  if (!t.have_current) return kErrorNotAvailable;
  if (!TreeGet(*t.file, DataRecordKey(t.number, t.current), old)) return kErrorRecordNotFound;
  old->resize(f.declaration.record_size, '\0');
  return 0;
}

}  // namespace

int Put(FileInstance& f) {
  return Run(f, true, [&] { return PutIn(f); });
}

int PutIn(FileInstance& f) {
  std::string old;
  if (int e = BeginChange(f, &old)) return e;
  Table& t = *f.table;
  // Another program (or another buffer of this one) changed the record since it was read.
  if (StoredImage(*t.file, t.number, t.current) != t.image) return kErrorChangedByOther;
  const FileDeclaration& d = f.declaration;
  FileObject& file = *t.file;
  std::vector<Entry> before, after;
  for (size_t k = 0; k < d.keys.size(); ++k) {
    before.push_back(EntryOf(d, t.number, int(k), old, t.current));
    after.push_back(EntryOf(d, t.number, int(k), f.record, t.current));
    if (before[k] != after[k] && !(d.keys[k].attributes & kKeyDuplicates) &&
        TakenByOther(file, after[k], t.current))
      return kErrorDuplicateKey;
  }
  for (size_t k = 0; k < d.keys.size(); ++k) {
    if (before[k] == after[k]) continue;
    bool moves = before[k].present && after[k].present;
    if (before[k].present) RemoveEntry(file, t.number, int(k), before[k], !moves);
    if (after[k].present) InsertEntry(file, d, t.number, int(k), after[k], t.current, !moves);
  }
  TreeUpdate(file, DataRecordKey(t.number, t.current), f.record);
  t.image = f.record;
  WriteMemos(f, file, t.number, t.current, &t.image, false);
  return 0;
}

int Delete(FileInstance& f) {
  return Run(f, true, [&] { return DeleteIn(f); });
}

int DeleteIn(FileInstance& f) {
  std::string old;
  if (int e = BeginChange(f, &old)) return e;
  Table& t = *f.table;
  const FileDeclaration& d = f.declaration;
  FileObject& file = *t.file;
  for (size_t k = 0; k < d.keys.size(); ++k) {
    Entry entry = EntryOf(d, t.number, int(k), old, t.current);
    if (entry.present) RemoveEntry(file, t.number, int(k), entry);
  }
  EraseRun(file, MemoPrefix(t.number, t.current));
  TreeErase(file, DataRecordKey(t.number, t.current));
  AdjustCount(file, t.number, kKindData, -1);
  t.have_current = false;
  return 0;
}

int Build(FileInstance& f) {
  return Run(f, true, [&] { return BuildIn(f); });
}

int BuildIn(FileInstance& f) {
  Table& t = *f.table;
  const FileDeclaration& d = f.declaration;
  FileObject& file = *t.file;
  const std::string prefix = TablePrefix(t.number, kKindData);
  // Collisions on a unique key are found before anything changes: answering 40 must not
  // throw away other changes that wait in this file (a transaction's earlier ones).
  {
    std::vector<std::set<std::string>> seen(d.keys.size());
    std::string key = prefix, data;
    while (TreeSeek(file, key, Seek::kAfter, &key, &data) && StartsWith(key, prefix)) {
      data.resize(d.record_size, '\0');
      for (size_t k = 0; k < d.keys.size(); ++k) {
        if (d.keys[k].attributes & kKeyDuplicates) continue;
        Entry entry = EntryOf(d, t.number, int(k), data, GetBe32(key, key.size() - 4));
        if (entry.present && !seen[k].insert(entry.key).second) return kErrorDuplicateKey;
      }
    }
  }
  for (size_t k = 0; k < d.keys.size(); ++k) {
    EraseRun(file, TablePrefix(t.number, uint8_t(k)));
    ResetCount(file, t.number, uint8_t(k));
  }
  ResetCount(file, t.number, kKindData);
  std::string key = prefix, data;
  while (TreeSeek(file, key, Seek::kAfter, &key, &data) && StartsWith(key, prefix)) {
    uint32_t number = GetBe32(key, key.size() - 4);
    data.resize(d.record_size, '\0');
    AdjustCount(file, t.number, kKindData, +1);
    for (size_t k = 0; k < d.keys.size(); ++k) {
      Entry entry = EntryOf(d, t.number, int(k), data, number);
      if (entry.present) InsertEntry(file, d, t.number, int(k), entry, number);
    }
  }
  t.have_current = false;
  t.sequence_set = false;
  return 0;
}

int Set(FileInstance& f, int key) {
  if (!f.table) return kErrorFileNotOpen;
  assert(key == kRecordOrder || size_t(key) < f.declaration.keys.size());
  Table& t = *f.table;
  t.order = key;
  t.sequence_set = true;
  t.from = Table::From::kEnds;
  return 0;
}

int SetFromRecord(FileInstance& f, int key) {
  if (int e = Set(f, key)) return e;
  Table& t = *f.table;
  t.from = Table::From::kAt;
  t.at = TablePrefix(t.number, uint8_t(key)) + EncodeKeyValue(f.declaration, key, f.record);
  return 0;
}

int Next(FileInstance& f) {
  return Step(f, true);
}

int Previous(FileInstance& f) {
  if (f.table && f.table->sequence_set && f.table->from == Table::From::kAt &&
      f.table->order != kRecordOrder) {
    // From a key value backwards: every entry with that value comes first.
    if (f.declaration.keys[f.table->order].attributes & kKeyDuplicates)
      f.table->at += std::string(4, '\xFF');
  }
  return Step(f, false);
}

void ScanTable(FileInstance& f, bool on) {
  if (!f.table) return;
  f.table->scan = on;
  if (!on) f.table->file->ReleaseKeptLock();
}

void PauseScan(FileInstance& f) {
  if (f.table) f.table->file->ReleaseKeptLock();
}

int Get(FileInstance& f, uint32_t record_number) {
  return Run(f, false, [&] { return ReadRecord(f, record_number) ? 0 : kErrorRecordNotFound; });
}

int Position(FileInstance& f, int key, std::string* position) {
  if (!f.table) return kErrorFileNotOpen;
  Table& t = *f.table;
  if (!t.have_current) return kErrorNotAvailable;
  position->clear();
  AppendBe32(*position, t.current);
  if (key != kRecordOrder) *position += EncodeKeyValue(f.declaration, key, f.record);
  return 0;
}

int Reset(FileInstance& f, int key, std::string_view position) {
  if (int e = Set(f, key)) return e;
  if (position.size() < 4) return kErrorRecordNotFound;
  Table& t = *f.table;
  uint32_t number = GetBe32(position);
  t.from = Table::From::kAt;
  if (key == kRecordOrder) {
    t.at = DataRecordKey(t.number, number);
  } else {
    t.at = TablePrefix(t.number, uint8_t(key));
    t.at.append(position.substr(4));
    if (f.declaration.keys[key].attributes & kKeyDuplicates) AppendBe32(t.at, number);
  }
  return 0;
}

int Reget(FileInstance& f, int key, std::string_view position) {
  (void)key;
  if (position.size() < 4) return f.table ? kErrorRecordNotFound : kErrorFileNotOpen;
  return Run(f, false, [&] { return ReadRecord(f, GetBe32(position)) ? 0 : kErrorRecordNotFound; });
}

int Duplicate(FileInstance& f, int key, bool* duplicate) {
  return Run(f, false, [&] { return DuplicateIn(f, key, duplicate); });
}

int DuplicateIn(FileInstance& f, int key, bool* duplicate) {
  Table& t = *f.table;
  const FileDeclaration& d = f.declaration;
  *duplicate = false;
  if (SkipsRecord(d, key, f.record)) return 0;
  uint32_t self = t.have_current ? t.current : 0;
  std::string value = TablePrefix(t.number, uint8_t(key)) + EncodeKeyValue(d, key, f.record);
  if (!(d.keys[key].attributes & kKeyDuplicates)) {
    *duplicate = TakenByOther(*t.file, {true, value}, self);
    return 0;
  }
  std::string found = value;
  while (TreeSeek(*t.file, found, Seek::kAfter, &found, nullptr) && StartsWith(found, value) &&
         found.size() == value.size() + 4) {
    if (GetBe32(found, value.size()) != self) {
      *duplicate = true;
      break;
    }
  }
  return 0;
}

int Records(FileInstance& f, uint32_t* count) {
  return Run(f, false, [&] {
    *count = CountOf(*f.table->file, f.table->number, kKindData);
    return 0;
  });
}

int Bytes(FileInstance& f, uint32_t* bytes) {
  return Run(f, false, [&] {
    Table& t = *f.table;
    *bytes = t.read_any ? f.declaration.record_size
                        : CountOf(*t.file, t.number, kKindData) * f.declaration.record_size;
    return 0;
  });
}

FileObject* TableFile(FileInstance& f) {
  return f.table ? f.table->file : nullptr;
}

bool* TableFullBuild(FileInstance& f) {
  return f.table ? &f.table->full_build : nullptr;
}

int LookupTable(FileInstance& f, std::string_view name, std::string* stored) {
  stored->clear();
  return Run(f, false, [&] {
    uint32_t number = 0;
    std::string upper = UpperCase(name);
    if (FindTable(*f.table->file, upper, &number)) *stored = upper;
    return 0;
  });
}

std::string Name(const FileInstance& f) {
  if (!f.table) return std::string(f.declaration.name);
  std::string name = f.table->file->path();
  if (f.table->name != "UNNAMED") name += "\\!" + f.table->name;
  return name;
}

size_t CachedBytes(const FileInstance& f) {
  return f.table ? f.table->file->CachedBytes() : 0;
}

}  // namespace kv::qdb
